// Scripts of scripted runs: parsed whole, errors reported, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    app::Script script;
    std::string error;
    app::parseScript("fuzz.txt", std::string(reinterpret_cast<const char*>(data), size), script, error);
    for (const app::Command& c : script.commands) (void)app::framesFor(c.seconds);
    return 0;
}
