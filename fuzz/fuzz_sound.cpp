// Sound files, decoded as the engine's audio backend decodes them (SDL_mixer
// on SDL's dummy audio driver, format told by content).
#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool open = [] {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        if (SDL_Init(SDL_INIT_AUDIO) != 0) return false;
        Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
        return Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0;
    }();
    if (!open) std::abort();
    SDL_RWops* rw = SDL_RWFromConstMem(data, int(size));
    if (Mix_Chunk* c = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr) Mix_FreeChunk(c);
    return 0;
}
