// The browser program: starts the game as the desktop program does, then
// runs it on the page's animation frames, played by touch or mouse, or a
// script (with its trace and shots) when the page's address asks for one.
// The page (web/lovrelle-page.js) turns its address into the arguments the
// desktop program takes (--script, --seed, --trace, --demo, --lang) and
// reads the run's files from the program's file system when it ends.
//
// A driven run (the page's Module.lovrelleDriven, for the browser tests)
// asks the page for each of the script's touches as a real touch event,
// and for each shot as a capture of the page itself (Module.lovrelleWanted:
// {kind: "down" | "move" | "up" | "shot", x, y, name}), and waits until
// it came: what is tested is the page's own input and its drawn frames.

#include <emscripten/emscripten.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <string>

#include "app/demo.h"
#include "app/options.h"
#include "app/script.h"
#include "app/script_player.h"
#include "app/trace_writer.h"
#include "engine/application.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/random.h"
#include "engine/settings.h"
#include "engine/texture.h"
#include "host/host.h"
#include "host/web_host.h"
#include "shell/native_entry.h"
#include "web/page_bridge.h"

namespace fs = std::filesystem;

// The ask is also handed to window.lovrelleAsk where the driver put one.
// clang-format off
EM_JS(void, askPage, (const char* kind, double x, double y, const char* name), {
    Module.lovrelleWanted = {kind: UTF8ToString(kind), x: x, y: y, name: UTF8ToString(name)};
    if (typeof window.lovrelleAsk === 'function') window.lovrelleAsk(Module.lovrelleWanted);
});
// clang-format on

namespace {

constexpr int kExitUsage = 2;
constexpr double kFixedStep = 1.0 / 60;
// A scripted run plays as many fixed frames as fit in this much of each
// animation frame, then lets the page draw.
constexpr double kScriptSliceSeconds = 0.04;

// The page's folders: the pack and the fallback faces come preloaded; the
// writable folder and the demo's shots are made here.
constexpr const char* kContent = "/content";
constexpr const char* kWritable = "/data/lovrelle";
constexpr const char* kShots = "/shots";

// The host behind the host bridge: the one place that chooses it.
std::unique_ptr<host::Host> makePageHost(const std::string& lang) {
    return host::makeWebHost(web::makePageBrowser(lang), eng::Files::get().writablePath());
}

// Tells the page how the run went (lovrelle-page.js).
void tellPage(int status) {
    EM_ASM(
        {
            if (Module.lovrelleEnded) Module.lovrelleEnded($0);
        },
        status);
}

struct PageRun {
    app::Options opts;
    app::Script script;
    bool scripted = false;
    app::TraceWriter trace;
    std::unique_ptr<eng::Platform> platform;
    eng::PlatformEvents events;
    app::PlayerIo io;
    std::unique_ptr<app::ScriptRun> run;
    double last = 0;
    bool firstDrawn = false;
    // A driven run's asks of the page, in order; the first is the page's.
    struct Ask {
        const char* kind;
        eng::Vec2 at;
        std::string name;
    };
    bool driven = false;
    std::deque<Ask> asks;
    bool waiting = false;    // for the page to give what was asked for
    bool owedFrame = false;  // the frame after an asked-for touch
};

// Asks the page for a touch or a capture after those asked for before.
void want(PageRun& r, const char* kind, eng::Vec2 at, const std::string& name) {
    if (r.asks.empty()) askPage(kind, double(at.x), double(at.y), name.c_str());
    r.asks.push_back({kind, at, name});
    r.waiting = true;
}

// Whether the page still owes something; hands it the next ask when it gave one.
bool stillWanted(PageRun& r) {
    if (EM_ASM_INT({ return Module.lovrelleWanted ? 1 : 0; }) != 0) return true;
    if (!r.asks.empty()) r.asks.pop_front();
    if (r.asks.empty()) return false;
    const PageRun::Ask& next = r.asks.front();
    askPage(next.kind, double(next.at.x), double(next.at.y), next.name.c_str());
    return true;
}

PageRun* gRun = nullptr;  // lives as long as the page

void finishScript(PageRun& r) {
    emscripten_cancel_main_loop();
    int status = r.run->status();
    if (r.opts.demo) app::copySavedPictures(eng::Files::get().writablePath(), kShots);
    std::string error;
    if (!r.trace.close(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        if (status == 0) status = 1;
    }
    tellPage(status);
}

void frame() {
    PageRun& r = *gRun;
    eng::Director& director = eng::Director::get();
    if (r.scripted) {
        if (r.waiting) {
            if (stillWanted(r)) return;
            r.waiting = false;
            if (r.owedFrame) {
                r.owedFrame = false;
                r.io.frame();
            }
        }
        const double start = r.platform->nowSeconds();
        do {
            if (!r.run->next()) {
                if (director.frameChanged()) r.platform->renderFrame();
                finishScript(r);
                return;
            }
        } while (!r.waiting && r.platform->nowSeconds() - start < kScriptSliceSeconds);
    } else {
        r.platform->pumpEvents(r.events);
        const double now = r.platform->nowSeconds();
        director.step(float(now - r.last));  // the director clamps long pauses
        r.last = now;
    }
    if (director.frameChanged()) {
        r.platform->renderFrame();
        if (!r.firstDrawn) {
            r.firstDrawn = true;
            EM_ASM({ performance.mark('lovrelle-first-frame'); });  // for bench/web
        }
    }
}

int start(int argc, char** argv) {
    auto* r = new PageRun();
    gRun = r;
    std::string error;
    if (!app::parseOptions(argc, argv, r->opts, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return kExitUsage;
    }
    eng::setLogEchoLevel(r->opts.verbose ? eng::LogLevel::Debug : eng::LogLevel::Info);
    r->scripted = !r->opts.script.empty() || r->opts.demo;
    if (!r->opts.demo && r->scripted && !app::loadScript(r->opts.script, r->script, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return kExitUsage;
    }
    std::error_code ec;
    fs::create_directories(kWritable, ec);
    fs::create_directories(kShots, ec);
    if (!r->opts.trace.empty() && !r->trace.open(r->opts.trace, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return kExitUsage;
    }

    eng::log("content: %s", kContent);
    eng::Files::get().setSearchPaths({kContent});
    eng::Files::get().setWritablePath(kWritable);
    r->trace.start();
    host::install(makePageHost(r->opts.lang));
    // Played by hand, settings and pictures are kept across visits; a
    // scripted run starts from a fresh install and keeps nothing, as on
    // the desktop.
    if (!r->scripted) web::keepWrittenFilesInPageStore();
    eng::seedRandom(r->opts.seed ? *r->opts.seed : r->scripted ? 1u : uint32_t(emscripten_get_now()));

    lovrelle_native_entry();
    eng::Application* game = eng::Application::instance();
    if (!game) {
        std::fprintf(stderr, "lovrelle: the game did not create its application\n");
        return 1;
    }
    eng::PlatformConfig cfg;
    cfg.title = "Lovrelle";
    game->glContextAttributes(cfg);
    r->platform = eng::Platform::create(cfg);
    if (!r->platform) {
        EM_ASM({
            if (Module.lovrelleNoWebGL) Module.lovrelleNoWebGL();
        });
        return 1;
    }
    bool launched = false;
    {
        eng::SettingsFlushBatch oneWrite;  // the launch's settings, written once
        launched = game->didFinishLaunching();
    }
    if (!launched) {
        std::fprintf(stderr, "lovrelle: the game did not launch\n");
        return 1;
    }

    eng::Director& director = eng::Director::get();
    // The demo's taps are placed for the canvas's shape.
    if (r->opts.demo && !app::parseScript("demo", app::demoTour(director.frameSize()), r->script, error)) {
        std::fprintf(stderr, "lovrelle: the built-in demo is broken: %s\n", error.c_str());
        return 1;
    }
    director.setKeepUnchangedFrames(true);
    eng::TextureCache::get().setKeepPixels(true);
    eng::TextureCache::get().setWaitForDecodes(r->scripted);
    r->events.onResize = [&director](int, int) { director.invalidateFrame(); };
    // The phone's lifecycle as the page sees it; a scripted run takes its
    // background / foreground and back from the script only.
    if (!r->scripted)
        web::setPageLifecycle({[game] { game->didEnterBackground(); },
                               [game] { game->willEnterForeground(); },
                               [&director] {
                                   director.queueKeyDown(eng::KeyCode::Back);
                                   director.queueKeyUp(eng::KeyCode::Back);
                               }});
    if (r->scripted) {
        r->driven = EM_ASM_INT({ return Module.lovrelleDriven ? 1 : 0; }) != 0;
        r->io.frame = [r, &director] {
            if (r->waiting) {
                r->owedFrame = true;  // played once the touch came
                return;
            }
            r->platform->pumpEvents(r->events);
            director.step(float(kFixedStep));
        };
        r->io.screenshot = [r](const std::string& path) {
            const std::string file = r->opts.demo ? std::string(kShots) + "/" + path : path;
            if (!r->platform->screenshot(file)) return false;
            if (r->driven) {
                r->platform->renderFrame();  // the page shows it when this animation frame ends
                want(*r, "shot", eng::Vec2(), path);
            }
            return true;
        };
        if (r->driven) {
            r->io.touch = [r](app::TouchKind kind, eng::Vec2 view) {
                want(*r,
                     kind == app::TouchKind::Down   ? "down"
                     : kind == app::TouchKind::Move ? "move"
                                                    : "up",
                     view, "");
            };
        }
        r->run = std::make_unique<app::ScriptRun>(r->script, r->io);
    }
    r->last = r->platform->nowSeconds();
    // The browser's animation frames from here on; main returns to the page.
    emscripten_set_main_loop(frame, 0, false);
    return 0;
}

}  // namespace

// The game's own clock (seconds stepped while not paused), for the page's
// tests and anyone debugging the page: it stands still while the game waits.
extern "C" EMSCRIPTEN_KEEPALIVE double lovrelle_game_seconds() { return eng::Director::get().time(); }

int main(int argc, char** argv) {
    const int status = start(argc, argv);
    if (status != 0) tellPage(status);
    return status;
}
