// Sound files, decoded as the engine's audio backend decodes effects (on
// SDL's dummy audio driver; the format is told by content).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/audio_sdl.h"
#include "engine/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool open = [] {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        eng::setLogEcho(false);
        static auto backend = eng::makeSdlAudioBackend(8);  // opens the device, kept open
        return backend != nullptr;
    }();
    if (!open) std::abort();
    eng::decodesAsSound(std::vector<unsigned char>(data, data + size));
    return 0;
}
