// Starts the real game for the benchmarks the way the desktop program does
// (content folders, a fresh writable folder, the desktop host, the native
// entry, the platform, the launch), and times frames on the wall clock.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/application.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/settings.h"
#include "engine/texture.h"
#include "host/host.h"
#include "shell/native_entry.h"

namespace bench {

inline double wallMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

class GameBoot {
public:
    // Everything before the platform: folders, host, native entry.
    bool prepare() {
        eng::setLogEcho(std::getenv("BENCH_LOG") != nullptr);  // BENCH_LOG=1 shows the game's log
        // As played by hand: frames do not wait for pictures still decoding.
        eng::TextureCache::get().setWaitForDecodes(false);
        std::string tmpl = (std::filesystem::temp_directory_path() / "lovrelle-bench-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) return false;
        root_ = tmpl;
        eng::Files::get().setSearchPaths({ENGINE_DEFAULT_CONTENT_DIR});
        eng::Files::get().setWritablePath(root_ + "/data");
        host::install(host::makeDesktopHost("en", eng::Files::get().writablePath(), root_ + "/Pictures"));
        lovrelle_native_entry();
        return eng::Application::instance() != nullptr;
    }
    // The platform: a window, or the offscreen context; with `audio`, an
    // audio device as the game opens one (SDL's dummy driver unless
    // SDL_AUDIODRIVER says another).
    bool openPlatform(bool headless, bool audio = false) {
        eng::PlatformConfig cfg;
        cfg.headless = headless;
        cfg.audio = audio;
        if (audio) setenv("SDL_AUDIODRIVER", "dummy", 0);
        cfg.vsync = false;  // each frame's own cost, not the display's pace
        eng::Application::instance()->glContextAttributes(cfg);
        eng::Application::instance()->loadFirstPictures();  // as app/main.cpp does in a window
        platform_ = eng::Platform::create(cfg);
        return platform_ != nullptr;
    }
    bool launchGame() {
        eng::SettingsFlushBatch oneWrite;  // as app/main.cpp launches it
        return eng::Application::instance()->didFinishLaunching();
    }
    bool launch(bool headless, bool audio = false) { return openPlatform(headless, audio) && launchGame(); }
    eng::Platform& platform() { return *platform_; }
    // One fixed-step frame, its events taken, drawn and presented as the
    // desktop program does (only when it changed, once told to keep
    // unchanged frames); its wall time in ms.
    double frame() {
        const double t0 = wallMs();
        platform_->pumpEvents(events_);
        eng::Director& d = eng::Director::get();
        d.step(1.0f / 60);
        if (d.renderer() && d.frameChanged()) platform_->renderFrame();
        return wallMs() - t0;
    }
    // As the desktop program plays headless: nothing drawn, no pixels kept.
    void playHeadless() {
        eng::Director::get().setRenderer(nullptr);
        eng::TextureCache::get().setKeepPixels(false);
    }
    ~GameBoot() {
        eng::Director::get().reset();
        eng::TextureCache::get().clear();
        // The platform is left to the end of the process (see app/main.cpp).
        (void)platform_.release();
        std::error_code ec;
        if (!root_.empty()) std::filesystem::remove_all(root_, ec);
    }

private:
    std::string root_;
    std::unique_ptr<eng::Platform> platform_;
    eng::PlatformEvents events_;  // none answered: the window's events are only taken
};

}  // namespace bench
