// One frame step of a busy scene: 2,000 sprites, each running a
// repeat-forever sequence of moves and fades, drawn through the null renderer
// (and, for comparison, stepped without drawing).
#include <benchmark/benchmark.h>

#include "engine/actions.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/null_renderer.h"
#include "engine/sprite.h"

namespace {

using namespace eng;

constexpr int kNodes = 2000;

Ptr<Scene> buildScene() {
    Ptr<Texture> tex = Texture::fromPixels(8, 8, std::vector<uint8_t>(8 * 8 * 4, 255), "bench.png");
    Ptr<Scene> scene = Scene::create();
    // A few layers deep, as scenes are: layer -> groups -> sprites.
    Ptr<Layer> layer = Layer::create();
    scene->addChild(layer);
    Node* group = nullptr;
    for (int i = 0; i < kNodes; ++i) {
        // True at i = 0, so group is set before its first use; 2,000 sprites make 40 groups. The
        // raw pointer outlives g because the layer holds the node.
        if (i % 50 == 0) {
            Ptr<Node> g = Node::create();
            layer->addChild(g, i % 3);
            group = g.get();
        }
        Ptr<Sprite> s = Sprite::createWithTexture(tex);
        // A grid of 64 columns that stays inside 1024 x 768: sprite 1999 falls in column 15, row
        // 31, at (240, 744).
        s->setPosition(float(i % 64) * 16, float(i / 64) * 24);
        s->setRotation(float(i % 7));
        group->addChild(s, i % 5);
        // Ten durations from 0.5 to 0.95 s, so the four-step loops last 2 to 3.8 s and drift out
        // of step. The two moves cancel out, so no sprite wanders off over a long run.
        const float d = 0.5f + float(i % 10) * 0.05f;
        s->runAction(RepeatForever::create(Sequence::create({
            MoveBy::create(d, Vec2(20, 10)),
            FadeTo::create(d, 80),
            MoveBy::create(d, Vec2(-20, -10)),
            FadeTo::create(d, 255),
        })));
    }
    return scene;
}

// The library may call this several times per benchmark, so each call builds its own scene and
// leaves the director reset.
void frameStep(benchmark::State& state, bool draw) {
    setLogEcho(false);
    Director& d = Director::get();
    d.reset();
    d.setFrameSize({1024, 768});
    d.setDesignSize({1024, 768});
    NullRenderer renderer;
    d.setRenderer(draw ? &renderer : nullptr);
    d.runWithScene(buildScene());
    for (int i = 0; i < 10; ++i) d.step(1.0f / 60);  // warm up
    for (auto _ : state) {
        renderer.beginFrame();
        d.step(1.0f / 60);
    }
    state.counters["draws"] = renderer.drawCalls();
    state.counters["actions"] = double(d.actions().totalCount());
    // The renderer is a local, so the director must let go of it before this returns.
    d.setRenderer(nullptr);
    d.reset();
}

void BM_FrameStep2000(benchmark::State& state) { frameStep(state, true); }
void BM_FrameStep2000NoDraw(benchmark::State& state) { frameStep(state, false); }

BENCHMARK(BM_FrameStep2000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_FrameStep2000NoDraw)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
