// The SDL_mixer audio backend: effects on mixer channels with our own ids, a
// cache of decoded effects, streamed background music. Formats are told by
// content (WAV, OGG, MP3, ...), not by file extension.
#pragma once

#include <functional>
#include <future>
#include <memory>
#include <vector>

#include "engine/audio.h"

namespace eng {

// Runs one decode off the thread that plays the sound; ready once it has run.
using DecodeRunner = std::function<std::future<void>(std::function<void()> job)>;

// Opens the audio device (SDL's dummy driver headless). Null when no device
// can be opened (logged); callers keep the null backend then. Channels grow
// on demand up to maxChannels; past that the oldest effect is cut for a new one.
// Sounds not in memory are decoded by `run` (default: the engine's workers)
// while their voices wait, counted as playing (see audio_sdl.cpp).
std::unique_ptr<AudioBackend> makeSdlAudioBackend(int maxChannels = 256, DecodeRunner run = {});

// Whether a sound file's bytes decode as the backend decodes effects (a WAV
// whose chunks claim more than the file holds is refused unread). Needs the
// audio device open; for tests and fuzzing.
bool decodesAsSound(const std::vector<unsigned char>& bytes);

}  // namespace eng
