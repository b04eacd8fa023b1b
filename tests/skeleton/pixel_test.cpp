// A drawn skeleton on the offscreen GL context.

#include "engine/render_texture.h"
#include "media/media_support.h"
#include "skeleton_support.h"

using media_test::Image;

namespace {

class SkeletonPixels : public skel_test::SkeletonTest {
protected:
    Image draw(skel::SkeletonNode* n) {
        eng::Ptr<eng::RenderTexture> rt = eng::RenderTexture::create(96, 96);
        EXPECT_TRUE(rt);
        if (!rt) return {};
        rt->beginWithClear({0, 0, 0, 1});
        rt->visitInto(n);
        rt->end();
        return Image{96, 96, rt->readPixels()};
    }
};

void expectColor(const Image& img, int x, int y, eng::Color4B want, const char* what) {
    eng::Color4B got = img.at(x, y);
    EXPECT_NEAR(got.r, want.r, 3) << what;
    EXPECT_NEAR(got.g, want.g, 3) << what;
    EXPECT_NEAR(got.b, want.b, 3) << what;
}

TEST_F(SkeletonPixels, RestPoseHiddenSlotAndAdditiveBlend) {
    REQUIRE_GL();
    auto node = hero();
    ASSERT_TRUE(node);
    node->setPosition(48, 20);  // root at (48, 20); the hip 20 above it
    Image img = draw(node.get());
    ASSERT_EQ(img.px.size(), 96u * 96u * 4u);
    expectColor(img, 48, 40, {255, 0, 0, 255}, "body");
    expectColor(img, 48, 68, {0, 255, 0, 255}, "head");
    // The arm's region is stored turned in the page; drawn upright its top
    // half is white and its bottom half blue.
    expectColor(img, 68, 44, {255, 255, 255, 255}, "arm top");
    expectColor(img, 68, 36, {0, 0, 255, 255}, "arm bottom");
    expectColor(img, 24, 36, {255, 255, 0, 255}, "cape");
    expectColor(img, 5, 90, {0, 0, 0, 255}, "background");

    node->setSlotColor("head", {1, 1, 1, 0});
    img = draw(node.get());
    expectColor(img, 48, 68, {0, 0, 0, 255}, "hidden head");
    expectColor(img, 48, 40, {255, 0, 0, 255}, "body stays");

    // Glow at 0.5: an additive grey square over the body, the head at half alpha.
    node->setSlotColor("head", {1, 1, 1, 1});
    node->setAnimation(0, "Glow", false);
    node->update(0.5f);
    img = draw(node.get());
    expectColor(img, 48, 40, {255, 128, 128, 255}, "glow over body");
    expectColor(img, 48, 68, {0, 128, 0, 255}, "half-faded head");
    expectColor(img, 48, 30, {255, 0, 0, 255}, "body below the glow");
}

TEST_F(SkeletonPixels, TwoColourTintTurnsTheTexturesBlackIntoTheDarkColour) {
    REQUIRE_GL();
    // A red region: its red channel is lit by the light colour, its empty
    // green and blue take the dark colour.
    auto node = skel::SkeletonNode::createFromFiles("tint.json", "hero.atlas", 1);
    ASSERT_TRUE(node);
    node->setPosition(48, 48);
    Image img = draw(node.get());
    expectColor(img, 28, 48, {255, 0, 0, 255}, "plain slot");
    expectColor(img, 68, 48, {128, 0, 255, 255}, "light 0.5 red over dark blue");

    node->setAnimation(0, "Glow", false);
    struct Case {
        float t;
        eng::Color4B want;
    };
    for (Case c : {Case{0.5f, {255, 128, 128, 255}}, Case{0.5f, {255, 255, 0, 255}}}) {
        node->update(c.t);
        img = draw(node.get());
        expectColor(img, 68, 48, c.want, "dark colour keys");
        expectColor(img, 28, 48, {255, 0, 0, 255}, "plain slot stays");
    }
}

TEST_F(SkeletonPixels, ClippingCutsTheSlotsUpToItsEndSlot) {
    REQUIRE_GL();
    auto node = skel::SkeletonNode::createFromFiles("clip.json", "hero.atlas", 1);
    ASSERT_TRUE(node);
    node->setPosition(48, 48);
    struct Probe {
        int x, y;
        eng::Color4B want;
        const char* what;
    };
    const eng::Color4B red{255, 0, 0, 255}, black{0, 0, 0, 255}, grey{128, 128, 128, 255};
    // An L-shaped clip: the coin's top-right quarter is cut away, the shine
    // bar stops at the coin's edge, the slot after the end is whole.
    const Probe clipped[] = {
        {40, 56, red, "coin, top left"},
        {56, 56, black, "coin, cut corner"},
        {40, 46, red, "coin, bottom left"},
        {58, 40, grey, "shine inside"},
        {70, 40, black, "shine outside"},
        {26, 40, black, "shine outside, left"},
        {78, 68, {0, 255, 0, 255}, "after the end slot"},
    };
    Image img = draw(node.get());
    for (const Probe& p : clipped) expectColor(img, p.x, p.y, p.want, p.what);

    // The clip keyed off: everything whole.
    node->setAnimation(0, "Open", false);
    node->update(0);
    img = draw(node.get());
    expectColor(img, 56, 56, red, "coin corner back");
    expectColor(img, 70, 40, grey, "shine whole");
}

}  // namespace

namespace {

TEST_F(SkeletonPixels, PremultipliedPagesBlendAsPremultiplied) {
    REQUIRE_GL();
    // pma.png is red at half alpha, stored premultiplied (128, 0, 0, 128):
    // drawn over black it shows 128 red, not a darkened 64. Each slot of
    // pma.json alone over black: plain at x 28, additive at 48, tinted at 68.
    struct Case {
        const char* atlas;
        bool nodeSays;
    };
    const eng::Color4B red{128, 0, 0, 255}, violet{128, 0, 128, 255};
    for (Case c : {Case{"pma.atlas", false}, Case{"straight.atlas", true}}) {
        SCOPED_TRACE(c.atlas);
        auto node = skel::SkeletonNode::createFromFiles("pma.json", c.atlas, 1);
        ASSERT_TRUE(node);
        node->setPremultipliedAlpha(c.nodeSays);
        node->setPosition(48, 48);
        Image img = draw(node.get());
        expectColor(img, 28, 48, red, "plain");
        expectColor(img, 48, 48, red, "additive");
        // Two-colour tint: the texel's red lit white, its missing part blue,
        // at half alpha.
        expectColor(img, 68, 48, violet, "tinted");
    }
    // Read as straight, the same page draws darker: what the flag mends.
    auto node = skel::SkeletonNode::createFromFiles("pma.json", "straight.atlas", 1);
    ASSERT_TRUE(node);
    node->setPosition(48, 48);
    Image img = draw(node.get());
    expectColor(img, 28, 48, {64, 0, 0, 255}, "straight");
    expectColor(img, 48, 48, {64, 0, 0, 255}, "straight additive");
}

}  // namespace
