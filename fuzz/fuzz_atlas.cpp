// Atlas text: parsed without loading page images.
#include <cstddef>
#include <cstdint>
#include <string>

#include "skeleton/atlas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    skel::Atlas atlas;
    std::string error;
    // Names from an accepted input go back through find(), so lookup is exercised as well as
    // parsing; refused text ends here.
    if (atlas.parse(std::string(reinterpret_cast<const char*>(data), size), "", false, error))
        for (const auto& r : atlas.regions()) (void)atlas.find(r.name);
    return 0;
}
