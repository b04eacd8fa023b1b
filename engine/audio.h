// Sound effects (with ids) and background music. The game talks to the
// Audio facade; a backend does the playing (SDL_mixer, or the null backend
// for tests). Every call is emitted as a trace event ("sound", "stop",
// "stopAll", "pauseAll", "resumeAll", "music", "musicStop", "volume"), which
// is what tests record.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace eng {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Returns the effect id (> 0) or 0 when the file cannot be played.
    virtual int playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) = 0;
    virtual void stopEffect(int id) = 0;
    virtual void stopAllEffects() = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void setEffectsVolume(float v) = 0;
    virtual void playMusic(const std::string& path, bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual void setMusicVolume(float v) = 0;
    // Whether effect id is still sounding (null backend: until stopped or its
    // length has passed in game time, when known; else until stopped).
    virtual bool isPlaying(int id) const = 0;
    // Lets go of decoded sounds that are not sounding now (paused ones
    // stay); a later play decodes them again.
    virtual void releaseIdle() {}
};

class Audio {
public:
    static Audio& get();
    // Takes ownership. Default: a null backend that hands out ids.
    void setBackend(std::unique_ptr<AudioBackend> b);
    AudioBackend& backend() { return *backend_; }

    // file: content name, looked up through Files. A missing file returns 0
    // and logs once per name; the "sound" event is still emitted (id 0) so a
    // trace shows what the game asked for.
    int playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                   float gain = 1.0f);
    void stopEffect(int id);
    void stopAllEffects();
    void pauseAllEffects();
    void resumeAllEffects();
    void setEffectsVolume(float v);
    float effectsVolume() const { return effectsVolume_; }
    void playMusic(const std::string& file, bool loop = true);
    void stopMusic();
    void setMusicVolume(float v);
    float musicVolume() const { return musicVolume_; }
    const std::string& currentMusic() const { return music_; }
    // After a scene change: the sounds the scene that went played are let go.
    void releaseIdle() { backend_->releaseIdle(); }
    // Names the scene that plays a sound now, for the "sound" event's
    // "scene" field (the game knows its scenes; without a namer the field
    // is left out).
    using SceneNamer = std::function<std::string()>;
    void setSceneNamer(SceneNamer namer) { sceneNamer_ = std::move(namer); }

private:
    Audio();
    std::unique_ptr<AudioBackend> backend_;
    float effectsVolume_ = 1, musicVolume_ = 1;
    std::string music_;
    SceneNamer sceneNamer_;
};

// Backend that plays nothing but keeps ids, for headless logic tests.
std::unique_ptr<AudioBackend> makeNullAudioBackend();

}  // namespace eng
