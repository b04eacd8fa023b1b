// Sprites of one texture moving on screen, drawn through the GL renderer on
// the headless offscreen context. Reports draw calls per frame and the frame
// time; SpritesIn16ms searches the sprite count whose frame takes 16.7 ms.
//
// MovingSprites: "finish" waits for the GL driver each frame, else only our
// side is timed (moving the sprites, visiting the tree, batching, handing the
// batch to GL). SpritesIn16ms measures whole frames (with glFinish) either in
// this thread's CPU time (clock 0) or in wall time (clock 1, which with the
// software rasteriser also holds its worker threads' time).
#include <benchmark/benchmark.h>
#include <GLES2/gl2.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/director.h"
#include "engine/gl_renderer.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/sprite.h"

using namespace eng;

namespace {

Platform* platform() {
    static std::unique_ptr<Platform> p = [] {
        setLogEcho(false);
        PlatformConfig cfg;
        cfg.headless = true;
        cfg.audio = false;
        cfg.vsync = false;
        return Platform::create(cfg);
    }();
    return p.get();
}

struct Field {
    Ptr<Node> root = Node::create();
    std::vector<Sprite*> sprites;
    std::vector<Vec2> velocity;
    Ptr<Texture> tex;

    explicit Field(int n) {
        std::vector<uint8_t> px(32 * 32 * 4, 255);
        for (size_t i = 3; i < px.size(); i += 4) px[i] = uint8_t(i % 255);
        tex = Texture::fromPixels(32, 32, std::move(px), "bench");
        for (int i = 0; i < n; ++i) {
            Ptr<Sprite> s = Sprite::createWithTexture(tex);
            s->setPosition(float((i * 37) % 1024), float((i * 91) % 768));
            s->setRotation(float(i % 360));
            root->addChild(s);
            sprites.push_back(s.get());
            velocity.push_back(Vec2(float(i % 7) - 3, float(i % 5) - 2));
        }
    }

    // One frame: move every sprite, draw them all. Returns the draw calls.
    int frame(GlRenderer& r, bool finish) {
        for (size_t i = 0; i < sprites.size(); ++i) {
            Vec2 p = sprites[i]->position() + velocity[i];
            if (p.x < 0 || p.x > 1024) velocity[i].x = -velocity[i].x;
            if (p.y < 0 || p.y > 768) velocity[i].y = -velocity[i].y;
            sprites[i]->setPosition(p);
        }
        r.beginFrame(1024, 768);
        root->visit(r, Affine::identity(), 255);
        r.endFrame();
        if (finish) glFinish();
        return r.drawCalls();
    }
};

double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

double wallMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double medianFrameMs(Field& f, GlRenderer& r, bool wall, int frames) {
    std::vector<double> ms;
    for (int i = 0; i < frames; ++i) {
        double t0 = wall ? wallMs() : threadCpuMs();
        f.frame(r, true);
        double t1 = wall ? wallMs() : threadCpuMs();
        ms.push_back(t1 - t0);
    }
    std::nth_element(ms.begin(), ms.begin() + ptrdiff_t(ms.size() / 2), ms.end());
    return ms[ms.size() / 2];
}

void MovingSprites(benchmark::State& state) {
    if (!platform()) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    Director::get().setDesignSize(Size(1024, 768));
    GlRenderer& r = *GlRenderer::current();
    const bool finish = state.range(1) != 0;
    Field f(int(state.range(0)));
    f.frame(r, true);  // uploads the texture
    int calls = 0;
    for (auto _ : state) calls = f.frame(r, finish);
    state.counters["draw_calls"] = calls;
    state.counters["sprites"] = double(state.range(0));
}

void SpritesIn16ms(benchmark::State& state) {
    if (!platform()) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    Director::get().setDesignSize(Size(1024, 768));
    GlRenderer& r = *GlRenderer::current();
    const bool wall = state.range(0) != 0;
    int found = 0;
    for (auto _ : state) {
        // Bisect on the sprite count by the median frame time.
        int lo = 0, hi = 1000;
        for (;;) {
            Field f(hi);
            f.frame(r, true);
            if (medianFrameMs(f, r, wall, 15) > 16.7 || hi >= 1 << 20) break;
            lo = hi;
            hi *= 2;
        }
        while (hi - lo > std::max(50, lo / 50)) {
            int mid = (lo + hi) / 2;
            Field f(mid);
            f.frame(r, true);
            if (medianFrameMs(f, r, wall, 15) <= 16.7) lo = mid;
            else hi = mid;
        }
        found = lo;
    }
    state.counters["sprites_at_16.7ms"] = found;
}

}  // namespace

BENCHMARK(MovingSprites)
    ->ArgNames({"sprites", "finish"})
    ->ArgsProduct({{500, 2000, 8000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SpritesIn16ms)->ArgNames({"clock"})->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
