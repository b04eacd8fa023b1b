// Frames drawn only inside their damage: over a sequence of frames, a screen
// that keeps its last frame and is redrawn where something changed shows
// exactly the pixels of a whole redraw, frame after frame.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/node.h"
#include "engine/render_texture.h"
#include "engine/sprite.h"
#include "media_support.h"

using namespace eng;

namespace {

constexpr int kW = 1024, kH = 768;

// A picture whose every pixel differs from its neighbours, so that a draw
// a pixel off, or sampled elsewhere, shows.
Ptr<Texture> pattern(int w, int h, uint8_t alpha) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
            p[0] = uint8_t(x * 7 + y * 3);
            p[1] = uint8_t(x * 2 + y * 11);
            p[2] = uint8_t(x ^ y);
            p[3] = alpha;
        }
    return Texture::fromPixels(w, h, std::move(px));
}

// Two-colour tinted triangles, as a skeleton's slots draw them.
class TintedFan : public Node {
public:
    static Ptr<TintedFan> create(Ptr<Texture> tex) {
        Ptr<TintedFan> n(new TintedFan());
        n->tex_ = std::move(tex);
        return n;
    }
    void draw(Renderer& r, const Affine& world, int opacity) override {
        const float pts[4][4] = {{-40, -30, 0, 1}, {40, -30, 1, 1}, {-40, 30, 0, 0}, {50, 40, 1, 0}};
        TintVertex v[4];
        for (int i = 0; i < 4; ++i) {
            const Vec2 p = world.apply(Vec2(pts[i][0], pts[i][1]));
            v[i] = {p.x, p.y, pts[i][2], pts[i][3], 255, 200, 120, uint8_t(opacity), 40, 0, 90, 0};
        }
        const uint16_t idx[6] = {0, 1, 2, 2, 1, 3};
        r.drawTintedTriangles(tex_.get(), v, 4, idx, 6, BlendFunc::alpha());
    }

private:
    Ptr<Texture> tex_;
};

class DamagedFrames : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(media_test::platform(), nullptr) << "no offscreen GL context";
        Director& d = Director::get();
        d.reset();
        d.setFrameSize({kW, kH});
        d.setDesignSize({kW, kH});
        d.setRenderer(&media_test::gl());
        d.setKeepUnchangedFrames(true);
        media_test::gl().setViewportSize(kW, kH);
    }
    void TearDown() override {
        Director& d = Director::get();
        d.setKeepUnchangedFrames(false);
        d.reset();
        d.setFrameSize({kW, kH});
        media_test::gl().setViewportSize(kW, kH);
        media_test::gl().setBackBufferAge(0);
    }

    // Plays frames 0..n-1 of a fresh scene (`build` makes it, `frame(k)`
    // sets frame k) and reads the screen after each. With `keep`, the back
    // buffer is taken to hold the last frame (age 1), as a platform that
    // keeps it says; without, every frame is drawn whole.
    std::vector<std::vector<uint8_t>> play(const std::function<void(Scene*)>& build,
                                           const std::function<void(int)>& frame, int n, bool keep) {
        Director& d = Director::get();
        d.reset();
        d.setFrameSize({kW, kH});
        media_test::gl().setViewportSize(kW, kH);
        Ptr<Scene> scene = Scene::create();
        build(scene.get());
        d.runWithScene(scene);
        GlRenderer& gl = media_test::gl();
        gl.setBackBufferAge(0);
        std::vector<std::vector<uint8_t>> shots;
        for (int k = 0; k < n; ++k) {
            frame(k);
            d.step(1.0f / 60);
            gl.endFrame();
            shots.push_back(gl.readPixels(0, 0, kW, kH, false));
            gl.setBackBufferAge(keep ? 1 : 0);
        }
        return shots;
    }

    // The same frames drawn within their damage and whole give the same
    // pixels; most of them must really have been drawn within their damage.
    void expectSameAsWhole(const std::function<void(Scene*)>& build, const std::function<void(int)>& frame,
                           int n) {
        GlRenderer& gl = media_test::gl();
        const unsigned long damagedBefore = gl.framesDamaged();
        const auto damaged = play(build, frame, n, true);
        EXPECT_GE(gl.framesDamaged() - damagedBefore, unsigned(n / 2)) << "frames drawn only where damaged";
        const auto whole = play(build, frame, n, false);
        for (int k = 0; k < n; ++k) {
            if (damaged[size_t(k)] == whole[size_t(k)]) continue;
            size_t i = 0;
            while (damaged[size_t(k)][i] == whole[size_t(k)][i]) ++i;
            ADD_FAILURE() << "frame " << k << " differs first at pixel (" << (i / 4) % kW << ", "
                          << (i / 4) / kW << ")";
        }
    }
};

}  // namespace

// Sprites moving by fractions of a pixel, turning, fading, appearing and
// going, over and under each other, half transparent, added, tinted in two
// colours, over an opaque background.
TEST_F(DamagedFrames, MovingAppearingAndBlendedDrawsMatchAWholeRedraw) {
    Ptr<Texture> solidBack = pattern(256, 192, 255), half = pattern(64, 48, 128), full = pattern(40, 40, 255);
    Sprite *glider = nullptr, *spinner = nullptr, *blinker = nullptr, *adder = nullptr;
    TintedFan* fan = nullptr;
    auto build = [&](Scene* s) {
        Ptr<Sprite> back = Sprite::createWithTexture(solidBack);
        back->setPosition(kW / 2.0f, kH / 2.0f);
        back->setScale(4);
        s->addChild(back);
        auto add = [&](Ptr<Texture> t, Vec2 at, int z) {
            Ptr<Sprite> sp = Sprite::createWithTexture(std::move(t));
            sp->setPosition(at);
            s->addChild(sp, z);
            return sp.get();
        };
        add(full, {300, 300}, 1);  // still, between the moving ones
        glider = add(half, {100, 300}, 0);
        spinner = add(full, {700, 500}, 2);
        blinker = add(half, {320, 310}, 3);
        adder = add(half, {600, 200}, 4);
        adder->setBlendFunc(BlendFunc::additive());
        Ptr<TintedFan> f = TintedFan::create(half);
        f->setPosition(200, 600);
        s->addChild(f, 5);
        fan = f.get();
    };
    auto frame = [&](int k) {
        glider->setPosition(100 + 13.37f * float(k), 300 + 2.5f * std::sin(float(k)));
        spinner->setRotation(7.3f * float(k));
        spinner->setScale(1 + 0.05f * float(k % 5));
        blinker->setVisible(k % 3 != 0);
        blinker->setLocalZOrder(k % 4 < 2 ? 3 : -1);  // above the glider, then under it
        adder->setOpacity(255 - 9 * k);
        fan->setPosition(200 + 3.3f * float(k), 600 - 1.7f * float(k));
        if (k == 12) fan->setVisible(false);
        if (k == 16) fan->setVisible(true);
    };
    expectSameAsWhole(build, frame, 24);
}

// A render texture on screen written between frames (what it shows changes
// with no draw of the screen changing), and a window that changes size.
TEST_F(DamagedFrames, OffScreenWritesAndResizesMatchAWholeRedraw) {
    Ptr<RenderTexture> rt;
    Sprite* mover = nullptr;
    Ptr<Sprite> stamp = Sprite::createWithTexture(pattern(20, 20, 200));
    auto build = [&](Scene* s) {
        Ptr<Sprite> back = Sprite::createWithTexture(pattern(256, 192, 255));
        back->setPosition(kW / 2.0f, kH / 2.0f);
        back->setScale(4);
        s->addChild(back);
        rt = RenderTexture::create(128, 128);
        ASSERT_TRUE(rt);
        rt->setPosition(500, 400);
        rt->clear({0, 0, 0, 0});
        s->addChild(rt, 1);
        Ptr<Sprite> m = Sprite::createWithTexture(pattern(32, 32, 160));
        s->addChild(m, 2);
        mover = m.get();
    };
    auto frame = [&](int k) {
        mover->setPosition(100 + 21.5f * float(k), 200);
        if (k % 4 == 2) {
            stamp->setPosition(float(10 * k % 128), 64);
            rt->begin();
            rt->visitInto(stamp.get());
            rt->end();
        }
        if (k == 9) {
            Director::get().setFrameSize({800, 600});
            media_test::gl().setViewportSize(800, 600);
        }
        if (k == 13) {
            Director::get().setFrameSize({kW, kH});
            media_test::gl().setViewportSize(kW, kH);
        }
    };
    expectSameAsWhole(build, frame, 18);
}

// A long thin picture turned across the screen, turning a little more each
// frame: its triangles reach a band of cells along the diagonal, not the box
// around them, and the band still holds every pixel that changed.
TEST_F(DamagedFrames, ATurnedSliverDamagesTheCellsItCrossesNotItsBox) {
    Sprite* sliver = nullptr;
    auto build = [&](Scene* s) {
        Ptr<Sprite> back = Sprite::createWithTexture(pattern(256, 192, 255));
        back->setPosition(kW / 2.0f, kH / 2.0f);
        back->setScale(4);
        s->addChild(back);
        Ptr<Sprite> sp = Sprite::createWithTexture(pattern(700, 6, 200));
        sp->setPosition(kW / 2.0f, kH / 2.0f);
        s->addChild(sp, 1);
        sliver = sp.get();
    };
    auto frame = [&](int k) { sliver->setRotation(-35.0f - 0.4f * float(k)); };
    expectSameAsWhole(build, frame, 12);
    // The frame after a small turn: the band is a small part of the box
    // (700 * cos 35 by 700 * sin 35 pixels, 400 x 560 or so).
    play(
        build, [&](int k) { frame(k < 2 ? 0 : 2); }, 3, true);
    long drawn = 0;
    for (const GlRenderer::PixelRect& r : media_test::gl().frameRects()) drawn += long(r.w) * long(r.h);
    EXPECT_GT(drawn, 0);
    EXPECT_LT(drawn, 700L * 560 / 3) << "pixels redrawn for the turn";
}
