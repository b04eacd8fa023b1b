// The audio facade (trace events, volumes, missing-file handling) and the
// null backend used headless.
#include "engine/audio.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <set>

#include "engine/director.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/trace.h"

namespace eng {

namespace {

// The top byte is widened before its shift: a value of 0x80 or more moved up 24 bits would not fit
// a signed int.
uint32_t le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }

// Length in seconds of a RIFF/WAVE file (whatever its extension), or < 0.
double wavLength(const std::string& path) {
    // Walks the chunks in file order until "data", keeping the byte rate from "fmt " on the way. A
    // file that is cut short, or whose "data" comes before any "fmt ", gives -1.
    std::ifstream in(path, std::ios::binary);
    unsigned char hdr[12];
    if (!in.read(reinterpret_cast<char*>(hdr), 12)) return -1;
    if (std::memcmp(hdr, "RIFF", 4) != 0 || std::memcmp(hdr + 8, "WAVE", 4) != 0) return -1;
    uint32_t byteRate = 0;
    unsigned char ch[8];
    while (in.read(reinterpret_cast<char*>(ch), 8)) {
        const uint32_t len = le32(ch + 4);
        if (std::memcmp(ch, "fmt ", 4) == 0 && len >= 16) {
            unsigned char fmt[16];
            if (!in.read(reinterpret_cast<char*>(fmt), 16)) return -1;
            byteRate = le32(fmt + 8);
            // 16 bytes of the body are read already, and a body of odd length is followed by a pad
            // byte its length leaves out: a length of 18 skips 2 more.
            in.seekg(std::streamoff(len - 16 + (len & 1)), std::ios::cur);
        } else if (std::memcmp(ch, "data", 4) == 0) {
            // Only the header's claimed length is used: 88200 bytes at 44100 bytes per second make
            // 2 seconds. A byte rate of 0 counts as unknown, which also avoids the division.
            return byteRate ? double(len) / byteRate : -1;
        } else {
            in.seekg(std::streamoff(len + (len & 1)), std::ios::cur);
        }
    }
    return -1;
}

class NullAudioBackend : public AudioBackend {
public:
    int playEffect(const std::string& path, bool loop, float, float, float) override {
        const int id = next_++;
        const double len = loop ? -1 : wavLength(path);
        // A loop and a file of unknown length both store -1, which isPlaying() reads as sounding
        // until stopped. A 2-second sound started at game time 10 stores 12 and counts as over
        // from 12 on.
        playing_[id] = len < 0 ? -1 : Director::get().time() + len;
        return id;
    }
    void stopEffect(int id) override { playing_.erase(id); }
    void stopAllEffects() override { playing_.clear(); }
    void pauseAllEffects() override {}
    void resumeAllEffects() override {}
    void setEffectsVolume(float) override {}
    void playMusic(const std::string&, bool) override {}
    void stopMusic() override {}
    void setMusicVolume(float) override {}
    bool isPlaying(int id) const override {
        auto it = playing_.find(id);
        if (it == playing_.end()) return false;
        return it->second < 0 || Director::get().time() < it->second;
    }

private:
    int next_ = 1;
    std::map<int, double> playing_;  // id -> game time it ends (-1: until stopped)
};

// Missing files are logged once per name so a looping beat does not flood.
bool reportMissing(const std::string& file) {
    // Effects and music share this set, so a name missing as both is reported once. It is
    // allocated and never freed, so it stays usable while the process shuts down.
    static std::set<std::string>* seen = new std::set<std::string>();
    return seen->insert(file).second;
}

}  // namespace

std::unique_ptr<AudioBackend> makeNullAudioBackend() { return std::make_unique<NullAudioBackend>(); }

Audio::Audio() : backend_(makeNullAudioBackend()) {}

Audio& Audio::get() {
    static Audio* a = new Audio();
    return *a;
}

void Audio::setBackend(std::unique_ptr<AudioBackend> b) {
    // The facade always holds a backend, so its other methods call it without a null check. The
    // new one is then given the volumes set so far, which it cannot know.
    backend_ = b ? std::move(b) : makeNullAudioBackend();
    backend_->setEffectsVolume(effectsVolume_);
    backend_->setMusicVolume(musicVolume_);
}

int Audio::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    // The first copy that plays: a damaged one in the user's folder gives
    // way to the pack's.
    int id = 0;
    // The returned bool tells whether this copy played; id keeps what the last attempt returned,
    // so it is 0 when that attempt was refused.
    const bool played = Files::get().decodeFirst(file, [&](const std::string& path) {
        id = backend_->playEffect(path, loop, pitch, pan, gain);
        return id > 0;
    });
    // The order matters: reportMissing() records the name as it answers, so it runs last, only for
    // a file that neither played nor exists. A file that exists but was refused gets no "not
    // found" line.
    if (!played && !Files::get().exists(file) && reportMissing(file))
        logWarning("Audio: sound file not found: %s", file.c_str());
    TraceFields fields = {{"file", file}, {"id", id}, {"loop", loop}};
    if (sceneNamer_) fields.emplace_back("scene", sceneNamer_());
    traceEmit("sound", std::move(fields));
    return id;
}

void Audio::stopEffect(int id) {
    backend_->stopEffect(id);
    traceEmit("stop", {{"id", id}});
}

void Audio::stopAllEffects() {
    backend_->stopAllEffects();
    traceEmit("stopAll");
}

void Audio::pauseAllEffects() {
    backend_->pauseAllEffects();
    traceEmit("pauseAll");
}

void Audio::resumeAllEffects() {
    backend_->resumeAllEffects();
    traceEmit("resumeAll");
}

void Audio::setEffectsVolume(float v) {
    // The clamped value is what is stored, played and traced: 1.5 becomes 1 in all three.
    effectsVolume_ = std::clamp(v, 0.0f, 1.0f);
    backend_->setEffectsVolume(effectsVolume_);
    traceEmit("volume", {{"channel", std::string("effects")}, {"value", double(effectsVolume_)}});
}

void Audio::playMusic(const std::string& file, bool loop) {
    const std::string path = Files::get().fullPath(file);
    // Set before the path is checked, so currentMusic() names the track asked for even when its
    // file is missing.
    music_ = file;
    if (path.empty()) {
        if (reportMissing(file)) logWarning("Audio: music file not found: %s", file.c_str());
        // A missing track still ends the previous one, so the old scene's music does not play on
        // under the new name.
        backend_->stopMusic();
    } else {
        backend_->playMusic(path, loop);
    }
    traceEmit("music", {{"file", file}, {"loop", loop}});
}

void Audio::stopMusic() {
    music_.clear();
    backend_->stopMusic();
    traceEmit("musicStop");
}

void Audio::setMusicVolume(float v) {
    musicVolume_ = std::clamp(v, 0.0f, 1.0f);
    backend_->setMusicVolume(musicVolume_);
    traceEmit("volume", {{"channel", std::string("music")}, {"value", double(musicVolume_)}});
}

}  // namespace eng
