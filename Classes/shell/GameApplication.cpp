#include "shell/GameApplication.h"

#include <cstdio>
#include <type_traits>

#include "base/globals.h"
#include "base/localisation.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "engine/texture.h"
#include "engine/trace.h"
#include "engine_ext/TransitionRoundFade.h"
#include "engine_ext/scene_scaling.h"
#include "engine_ext/settings_keys.h"
#include "engine_ext/skeleton_cache.h"
#include "shell/SplashScreen.h"
#include "toolkit/scene_frame.h"

GameApplication::GameApplication() = default;
GameApplication::~GameApplication() = default;

std::vector<std::string> GameApplication::firstPictures() const { return {kSplashPicture}; }

void GameApplication::glContextAttributes(eng::PlatformConfig& cfg) {
    cfg.red = 8;
    cfg.green = 8;
    cfg.blue = 8;
    cfg.alpha = 8;
    cfg.depth = 24;
    cfg.stencil = 8;
}

namespace {

// Pictures most scenes show: decoded once, behind the splash, and kept.
constexpr const char* kSharedPictures[] = {
    TransitionRoundFade::kIrisImage,
    "Setting_Next.png",
    "Setting_Level.png",
    "PopUp_Bg.png",
    "Main_popup.png",
    "Common_Indication_Hand.png",
    "Common_ArrowIndication.png",
    "Common_Indication_Round.png",
    "particle_heart.png",
    "particle_sparkle.png",
};

template <class T>
void setFlushed(const setting::Key<T>& key, T value) {
    setting::set(eng::settings(), key, value);
    eng::settings().flush();
}

}  // namespace

bool GameApplication::didFinishLaunching() {
    eng::Director& director = eng::Director::get();

    // The settings live in the writable folder the host gave us.
    const std::string& writable = eng::Files::get().writablePath();
    if (!writable.empty()) {
        eng::installSettings(nullptr);  // a relaunch lets go of the folder's lock first
        eng::installSettings(eng::makeFileSettings(writable + kSettingsFileName));
    } else {
        eng::log("launch: no writable folder; settings are kept in memory only");
    }
    // Every scene change gets the banner scaling; every run is traced.
    installSceneReplaceScaling();
    // A resized window refits the wide layout of the scenes on screen.
    director.setFrameSizeHook([] {
        eng::Scene* s = eng::Director::get().runningScene();
        auto* fade = dynamic_cast<eng::TransitionScene*>(s);
        for (eng::Scene* each : {s, fade ? fade->incoming() : nullptr, fade ? fade->outgoing() : nullptr})
            if (SceneFrame* frame = sceneFrameOf(each)) frame->followWindowShape();
    });
    // A sound is the running scene's; during a fade the incoming one's (the
    // scene that went was stopped as it left).
    eng::Audio::get().setSceneNamer([] {
        eng::Scene* s = eng::Director::get().runningScene();
        if (auto* fade = dynamic_cast<eng::TransitionScene*>(s)) s = fade->incoming();
        return sceneNameOf(s);
    });
    director.setRunHook([](eng::Scene* s) {
        bool transition = dynamic_cast<eng::TransitionScene*>(s) != nullptr;
        eng::traceEmit("run", {{"scene", transition ? std::string("transition") : sceneNameOf(s)}});
    });

    // 1. The GL view is the platform's (made before this call); nothing to create.
    // 2. Language.
    chooseLaunchLanguage();
    // 3. Clear the cache flags of the previous run and restart its counters.
    resetSkeletonCacheBookkeeping();
    // 4. Dictionary.
    loadLanguageDictionary();
    // 5. Window size in device pixels.
    eng::Size frame = director.frameSize();
    eng::log("x = %f", double(frame.width));
    eng::log("y = %f", double(frame.height));
    // 6. Banner room: forget any banner of an earlier run.
    setFlushed(setting::kAdScaleRatio, 1.0f);
    setFlushed(setting::kScaleRatio, 1.0f);
    setFlushed(setting::kAdGravityBottom, true);
    // 7. Wide layout on every device.
    isIphone5 = true;
    I5_Width = 132;
    // 8. Engine settings: from here the window size is the design size.
    director.setAnimationInterval(1.0 / 60);
    director.setDesignSize(eng::Size(1024, 768));
    // 9. First scene.
    director.runWithScene(SplashScreen::createScene());
    // Then the shared pictures, queued after the splash's own. Art that
    // lacks one simply loads it when a scene asks.
    for (const char* name : kSharedPictures)
        if (eng::Files::get().exists(name)) eng::TextureCache::get().preload(name);
    return true;
}

void GameApplication::didEnterBackground() {
    eng::Director::get().cancelTouch();
    eng::Director::get().pause();
    eng::Audio& audio = eng::Audio::get();
    audio.pauseAllEffects();
    audio.setEffectsVolume(0.0f);
    audio.setMusicVolume(0.0f);
}

void GameApplication::willEnterForeground() {
    eng::Director::get().resume();
    eng::Audio& audio = eng::Audio::get();
    audio.resumeAllEffects();
    if (music == 1) audio.setMusicVolume(1.0f);
    if (effects == 1) audio.setEffectsVolume(1.0f);
}
