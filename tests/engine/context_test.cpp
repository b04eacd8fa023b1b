// The engine's context: a renewed one keeps nothing of the one before.
#include "engine/context.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/actions.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/null_renderer.h"
#include "engine/settings.h"
#include "engine/texture.h"
#include "engine/trace.h"
#include "engine/workers.h"

namespace {

using namespace eng;

// Log lines seen by the sink of the context that is current now.
int linesContaining(const std::string& part, const std::function<void()>& what) {
    int n = 0;
    const int sink = addLogSink([&](const std::string& l) { n += l.find(part) != std::string::npos; });
    what();
    removeLogSink(sink);
    return n;
}

// Lays out a label in a font no folder has, which the fonts resolve (and
// log) once per name.
void labelInMissingFont() { Label::create("Hello", "NoSuchFontAnywhere.ttf", 20)->textSize(); }

// What one part keeps: `leave` leaves something in it, `gone` tells that a
// renewed context does not have it.
struct Leftover {
    const char* part;
    std::function<void()> leave;
    std::function<bool()> gone;
};

TEST(Context, ARenewedContextKeepsNothingThePreviousOneWasLeft) {
    Context::renew();
    setLogEcho(false);
    int logged = 0, traced = 0;
    Ptr<Scene> scene;
    NullRenderer* leftRenderer = nullptr;
    const std::vector<Leftover> leftovers = {
        {"log", [&] { addLogSink([&](const std::string&) { ++logged; }); },
         [&] {
             logged = 0;
             log("after the renewal");
             return logged == 0;
         }},
        {"trace", [&] { addTraceListener([&](const TraceEvent&) { ++traced; }); },
         [&] {
             traced = 0;
             traceEmit("after");
             return traced == 0;
         }},
        {"workers", [] { workers::setRunInline(!workers::runInline()); },
         [] {
             const char* v = std::getenv("LOVRELLE_INLINE_WORKERS");
             return workers::runInline() == (v && *v && std::string(v) != "0");
         }},
        {"textures", [] { ASSERT_NE(TextureCache::get().load("Blue_heart.png"), nullptr); },
         [] { return TextureCache::get().count() == 0; }},
        {"files", [] { Files::get().setSearchPaths({"/nowhere"}); },
         [] { return Files::get().searchPaths() == std::vector<std::string>{ENGINE_DEFAULT_CONTENT_DIR}; }},
        {"settings", [] { settings().setInt("left", 7); }, [] { return settings().getInt("left", 0) == 0; }},
        {"renderers",
         [&] {
             leftRenderer = new NullRenderer();
             leftRenderer->makeCurrent();
         },
         [] { return Renderer::current() == nullptr; }},
        {"fonts", [] { EXPECT_EQ(linesContaining("NoSuchFontAnywhere", labelInMissingFont), 1); },
         [] { return linesContaining("NoSuchFontAnywhere", labelInMissingFont) == 1; }},
        {"audio", [] { Audio::get().setMusicVolume(0.25f); }, [] { return Audio::get().musicVolume() == 1; }},
        {"director",
         [&] {
             scene = Scene::create();
             scene->runAction(Delay::create(10));
             Director::get().runWithScene(scene);
             Director::get().step(0.1f);
         },
         [&] {
             return !scene->isRunning() && !Director::get().runningScene() && Director::get().time() == 0;
         }},
    };
    for (const Leftover& l : leftovers) l.leave();
    Context::renew();
    setLogEcho(false);
    for (const Leftover& l : leftovers)
        EXPECT_TRUE(l.gone()) << l.part << " kept what the previous context left";
    delete leftRenderer;  // goes after the context it was current in
    Context::renew();
}

}  // namespace
