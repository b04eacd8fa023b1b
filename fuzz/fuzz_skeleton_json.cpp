// Skeleton JSON, read against a small fixed atlas.
#include "fuzz/skeleton_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzz_skeleton::run(
        data, size,
        [](const std::string& text, float scale, skel::SkeletonData::Impl& d, std::string& error) {
            return skel::readSkeletonJson(text, scale, d, error);
        });
}
