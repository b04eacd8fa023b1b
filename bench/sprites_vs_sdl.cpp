// Our sprite drawing beside SDL_Renderer's, in the same run, on the same
// window and GL driver (SDL_Renderer keeps a GL context of its own on the
// window; the two are made current in turn). Both draw the same moving,
// rotated 32 x 32 sprites of one texture, and every frame ends with
// glFinish, so the software rasteriser's work is in the figures.
//
//     bench_sprites_vs_sdl [FRAMES] [linear|nearest]
//
// Prints, for 2,000, 10,000 and 30,000 sprites, the median frame of each in
// wall time and in process CPU time (all threads: steadier than wall time
// on a machine others are building on) and SDL's figure over ours.
#include <GLES2/gl2.h>
#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/gl_renderer.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/sprite.h"

using namespace eng;

namespace {

constexpr int kSide = 32;
constexpr int kW = 1024, kH = 768;

std::vector<uint8_t> spritePixels() {
    std::vector<uint8_t> px(kSide * kSide * 4, 255);
    for (size_t i = 3; i < px.size(); i += 4) px[i] = uint8_t(i % 255);
    return px;
}

// Positions, angles and velocities both sides move the same way.
struct Motion {
    std::vector<Vec2> pos, vel;
    std::vector<float> angle;
    explicit Motion(int n) {
        for (int i = 0; i < n; ++i) {
            pos.push_back(Vec2(float((i * 37) % kW), float((i * 91) % kH)));
            vel.push_back(Vec2(float(i % 7) - 3, float(i % 5) - 2));
            angle.push_back(float(i % 360));
        }
    }
    void advance() {
        for (size_t i = 0; i < pos.size(); ++i) {
            Vec2 p = pos[i] + vel[i];
            if (p.x < 0 || p.x > kW) vel[i].x = -vel[i].x;
            if (p.y < 0 || p.y > kH) vel[i].y = -vel[i].y;
            pos[i] = p;
        }
    }
};

class Ours {
public:
    Ours(int n, SDL_Window* w, SDL_GLContext ctx, bool linear) : motion_(n), window_(w), ctx_(ctx) {
        tex_ = Texture::fromPixels(kSide, kSide, spritePixels(), "bench");
        tex_->setFilter(linear ? TextureFilter::Linear : TextureFilter::Nearest);
        for (int i = 0; i < n; ++i) {
            Ptr<Sprite> s = Sprite::createWithTexture(tex_);
            s->setRotation(motion_.angle[size_t(i)]);
            root_->addChild(s);
            sprites_.push_back(s.get());
        }
    }
    void frame() {
        SDL_GL_MakeCurrent(window_, ctx_);
        motion_.advance();
        for (size_t i = 0; i < sprites_.size(); ++i) sprites_[i]->setPosition(motion_.pos[i]);
        GlRenderer& r = *GlRenderer::current();
        r.beginFrame(kW, kH);
        root_->visit(r, Affine::identity(), 255);
        r.endFrame();
        glFinish();
    }

private:
    Motion motion_;
    SDL_Window* window_;
    SDL_GLContext ctx_;
    Ptr<Node> root_ = Node::create();
    Ptr<Texture> tex_;
    std::vector<Sprite*> sprites_;
};

class Sdl {
public:
    Sdl(int n, SDL_Renderer* r) : motion_(n), r_(r) {
        tex_ = SDL_CreateTexture(r, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, kSide, kSide);
        const std::vector<uint8_t> px = spritePixels();
        SDL_UpdateTexture(tex_, nullptr, px.data(), kSide * 4);
        SDL_SetTextureBlendMode(tex_, SDL_BLENDMODE_BLEND);
    }
    ~Sdl() { SDL_DestroyTexture(tex_); }
    void frame() {
        motion_.advance();
        SDL_SetRenderDrawColor(r_, 0, 0, 0, 255);
        SDL_RenderClear(r_);
        for (size_t i = 0; i < motion_.pos.size(); ++i) {
            // Our y runs up, SDL's down: same picture either way for the timing.
            const SDL_FRect dst{motion_.pos[i].x - kSide / 2.0f, float(kH) - motion_.pos[i].y - kSide / 2.0f,
                                float(kSide), float(kSide)};
            SDL_RenderCopyExF(r_, tex_, nullptr, &dst, double(motion_.angle[i]), nullptr, SDL_FLIP_NONE);
        }
        SDL_RenderFlush(r_);
        glFinish();  // SDL made its own context current
    }

private:
    Motion motion_;
    SDL_Renderer* r_;
    SDL_Texture* tex_ = nullptr;
};

double nowMs(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

double median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + ptrdiff_t(v.size() / 2), v.end());
    return v[v.size() / 2];
}

struct Times {
    std::vector<double> wall, cpu;
};

void timeFrame(const std::function<void()>& frame, Times& t) {
    const double w0 = nowMs(CLOCK_MONOTONIC), c0 = nowMs(CLOCK_PROCESS_CPUTIME_ID);
    frame();
    t.cpu.push_back(nowMs(CLOCK_PROCESS_CPUTIME_ID) - c0);
    t.wall.push_back(nowMs(CLOCK_MONOTONIC) - w0);
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(5, std::atoi(argv[1])) : 60;
    // Both sample the same way: linear (our default) or nearest (SDL's).
    const bool linear = !(argc > 2 && std::string(argv[2]) == "nearest");
    setLogEcho(false);
    PlatformConfig cfg;
    cfg.headless = true;
    cfg.audio = false;
    cfg.vsync = false;
    std::unique_ptr<Platform> platform = Platform::create(cfg);
    if (!platform) {
        std::fprintf(stderr, "no offscreen GL context\n");
        return 1;
    }
    Director::get().setDesignSize(Size(kW, kH));
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    SDL_GLContext ours = SDL_GL_GetCurrentContext();
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, linear ? "linear" : "nearest");
    SDL_Renderer* sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!sdl) {
        std::fprintf(stderr, "no SDL_Renderer: %s\n", SDL_GetError());
        return 1;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(sdl, &info);
    std::printf("SDL_Renderer driver: %s; %d frames each, alternating in blocks of 5; both sample %s\n",
                info.name, frames, linear ? "linearly" : "nearest");
    std::printf("%8s | %10s %10s %6s | %10s %10s %6s\n", "sprites", "ours wall", "SDL wall", "ratio",
                "ours cpu", "SDL cpu", "ratio");
    for (int n : {2000, 10000, 30000}) {
        Ours a(n, window, ours, linear);
        Sdl b(n, sdl);
        a.frame();  // uploads, warms caches
        b.frame();
        Times ta, tb;
        for (int done = 0; done < frames; done += 5) {
            for (int i = 0; i < 5; ++i) timeFrame([&] { a.frame(); }, ta);
            for (int i = 0; i < 5; ++i) timeFrame([&] { b.frame(); }, tb);
        }
        const double aw = median(ta.wall), bw = median(tb.wall), ac = median(ta.cpu), bc = median(tb.cpu);
        std::printf("%8d | %8.2fms %8.2fms %5.2fx | %8.2fms %8.2fms %5.2fx\n", n, aw, bw, bw / aw, ac, bc,
                    bc / ac);
    }
    SDL_GL_MakeCurrent(window, ours);
    SDL_DestroyRenderer(sdl);
    SDL_GL_MakeCurrent(window, ours);
    Director::get().reset();
    return 0;
}
