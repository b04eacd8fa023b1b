// The SDL_mixer audio backend: effects on mixer channels with our own ids, a
// cache of decoded effects, streamed background music. Formats are told by
// content (WAV, OGG, MP3, ...), not by file extension.
#pragma once

#include <memory>
#include <vector>

#include "engine/audio.h"

namespace eng {

// Opens the audio device (SDL's dummy driver headless). Null when no device
// can be opened (logged); callers keep the null backend then. Channels grow
// on demand up to maxChannels; past that the oldest effect is cut for a new one.
std::unique_ptr<AudioBackend> makeSdlAudioBackend(int maxChannels = 256);

// Whether a sound file's bytes decode as the backend decodes effects (a WAV
// whose chunks claim more than the file holds is refused unread). Needs the
// audio device open; for tests and fuzzing.
bool decodesAsSound(const std::vector<unsigned char>& bytes);

}  // namespace eng
