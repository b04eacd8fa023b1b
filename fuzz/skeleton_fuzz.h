// The small fixed atlas the skeleton readers are fuzzed against: its regions
// carry the names the pack's skeletons use most.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/log.h"
#include "skeleton/model.h"

namespace fuzz_skeleton {

inline const char* kAtlas =
    "\npage.png\nsize: 256,256\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
    "body\n  rotate: false\n  xy: 0, 0\n  size: 64, 64\n  orig: 64, 64\n  offset: 0, 0\n  index: -1\n"
    "head\n  rotate: true\n  xy: 64, 0\n  size: 32, 48\n  orig: 40, 50\n  offset: 2, 1\n  index: -1\n";

// Runs a reader (text, scale, data, error) on the input, quietly.
template <class Reader>
int run(const uint8_t* data, size_t size, Reader read) {
    static bool quiet = (eng::setLogEcho(false), true);
    (void)quiet;
    skel::SkeletonData::Impl d;
    std::string error;
    if (!d.atlas.parse(kAtlas, "", false, error)) return 0;
    read(std::string(reinterpret_cast<const char*>(data), size), 1.0f, d, error);
    return 0;
}

}  // namespace fuzz_skeleton
