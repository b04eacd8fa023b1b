#include "engine/audio_sdl.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#ifndef __EMSCRIPTEN__
#include <alsa/asoundlib.h>
#endif

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <optional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/audio_limiter.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/media_libraries.h"

namespace eng {

namespace {

constexpr int kFirstChannels = 16;

// The mixer's functions: reached only once the library was found
// (makeSdlAudioBackend, decodesAsSound).
const media::MixerLibrary& mix() { return *media::mixer(); }

uint32_t le32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// SDL allocates what a WAV file's chunk headers claim before reading them,
// so a few hundred damaged bytes can ask for gigabytes. A RIFF file is
// decoded only when each chunk fits inside the file; other formats are
// streamed by their decoders.
const char* riffDamage(const std::vector<unsigned char>& b) {
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0) return nullptr;
    for (size_t at = 12; at + 8 <= b.size();) {
        const uint64_t size = le32(&b[at + 4]);
        if (at + 8 + size > b.size()) return "a chunk runs past the end of the file";
        at += 8 + size + (size & 1);
    }
    return nullptr;
}

// Sounds come as WAV, AIFF, Ogg (Vorbis, Opus), FLAC or MP3, each told by
// its first bytes. Anything else the mixer would hand to its tracker-module
// decoder, whose text formats keep a few hundred bytes per attempt for good:
// a file of none of these kinds is refused before any decoder sees it.
bool soundFormat(const unsigned char* b, size_t n) {
    auto starts = [&](const char* magic) {
        const size_t len = std::strlen(magic);
        return n >= len && std::memcmp(b, magic, len) == 0;
    };
    if (starts("RIFF") || starts("FORM") || starts("OggS") || starts("fLaC") || starts("ID3")) return true;
    return n >= 2 && b[0] == 0xFF && (b[1] & 0xE6) == 0xE2;  // an MPEG layer III frame
}

constexpr const char* kUnknownFormat = "not a WAV, AIFF, Ogg, FLAC or MP3 file";

Mix_Chunk* decodeChunk(const std::vector<unsigned char>& bytes, std::string& why) {
    const char* damage = soundFormat(bytes.data(), bytes.size()) ? riffDamage(bytes) : kUnknownFormat;
    if (damage) {
        why = damage;
        return nullptr;
    }
    if (!media::mixer()) {
        why = "no sound decoder";
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    if (!rw) {
        why = SDL_GetError();
        return nullptr;
    }
    // Closed here: the mixer's FLAC decoder leaves the stream it was given
    // open when it refuses a damaged header.
    Mix_Chunk* c = mix().LoadWAV_RW(rw, 0);
    if (!c) why = Mix_GetError();
    SDL_RWclose(rw);
    return c;
}

}  // namespace

bool decodesAsSound(const std::vector<unsigned char>& bytes) {
    std::string why;
    Mix_Chunk* c = decodeChunk(bytes, why);
    if (c) mix().FreeChunk(c);
    return c != nullptr;
}

namespace {

class SdlAudioBackend : public AudioBackend {
public:
    explicit SdlAudioBackend(int maxChannels) : maxChannels_(std::max(1, maxChannels)) {
        int n = std::min(kFirstChannels, maxChannels_);
        mix().AllocateChannels(n);
        channels_.resize(size_t(n));
        // The limiter on the mixed output (see audio_limiter.h); the mixer
        // was opened for 16-bit samples, which SDL converts to the device's.
        int rate = 0, outChannels = 0;
        Uint16 format = 0;
        if (mix().QuerySpec(&rate, &format, &outChannels) && format == AUDIO_S16SYS) {
            limiter_.emplace(rate);
            outChannels_ = outChannels;
            mix().SetPostMix(
                [](void* self, Uint8* stream, int len) {
                    auto* b = static_cast<SdlAudioBackend*>(self);
                    b->limiter_->process(reinterpret_cast<int16_t*>(stream), size_t(len) / 2,
                                         b->outChannels_);
                },
                this);
        } else {
            log("Audio: the mixer's output is not 16-bit; it is not limited");
        }
    }

    ~SdlAudioBackend() override {
        mix().SetPostMix(nullptr, nullptr);
        mix().HaltChannel(-1);
        mix().HaltMusic();
        if (music_) mix().FreeMusic(music_);
        for (auto& [path, chunk] : chunks_)
            if (chunk) mix().FreeChunk(chunk);
        mix().CloseAudio();
        mix().Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    int playEffect(const std::string& path, bool loop, float /*pitch*/, float pan, float gain) override {
        Mix_Chunk* chunk = loadChunk(path);
        if (!chunk) return 0;
        int ch = mix().PlayChannel(-1, chunk, loop ? -1 : 0);
        if (ch < 0 && int(channels_.size()) < maxChannels_) {
            int n = std::min(maxChannels_, int(channels_.size()) * 2);
            mix().AllocateChannels(n);
            channels_.resize(size_t(n));
            ch = mix().PlayChannel(-1, chunk, loop ? -1 : 0);
        }
        if (ch < 0) {
            // Out of channels: the oldest effect gives way to the new one.
            ch = oldestChannel();
            mix().HaltChannel(ch);
            ch = mix().PlayChannel(ch, chunk, loop ? -1 : 0);
        }
        if (ch < 0 || ch >= int(channels_.size())) {
            log("Audio: cannot play '%s': %s", path.c_str(), Mix_GetError());
            return 0;
        }
        Slot& s = channels_[size_t(ch)];
        s.id = nextId_++;
        s.started = ++sequence_;
        s.gain = std::clamp(gain, 0.0f, 1.0f);
        applyVolume(ch);
        pan = std::clamp(pan, -1.0f, 1.0f);
        Uint8 left = Uint8(pan <= 0 ? 255 : 255 * (1 - pan));
        Uint8 right = Uint8(pan >= 0 ? 255 : 255 * (1 + pan));
        mix().SetPanning(ch, left, right);
        return s.id;
    }

    void stopEffect(int id) override {
        int ch = channelOf(id);
        if (ch >= 0) mix().HaltChannel(ch);
    }

    void stopAllEffects() override { mix().HaltChannel(-1); }

    // Pauses what sounds now; effects started later play as usual.
    void pauseAllEffects() override { mix().Pause(-1); }

    void resumeAllEffects() override { mix().Resume(-1); }

    void setEffectsVolume(float v) override {
        effectsVolume_ = std::clamp(v, 0.0f, 1.0f);
        for (int ch = 0; ch < int(channels_.size()); ++ch) applyVolume(ch);
    }

    void playMusic(const std::string& path, bool loop) override {
        if (music_ && path == musicPath_ && mix().PlayingMusic()) return;  // keeps going across scenes
        stopMusic();
        std::string full = resolve(path);
        SDL_RWops* rw = full.empty() ? nullptr : SDL_RWFromFile(full.c_str(), "rb");
        unsigned char head[4] = {};
        const size_t got = rw ? SDL_RWread(rw, head, 1, sizeof head) : 0;
        if (rw) SDL_RWseek(rw, 0, RW_SEEK_SET);
        const bool known = rw && soundFormat(head, got);
        music_ = known ? mix().LoadMUS_RW(rw, 1) : nullptr;
        if (rw && !known) SDL_RWclose(rw);
        if (!music_) {
            if (failed_.insert(path).second)
                logWarning("Audio: cannot decode music '%s': %s", path.c_str(),
                           rw && !known ? kUnknownFormat : Mix_GetError());
            return;
        }
        musicPath_ = path;
        mix().VolumeMusic(musicLevel());
        if (mix().PlayMusic(music_, loop ? -1 : 1) != 0)
            log("Audio: cannot play music '%s': %s", path.c_str(), Mix_GetError());
    }

    void stopMusic() override {
        mix().HaltMusic();
        if (music_) mix().FreeMusic(music_);
        music_ = nullptr;
        musicPath_.clear();
    }

    void setMusicVolume(float v) override {
        musicVolume_ = std::clamp(v, 0.0f, 1.0f);
        mix().VolumeMusic(musicLevel());
    }

    bool isPlaying(int id) const override {
        int ch = channelOf(id);
        return ch >= 0 && mix().Playing(ch) != 0;
    }

    // A voice line decoded whole is megabytes: kept, they add up over a
    // playthrough to tens of them. Failures stay, reported once.
    void releaseIdle() override {
        std::set<Mix_Chunk*> sounding;
        for (int ch = 0; ch < int(channels_.size()); ++ch)
            if (mix().Playing(ch)) sounding.insert(mix().GetChunk(ch));
        std::erase_if(chunks_, [&](const auto& entry) {
            if (!entry.second || sounding.count(entry.second)) return false;
            mix().FreeChunk(entry.second);
            return true;
        });
    }

private:
    struct Slot {
        int id = 0;
        unsigned long started = 0;
        float gain = 1;
    };

    static std::string resolve(const std::string& path) {
        if (SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb")) {
            SDL_RWclose(rw);
            return path;
        }
        return Files::get().fullPath(path);
    }

    Mix_Chunk* loadChunk(const std::string& path) {
        auto it = chunks_.find(path);
        if (it != chunks_.end()) return it->second;
        std::string full = resolve(path);
        std::string why = "cannot read the file";
        auto bytes = full.empty() ? std::nullopt : Files::readPath(full);
        Mix_Chunk* c = bytes ? decodeChunk(*bytes, why) : nullptr;
        // Remember failures too, so a broken file is reported once.
        chunks_[path] = c;
        if (!c) logWarning("Audio: cannot decode sound '%s': %s", path.c_str(), why.c_str());
        return c;
    }

    int channelOf(int id) const {
        if (id <= 0) return -1;
        for (int ch = 0; ch < int(channels_.size()); ++ch)
            if (channels_[size_t(ch)].id == id) return ch;
        return -1;
    }

    int oldestChannel() const {
        int best = 0;
        for (int ch = 1; ch < int(channels_.size()); ++ch)
            if (channels_[size_t(ch)].started < channels_[size_t(best)].started) best = ch;
        return best;
    }

    // The music's mixer volume: its switch, under the mix's headroom.
    int musicLevel() const { return int(musicVolume_ * kMixHeadroom * MIX_MAX_VOLUME + 0.5f); }

    void applyVolume(int ch) {
        mix().Volume(ch,
                     int(channels_[size_t(ch)].gain * effectsVolume_ * kMixHeadroom * MIX_MAX_VOLUME + 0.5f));
    }

    int maxChannels_;
    std::optional<PeakLimiter> limiter_;
    int outChannels_ = 2;
    std::vector<Slot> channels_;
    std::map<std::string, Mix_Chunk*> chunks_;
    std::set<std::string> failed_;
    Mix_Music* music_ = nullptr;
    std::string musicPath_;
    float effectsVolume_ = 1, musicVolume_ = 1;
    int nextId_ = 1;
    unsigned long sequence_ = 0;
};

#ifndef __EMSCRIPTEN__
// ALSA writes a few lines of its own to stderr while SDL looks for a sound
// card that is not there (a machine or container without one); they go to
// the debug log, and a device that does not open says so in one line below.
void alsaToDebugLog(const char* file, int line, const char* function, int err, const char* fmt, ...) {
    char text[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    log("Audio: ALSA %s:%d (%s): %s%s%s", file, line, function, text, err ? ": " : "",
        err ? snd_strerror(err) : "");
}
#endif

}  // namespace

std::unique_ptr<AudioBackend> makeSdlAudioBackend(int maxChannels) {
    if (!media::mixer()) return nullptr;  // the media module said why
#ifndef __EMSCRIPTEN__
    snd_lib_error_set_handler(alsaToDebugLog);
#endif
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        logWarning("Audio: no sound: no audio device: %s", SDL_GetError());
        return nullptr;
    }
    // SDL picks its sample converters the first time anything converts, and
    // marks them picked before it stores them; a sound decoded here while the
    // mixer's thread converts its first music finds none ("No conversion from
    // source format to float available") and fails. Picked now, before the
    // mixer's thread exists, they are there for every conversion.
    SDL_AudioCVT first;
    SDL_BuildAudioCVT(&first, AUDIO_S16SYS, 1, 22050, AUDIO_F32SYS, 2, 44100);
    mix().Init(MIX_INIT_OGG | MIX_INIT_MP3);
    if (mix().OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        logWarning("Audio: no sound: cannot open the audio device: %s", Mix_GetError());
        mix().Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    return std::make_unique<SdlAudioBackend>(maxChannels);
}

}  // namespace eng
