// The desktop program: starts the game the way a phone host starts the
// library, then runs it in a window (mouse as finger, Esc / Backspace as
// back, F12 screenshot) or headless, interactively or from a script.

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "app/demo.h"
#include "app/options.h"
#include "app/script.h"
#include "app/script_player.h"
#include "app/slow_frames.h"
#include "app/trace_writer.h"
#include "base/notice.h"
#include "engine/application.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/gl_renderer.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/random.h"
#include "engine/settings.h"
#include "engine/texture.h"
#include "host/desktop_host.h"
#include "host/host.h"
#include "shell/native_entry.h"
#include "toolkit/scene_frame.h"

namespace fs = std::filesystem;

// Holds the platform past main (see the end of main).
eng::Platform* gKeptPlatform = nullptr;

namespace {

constexpr int kExitUsage = 2;
constexpr double kFixedStep = 1.0 / 60;

volatile std::sig_atomic_t gStopSignal = 0;
void onStopSignal(int) { gStopSignal = 1; }

// The per-user data folder: $XDG_DATA_HOME/lovrelle or ~/.local/share/lovrelle.
std::string defaultWritableDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/lovrelle";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/lovrelle";
    return (fs::temp_directory_path() / "lovrelle").string();
}

// The placeholder pack: beside an installed program
// (<prefix>/bin/../share/lovrelle/content), else the one the build made.
std::string contentPack() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const fs::path installed = (self.parent_path() / LOVRELLE_INSTALLED_PACK).lexically_normal();
        if (fs::is_directory(installed, ec)) return installed.string();
    }
    return ENGINE_DEFAULT_CONTENT_DIR;
}

// A scripted run without --writable starts from a fresh install in a
// temporary folder, so the same script always meets the same stored state.
class TempInstall {
public:
    bool create(std::string& error) {
        std::string tmpl = (fs::temp_directory_path() / "lovrelle-run-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) {
            error = "cannot create a temporary folder";
            return false;
        }
        root_ = tmpl;
        return true;
    }
    std::string dataDir() const { return root_ + "/data"; }
    ~TempInstall() {
        if (root_.empty()) return;
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

private:
    std::string root_;
};

// F12: the next free screenshot-NNN.png in the writable folder.
void saveScreenshot(eng::Platform& platform) {
    const std::string dir = eng::Files::get().writablePath();
    for (int i = 1; i < 10000; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "screenshot-%03d.png", i);
        const std::string path = dir + name;
        std::error_code ec;
        if (fs::exists(fs::symlink_status(path, ec))) continue;
        if (platform.screenshot(path)) {
            eng::Files::get().noteWritten(path);
            eng::logInfo("screenshot saved: %s", path.c_str());
        }
        return;
    }
    eng::logWarning("screenshot: no free file name left in %s", dir.c_str());
}

// The scene a child sees: under a transition, the one coming in.
std::string shownSceneName() {
    eng::Scene* s = eng::Director::get().runningScene();
    if (auto* tr = dynamic_cast<eng::TransitionScene*>(s)) s = tr->incoming();
    return sceneNameOf(s);
}

}  // namespace

int main(int argc, char** argv) {
    app::Options opts;
    std::string error;
    if (!app::parseOptions(argc, argv, opts, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return kExitUsage;
    }
    if (opts.help || opts.version) {
        std::fputs((opts.help ? app::usageText() : app::versionText()).c_str(), stdout);
        return 0;
    }
    // The game's debug log goes to the trace; on the console it would bury
    // the few lines a player needs.
    eng::setLogEchoLevel(opts.verbose ? eng::LogLevel::Debug : eng::LogLevel::Info);
    if (!opts.headless && !eng::Platform::displayAvailable()) {
        if (argc > 1) {
            std::fprintf(
                stderr,
                "lovrelle: no display to open a window on; run with --headless to play without one\n");
            return 1;
        }
        // Started plainly where no window can open: show the demo instead.
        std::fprintf(stderr, "lovrelle: no display to open a window on; playing the demo headless\n");
        opts.demo = true;
        opts.headless = true;
    }
    const bool scripted = !opts.script.empty() || opts.demo;
    app::Script script;
    if (opts.demo) {
        if (!app::parseScript("demo", app::demoTour(eng::Size(float(opts.width), float(opts.height))), script,
                              error)) {
            std::fprintf(stderr, "lovrelle: the built-in demo is broken: %s\n", error.c_str());
            return 1;
        }
    } else if (scripted && !app::loadScript(opts.script, script, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return kExitUsage;
    }
    // Headless, the demo keeps its pictures in a folder of its own.
    std::string demoFolder;
    if (opts.demo && opts.headless) {
        demoFolder = app::makeDemoFolder(".", error);
        if (demoFolder.empty()) {
            std::fprintf(stderr, "lovrelle: %s\n", error.c_str());
            return 1;
        }
    }

    TempInstall temp;
    std::string writable = opts.writable;
    if (writable.empty()) {
        if (scripted) {
            if (!temp.create(error)) {
                std::fprintf(stderr, "lovrelle: %s\n", error.c_str());
                return 1;
            }
            writable = temp.dataDir();
        } else {
            writable = defaultWritableDir();
        }
    }
    {
        std::error_code ec;
        fs::create_directories(writable, ec);
        if (!fs::is_directory(writable, ec)) {
            std::fprintf(stderr, "command line: --writable: cannot create the folder '%s'\n",
                         writable.c_str());
            return opts.writable.empty() ? 1 : kExitUsage;
        }
    }

    app::TraceWriter trace;
    if (!opts.trace.empty() && !trace.open(opts.trace, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return kExitUsage;
    }

    // --- start as a host would -------------------------------------------
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
    // Past a file size limit a write fails (and is reported) instead of
    // ending the game.
    std::signal(SIGXFSZ, SIG_IGN);

    std::vector<std::string> search;
    if (!opts.content.empty()) {
        search.push_back(fs::absolute(opts.content).string());
    } else {
        std::string conf;
        if (auto kept = app::keptContentFolder(conf, error)) search.push_back(*kept);
        else if (!error.empty()) eng::logWarning("%s; playing without it", error.c_str());
    }
    search.push_back(contentPack());
    // Before the trace: paths of this machine.
    for (const std::string& dir : search) eng::log("content: %s", dir.c_str());
    eng::Files::get().setSearchPaths(search);
    // Absolute, as the content folders: a saved picture is read back by its
    // full path (the photo in its frame), which the content search would
    // otherwise take for a name inside the content.
    eng::Files::get().setWritablePath(fs::absolute(writable).lexically_normal().string());
    trace.start();

    // Photos go to the user's Pictures folder; a run on a folder of its own
    // (--writable, or a script's fresh install) keeps them in it. A fresh
    // install goes at the end of its run: nothing to tell about its copies.
    const bool freshInstall = opts.writable.empty() && scripted;
    const std::string gallery = opts.writable.empty() && !scripted
                                    ? host::picturesFolder() + "/Lovrelle"
                                    : eng::Files::get().writablePath() + "Pictures/Lovrelle";
    host::install(host::makeDesktopHost(opts.lang, eng::Files::get().writablePath(), gallery, freshInstall));
    // Message boxes become an in-game notice in the window (a log line headless).
    if (!opts.headless) host::setNoticeHandler(showInGameNotice);
    const uint32_t seed = opts.seed ? *opts.seed : scripted ? 1u : uint32_t(std::time(nullptr));
    eng::seedRandom(seed);

    lovrelle_native_entry();
    eng::Application* game = eng::Application::instance();
    if (!game) {
        std::fprintf(stderr, "lovrelle: the game did not create its application\n");
        return 1;
    }
    eng::PlatformConfig cfg;
    cfg.title = "Lovrelle";
    cfg.width = opts.width;
    cfg.height = opts.height;
    cfg.headless = opts.headless;
    cfg.vsync = !opts.headless;
    cfg.fitScreen = !opts.sizeGiven;
    cfg.fullscreen = opts.fullscreen;
    game->glContextAttributes(cfg);
    // In a window the first frame shows the splash: its picture decodes
    // while the window and its GL context are made.
    if (!opts.headless) game->loadFirstPictures();
    std::unique_ptr<eng::Platform> platform = eng::Platform::create(cfg);
    if (!platform) {
        std::fprintf(stderr, "lovrelle: cannot open the %s\n",
                     opts.headless ? "offscreen GL context" : "window");
        return 1;
    }
    bool launched = false;
    {
        // The launch stores its settings one by one, each followed by a
        // flush (a file written and synced): written once, at its end.
        eng::SettingsFlushBatch oneWrite;
        launched = game->didFinishLaunching();
    }
    if (!launched) {
        std::fprintf(stderr, "lovrelle: the game did not launch\n");
        return 1;
    }

    // --- run ------------------------------------------------------------
    eng::Director& director = eng::Director::get();
    // Headless, nobody sees the frames: draw only when a picture is asked
    // for (script shots; render textures draw on their own). Drawing every
    // frame in software would cost far more than the game itself.
    const bool presentFrames = !opts.headless;
    if (!presentFrames) director.setRenderer(nullptr);
    // A window shows the last frame until something on it changes; without
    // a renderer the decoded pixels have nobody to hand them to.
    director.setKeepUnchangedFrames(presentFrames);
    eng::TextureCache::get().setKeepPixels(presentFrames);
    // Played by hand, a picture still decoding is left out of a frame rather
    // than held up; a script waits for it, so that it plays the same always.
    eng::TextureCache::get().setWaitForDecodes(scripted);
    bool quit = false;
    eng::PlatformEvents events;
    events.onQuit = [&] { quit = true; };
    // Scripted runs take background / foreground from the script only, so
    // that a window losing focus cannot change what the run does.
    if (!scripted) {
        events.onFocusLost = [&] { game->didEnterBackground(); };
        events.onFocusGained = [&] { game->willEnterForeground(); };
    }
    events.onResize = [&](int, int) { director.invalidateFrame(); };
    events.onDesktopKey = [&](eng::DesktopKey key) {
        if (key == eng::DesktopKey::F12) saveScreenshot(*platform);
    };
    app::SlowFrames slowFrames;

    int status = 0;
    if (scripted) {
        app::PlayerIo io;
        // In a window the script plays at the pace a person would see;
        // headless it runs as fast as it can.
        double due = platform->nowSeconds();
        io.frame = [&] {
            if (presentFrames) slowFrames.frameStarted(platform->nowSeconds(), shownSceneName);
            platform->pumpEvents(events);
            director.step(float(kFixedStep));
            if (!presentFrames) return;
            if (director.frameChanged()) platform->renderFrame();
            due += kFixedStep;
            const double now = platform->nowSeconds();
            if (due > now) std::this_thread::sleep_for(std::chrono::duration<double>(due - now));
            else if (now - due > 0.25) due = now;  // fell behind: do not rush to catch up
        };
        io.screenshot = [&](const std::string& path) {
            if (!opts.demo) return platform->screenshot(path);
            // In a window the demo is only watched.
            return demoFolder.empty() || platform->screenshot(demoFolder + "/" + path);
        };
        io.quitRequested = [&] { return quit || gStopSignal != 0; };
        status = app::playScript(script, io);
        if (!demoFolder.empty()) {
            app::copySavedPictures(eng::Files::get().writablePath(), demoFolder);
            std::fprintf(stderr, "lovrelle: the demo's screenshots are in %s\n", demoFolder.c_str());
        }
    } else {
        double last = platform->nowSeconds();
        // A second copy on the same folder says so in its window too: in
        // its title, and on the main screen, once it is there.
        bool toldNotSaving = eng::settings().keepsChanges() || opts.headless;
        if (!toldNotSaving) platform->setTitle("Lovrelle (another copy is running: settings are not saved)");
        while (!quit && !gStopSignal) {
            platform->pumpEvents(events);
            const double now = platform->nowSeconds();
            if (presentFrames) slowFrames.frameStarted(now, shownSceneName);
            director.step(float(now - last));  // the director clamps long pauses
            if (!toldNotSaving && sceneNameOf(director.runningScene()) == "MainScreen") {
                toldNotSaving = true;
                showInGameNotice("", "Another copy is running: settings are not saved");
            }
            last = now;
            if (presentFrames && director.frameChanged()) platform->renderFrame();
            // Without vsync (headless, or a driver that ignores it) keep to
            // the animation interval instead of spinning.
            const double spare = director.animationInterval() - (platform->nowSeconds() - now);
            if (spare > 0.001) std::this_thread::sleep_for(std::chrono::duration<double>(spare));
        }
    }

    // --- stop -------------------------------------------------------------
    if (presentFrames)
        if (const eng::GlRenderer* gl = eng::GlRenderer::current())
            eng::log("frames: %lu drawn whole, %lu damaged, %lu kept", gl->framesWhole(), gl->framesDamaged(),
                     director.framesKept());
    host::setNoticeHandler(nullptr);
    if (!trace.close(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        if (status == 0) status = 1;
    }
    // Scenes and textures go while the GL context still exists.
    director.reset();
    eng::TextureCache::get().clear();
    // The window and GL context are left to the end of the process: closing
    // them unloads the GL driver, whose own start-up allocations then show as
    // leaks of an unknown library under the leak checker.
    gKeptPlatform = platform.release();
    return status;
}
