// The stand-in page links the engine's files, log and trace alone: the
// other parts of the engine's context are not made here.
#include "engine/context.h"

namespace eng {

template <class T>
ContextPart<T> none() {
    return ContextPart<T>(nullptr, nullptr);
}

ContextPart<RandomSource> makeRandomSource() { return none<RandomSource>(); }
ContextPart<WorkerSwitch> makeWorkerSwitch() { return none<WorkerSwitch>(); }
ContextPart<media::Libraries> makeMediaLibraries() { return none<media::Libraries>(); }
ContextPart<SettingsFacade> makeSettings() { return none<SettingsFacade>(); }
ContextPart<RendererStack> makeRendererStack() { return none<RendererStack>(); }
ContextPart<DecodePool> makeDecodePool() { return none<DecodePool>(); }
ContextPart<TextureCache> makeTextureCache() { return none<TextureCache>(); }
ContextPart<FontSystem> makeFontSystem() { return none<FontSystem>(); }
ContextPart<Audio> makeAudio() { return none<Audio>(); }
ContextPart<Director> makeDirector() { return none<Director>(); }

}  // namespace eng
