// Jack's drawing: the cost of one move of the finger that stamps the eraser
// n times into the drawing surface (n = the tip's travel in window units
// since the last stamp), on the headless offscreen GL context. The real
// workshop is built and driven to the drawing step as the game tests do; a
// move is the scene's own move handler, timed up to glFinish so that the
// rasteriser's work counts too.
//
// Goal: a 640-stamp move (the first move of a stroke from the tip (0, 0) to
// the sheet's centre) under 8 ms median; an ordinary move under 1 ms.
#include <benchmark/benchmark.h>
#include <GLES2/gl2.h>

#include "base/globals.h"
#include "engine/director.h"
#include "engine/log.h"
#include "story/Phase2.h"
#include "story/Phase2_Jack.h"
#include "story/Phase2_Jack_Drawing.h"
#include "support/harness.cpp"  // the game launched headless, as in the tests
#include "support/scene_test.h"
#include "toolkit/PopUpClass.h"

namespace {

// Tips on the sheet's lower edge, under every progress marker, so that the
// drawing never completes while it is timed.
constexpr eng::Vec2 kTipA = {100, 50};

struct Drawing {
    GameHarness h{options()};
    Phase2* scene = nullptr;

    static GameHarness::Options options() {
        GameHarness::Options o;
        o.gl = true;
        return o;
    }
    void waitFor(bool (*ready)(Phase2*)) {
        for (int i = 0; i < 600 && !ready(scene); ++i) h.frames(1);
    }
    void pressNext() { h.tap(scene_test::screenCentre(scene->nextItem())); }
    JackWorkshop& jack() const { return static_cast<JackWorkshop&>(*scene->workshop()); }
    // Launch, Jack's workshop, his two lines closed, three portraits, Next,
    // the pencil taken.
    bool start() {
        eng::setLogEcho(false);
        h.launch();
        if (!h.hasGl()) return false;
        Which_Char = 3;
        eng::Director::get().replaceScene(Phase2::createScene());
        h.frames(1);
        scene = h.layerAs<Phase2>();
        for (int line = 0; line < 2; ++line) {
            waitFor([](Phase2*) { return Is_Popup_Open; });
            h.step(0.3);
            pressNext();
            h.step(0.6);
        }
        for (int i = 0; i < 3; ++i) {
            h.tap(scene_test::screenCentre(jack().nextArrow()));
            h.step(0.25);
        }
        pressNext();
        h.step(0.3);
        const eng::Vec2 p = scene_test::screenCentre(jack().drawing().pencil());
        h.down(p.x, p.y);
        return jack().drawing().isDrawing();
    }
    void moveTipTo(eng::Vec2 tip) {
        scene->touchPoint = tip + eng::Vec2(0, 230 - 100);
        scene->onTouchMoved(nullptr);
    }
};

void MoveWithStamps(benchmark::State& state) {
    Drawing d;
    if (!d.start()) {
        state.SkipWithError("no offscreen GL context, or the pencil could not be taken");
        return;
    }
    const float n = float(state.range(0));
    const eng::Vec2 tipB = kTipA + eng::Vec2(n + 0.5f, 0);
    d.moveTipTo(kTipA);
    glFinish();
    bool toB = true;
    for (auto _ : state) {
        d.moveTipTo(toB ? tipB : kTipA);  // n stamps either way
        glFinish();
        toB = !toB;
    }
    state.counters["stamps"] = n;
    state.counters["markers"] = d.jack().drawing().floorCounter();
}

}  // namespace

BENCHMARK(MoveWithStamps)
    ->Arg(1)
    ->Arg(50)
    ->Arg(640)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_MAIN();
