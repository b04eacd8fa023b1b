// Property lists: any bytes parse or are refused, never crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/plist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto v = eng::parsePlist(std::string(reinterpret_cast<const char*>(data), size));
    if (v && v->dict())
        for (const auto& [k, val] : *v->dict()) (void)val.number(0);
    return 0;
}
