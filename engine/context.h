// The engine's process state in one object: the log, the trace, the random
// source, the worker switch, the media libraries, the files, the settings,
// the current renderers, the picture decoders and the texture cache, the
// fonts, the audio and the director. The parts are made in the order they
// are declared below and let go in the reverse, so that each part may use
// those above it for its whole life, its end included (the director's
// scenes reach the audio, the textures and the log as they go; the decoders
// and the text thread are joined before the files and the log go).
//
// One context is current: made on first use and kept to the end of the
// process (nodes and threads that end with the process still reach it).
// renew() lets it go and makes a fresh one: nothing a test left (a scene, a
// listener, a cached picture, a resolved font, a setting, a seed, a log
// sink) reaches the next. The singletons' accessors (Director::get(),
// Audio::get(), ...) read their part of the current context.
#pragma once

#include <memory>
#include <utility>

namespace eng {

class Audio;
class DecodePool;
class Director;
class Files;
class FontSystem;
class SettingsFacade;
class TextureCache;
struct LogState;
struct RandomSource;
struct RendererStack;
struct TraceState;
struct WorkerSwitch;
namespace media {
struct Libraries;
}

// A part of the context, made and let go by its own module, whose type
// stays its own.
template <class T>
using ContextPart = std::unique_ptr<T, void (*)(T*)>;
template <class T, class... Args>
ContextPart<T> makeContextPart(Args&&... args) {
    return ContextPart<T>(new T(std::forward<Args>(args)...), [](T* p) { delete p; });
}

class Context {
public:
    static Context& current();
    // Lets the current context go and makes a new one current.
    static void renew();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // The parts, in the order they are made.
    ContextPart<LogState> log;
    ContextPart<TraceState> trace;
    ContextPart<RandomSource> random;
    ContextPart<WorkerSwitch> workers;
    ContextPart<media::Libraries> media;
    ContextPart<Files> files;
    ContextPart<SettingsFacade> settings;
    ContextPart<RendererStack> renderers;
    ContextPart<DecodePool> decoding;
    ContextPart<TextureCache> textures;
    ContextPart<FontSystem> fonts;
    ContextPart<Audio> audio;
    ContextPart<Director> director;

private:
    Context();
    ~Context() = default;
    // Makes a context in `slot`, current from its first part on.
    static void make(Context*& slot);
};

// Each part's maker, in its module.
ContextPart<LogState> makeLogState();
ContextPart<TraceState> makeTraceState();
ContextPart<RandomSource> makeRandomSource();
ContextPart<WorkerSwitch> makeWorkerSwitch();
ContextPart<media::Libraries> makeMediaLibraries();
ContextPart<Files> makeFiles();
ContextPart<SettingsFacade> makeSettings();
ContextPart<RendererStack> makeRendererStack();
ContextPart<DecodePool> makeDecodePool();
ContextPart<TextureCache> makeTextureCache();
ContextPart<FontSystem> makeFontSystem();
ContextPart<Audio> makeAudio();
ContextPart<Director> makeDirector();

}  // namespace eng
