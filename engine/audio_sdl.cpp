#include "engine/audio_sdl.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#ifndef __EMSCRIPTEN__
#include <alsa/asoundlib.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio_limiter.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/media_libraries.h"
#include "engine/workers.h"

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

// Why `bytes` cannot be a sound, told without decoding them; null when a
// decoder may try.
const char* soundDamage(const std::vector<unsigned char>& bytes) {
    if (!soundFormat(bytes.data(), bytes.size())) return kUnknownFormat;
    if (const char* damage = riffDamage(bytes)) return damage;
    return media::mixer() ? nullptr : "no sound decoder";
}

Mix_Chunk* decodeChunk(const std::vector<unsigned char>& bytes, std::string& why) {
    if (const char* damage = soundDamage(bytes)) {
        why = damage;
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

// Effects are decoded off the thread that plays them: play() of a sound not
// in memory yet reads and checks its file at once (what cannot be a sound
// says so there, id 0), hands the decoding to a worker and returns the id of
// a pending voice. The worker that decoded it starts the channel itself as
// soon as the decode is done (the mixer's calls lock its device, so any
// thread may start a channel): the earliest moment a channel can start,
// which is when the thread that played it used to start it after decoding
// it. Waiting for the main thread's next frame would start it up to a frame
// later, and the mixer's only hook of its own runs after it has mixed a
// buffer, up to a buffer (23 ms) later. Until then a pending voice is
// stopped, paused, resumed and given its volume as a sounding one is: it
// counts as playing, and a stopped one never sounds. Workers running
// inline (the browser) decode and start it before play() returns.
//
// Everything the workers and the calls share is under one lock, taken
// before the mixer's own; the mixer's thread never takes it.
class SdlAudioBackend : public AudioBackend {
public:
    SdlAudioBackend(int maxChannels, DecodeRunner run)
        : maxChannels_(std::max(1, maxChannels)),
          run_(run ? std::move(run) : DecodeRunner(workers::runCopyable)) {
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
        {
            std::lock_guard<std::mutex> lock(m_);
            closing_ = true;
            pending_.clear();
        }
        for (auto& d : decodes_) d.wait();  // what they decoded is let go on arrival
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
        sayNotes();
        Voice v{0, 0, loop, std::clamp(gain, 0.0f, 1.0f), std::clamp(pan, -1.0f, 1.0f), false, path};
        std::function<void()> decode;
        {
            std::lock_guard<std::mutex> lock(m_);
            v.started = ++sequence_;
            auto known = chunks_.find(path);
            if (known != chunks_.end()) {
                if (!known->second) return 0;
                v.id = nextId_;
                if (!start(known->second, v)) {
                    log("Audio: cannot play '%s': %s", path.c_str(), Mix_GetError());
                    return 0;
                }
                return nextId_++;
            }
            if (!decoding_.count(path)) {
                auto bytes = readSound(path);
                if (!bytes) return 0;
                const unsigned number = decoding_[path] = ++decodesStarted_;
                decode = [this, path, number, bytes = std::move(*bytes)] {
                    std::string why;
                    Mix_Chunk* c = nullptr;
                    try {
                        c = decodeChunk(bytes, why);
                    } catch (const std::bad_alloc&) {
                        why = "out of memory";
                    }
                    arrive(path, number, c, why);
                };
            }
            v.id = nextId_++;
            pending_.push_back(v);
        }
        if (decode) {
            std::erase_if(decodes_, [](const std::future<void>& d) {
                return d.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
            });
            decodes_.push_back(run_(std::move(decode)));
        }
        return v.id;
    }

    void stopEffect(int id) override {
        std::lock_guard<std::mutex> lock(m_);
        if (std::erase_if(pending_, [&](const Voice& v) { return v.id == id; })) return;
        int ch = channelOf(id);
        if (ch >= 0) mix().HaltChannel(ch);
    }

    void stopAllEffects() override {
        std::lock_guard<std::mutex> lock(m_);
        pending_.clear();
        mix().HaltChannel(-1);
    }

    // Pauses what sounds now, and what waits for its decode; effects
    // played later play as usual.
    void pauseAllEffects() override {
        std::lock_guard<std::mutex> lock(m_);
        for (Voice& v : pending_) v.paused = true;
        mix().Pause(-1);
    }

    // A voice whose decode came in while it was paused starts now.
    void resumeAllEffects() override {
        std::lock_guard<std::mutex> lock(m_);
        mix().Resume(-1);
        for (Voice& v : pending_) v.paused = false;
        std::erase_if(pending_, [&](const Voice& v) {
            auto known = chunks_.find(v.path);
            if (known == chunks_.end()) return false;  // still decoding
            if (!start(known->second, v)) notes_.push_back({LogLevel::Debug, cannotPlay(v.path)});
            return true;
        });
    }

    void setEffectsVolume(float v) override {
        std::lock_guard<std::mutex> lock(m_);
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
        std::lock_guard<std::mutex> lock(m_);
        if (std::any_of(pending_.begin(), pending_.end(), [&](const Voice& v) { return v.id == id; }))
            return true;
        int ch = channelOf(id);
        return ch >= 0 && mix().Playing(ch) != 0;
    }

    // A voice line decoded whole is megabytes: kept, they add up over a
    // playthrough to tens of them. Failures stay, reported once. A decode
    // under way that no voice waits for is let go when it arrives.
    void releaseIdle() override {
        sayNotes();
        std::lock_guard<std::mutex> lock(m_);
        std::set<Mix_Chunk*> kept;
        for (int ch = 0; ch < int(channels_.size()); ++ch)
            if (mix().Playing(ch)) kept.insert(mix().GetChunk(ch));
        for (const Voice& v : pending_)
            if (auto known = chunks_.find(v.path); known != chunks_.end()) kept.insert(known->second);
        std::erase_if(chunks_, [&](const auto& entry) {
            if (!entry.second || kept.count(entry.second)) return false;
            mix().FreeChunk(entry.second);
            return true;
        });
        std::erase_if(decoding_, [&](const auto& entry) { return !waitedFor(entry.first); });
    }

private:
    struct Slot {
        int id = 0;
        unsigned long started = 0;
        float gain = 1;
    };
    // An effect asked for: pending while its sound decodes (or, paused,
    // until it is resumed).
    struct Voice {
        int id;
        unsigned long started;
        bool loop;
        float gain, pan;
        bool paused;
        std::string path;
    };
    struct Note {
        LogLevel level;
        std::string line;
    };

    static std::string resolve(const std::string& path) {
        if (SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb")) {
            SDL_RWclose(rw);
            return path;
        }
        return Files::get().fullPath(path);
    }

    static std::string cannotPlay(const std::string& path) {
        return "Audio: cannot play '" + path + "': " + Mix_GetError();
    }

    // The file's bytes when they may be a sound; else its failure is kept
    // (so a broken file is reported once) and said.
    std::optional<std::vector<unsigned char>> readSound(const std::string& path) {
        std::string full = resolve(path);
        auto bytes = full.empty() ? std::nullopt : Files::readPath(full);
        const char* why = bytes ? soundDamage(*bytes) : "cannot read the file";
        if (!why) return bytes;
        chunks_[path] = nullptr;
        logWarning("Audio: cannot decode sound '%s': %s", path.c_str(), why);
        return std::nullopt;
    }

    bool waitedFor(const std::string& path) const {
        return std::any_of(pending_.begin(), pending_.end(), [&](const Voice& v) { return v.path == path; });
    }

    // On the worker, once decode `number` of `path` is done (null: it did
    // not decode): the voices waiting for it start, the paused ones wait for
    // their resume. A decode let go in the meantime is dropped.
    void arrive(const std::string& path, unsigned number, Mix_Chunk* chunk, const std::string& why) {
        std::lock_guard<std::mutex> lock(m_);
        auto at = decoding_.find(path);
        if (closing_ || at == decoding_.end() || at->second != number) {
            if (chunk) mix().FreeChunk(chunk);
            return;
        }
        decoding_.erase(at);
        chunks_[path] = chunk;
        if (!chunk)
            notes_.push_back({LogLevel::Warning, "Audio: cannot decode sound '" + path + "': " + why});
        std::erase_if(pending_, [&](const Voice& v) {
            if (v.path != path) return false;
            if (chunk && v.paused) return false;
            if (chunk && !start(chunk, v)) notes_.push_back({LogLevel::Debug, cannotPlay(path)});
            return true;
        });
    }

    // Lines the workers had to say, said on the calling thread (the log is
    // the trace's too).
    void sayNotes() {
        std::vector<Note> notes;
        {
            std::lock_guard<std::mutex> lock(m_);
            notes.swap(notes_);
        }
        for (const Note& n : notes) logLine(n.line, n.level);
    }

    // Starts `v` on a channel: a free one, a new one while there may be
    // more, else the oldest effect's. False when the mixer refuses.
    bool start(Mix_Chunk* chunk, const Voice& v) {
        const int loops = v.loop ? -1 : 0;
        int ch = mix().PlayChannel(-1, chunk, loops);
        if (ch < 0 && int(channels_.size()) < maxChannels_) {
            int n = std::min(maxChannels_, int(channels_.size()) * 2);
            mix().AllocateChannels(n);
            channels_.resize(size_t(n));
            ch = mix().PlayChannel(-1, chunk, loops);
        }
        if (ch < 0) {
            ch = oldestChannel();
            mix().HaltChannel(ch);
            ch = mix().PlayChannel(ch, chunk, loops);
        }
        if (ch < 0 || ch >= int(channels_.size())) return false;
        Slot& s = channels_[size_t(ch)];
        s.id = v.id;
        s.started = v.started;
        s.gain = v.gain;
        applyVolume(ch);
        Uint8 left = Uint8(v.pan <= 0 ? 255 : 255 * (1 - v.pan));
        Uint8 right = Uint8(v.pan >= 0 ? 255 : 255 * (1 + v.pan));
        mix().SetPanning(ch, left, right);
        return true;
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
    DecodeRunner run_;
    std::optional<PeakLimiter> limiter_;
    int outChannels_ = 2;
    // Under m_: the channels, the decoded sounds, the voices waiting.
    mutable std::mutex m_;
    std::vector<Slot> channels_;
    std::map<std::string, Mix_Chunk*> chunks_;
    std::map<std::string, unsigned> decoding_;  // path -> the number of its decode under way
    unsigned decodesStarted_ = 0;
    std::vector<Voice> pending_;
    std::vector<Note> notes_;
    float effectsVolume_ = 1;
    int nextId_ = 1;
    unsigned long sequence_ = 0;
    bool closing_ = false;
    // The calling thread's own.
    std::vector<std::future<void>> decodes_;
    std::set<std::string> failed_;
    Mix_Music* music_ = nullptr;
    std::string musicPath_;
    float musicVolume_ = 1;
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

std::unique_ptr<AudioBackend> makeSdlAudioBackend(int maxChannels, DecodeRunner run) {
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
    return std::make_unique<SdlAudioBackend>(maxChannels, std::move(run));
}

}  // namespace eng
