// Render textures on the null renderer: a scene that draws into a texture runs
// without GL. Drawing goes into the right target with the blend function and
// colour mask asked for, the picture keeps its clear colour, reads back and
// saves as PNG; without a renderer, or once it is gone, nothing breaks.
#include <filesystem>
#include <unistd.h>

#include "engine/files.h"
#include "engine/null_renderer.h"
#include "engine/render_texture.h"
#include "engine/sprite.h"
#include "engine/texture.h"
#include "fixture.h"

using namespace eng;
using enginetest::EngineTest;

namespace {

namespace fs = std::filesystem;

// Makes an opaque white sprite: four bytes per pixel, all 255. The sizes are widened to size_t
// before they are multiplied, so the product is not computed in int.
Ptr<Sprite> solidSprite(int w, int h) {
    return Sprite::createWithTexture(
        Texture::fromPixels(w, h, std::vector<uint8_t>(size_t(w) * size_t(h) * 4, 255)));
}

class NullTargetTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // RenderTexture::create needs a current renderer, and returns null when there is none.
        renderer.makeCurrent();
        renderer.setRecording(true);
    }
    NullRenderer renderer;
};

TEST_F(NullTargetTest, DrawsGoIntoTheTargetWithTheBlendAndMaskAsked) {
    Ptr<RenderTexture> rt = RenderTexture::create(100, 80);
    ASSERT_TRUE(rt);
    EXPECT_EQ(rt->pixelWidth(), 100);
    EXPECT_EQ(rt->sprite()->texture(), rt->texture());
    Ptr<Sprite> cover = solidSprite(100, 80);
    Ptr<Sprite> eraser = solidSprite(20, 20);
    eraser->setBlendFunc(BlendFunc{kZero, kOneMinusSrcColor});

    rt->begin();
    // The target's id has to be read while it is open, because drawingInto() is back to 0 after
    // end().
    const unsigned target = renderer.drawingInto();
    EXPECT_NE(target, 0u);
    // No blend or mask is passed here, so the record should show the sprite's own alpha blend and
    // a default mask.
    rt->visitInto(cover.get());
    // Only the last mask channel is on, so this draw may change alpha and leaves red, green and
    // blue alone.
    rt->visitInto(eraser.get(), BlendFunc{kZero, kOneMinusSrcColor}, ColorMask{false, false, false, true});
    // The cover's own blend is alpha, so an additive record can only come from the argument.
    // Passing no mask also shows that the one from the draw before has not stuck.
    rt->visitInto(cover.get(), BlendFunc::additive());
    rt->end();
    EXPECT_EQ(renderer.drawingInto(), 0u) << "end() restores the screen";
    solidSprite(4, 4)->visit(renderer, Affine::identity(), 255);  // on screen afterwards

    const auto& d = renderer.draws();
    ASSERT_EQ(d.size(), 4u);
    EXPECT_EQ(d[0].target, target);
    EXPECT_EQ(d[0].blend, BlendFunc::alpha());
    EXPECT_EQ(d[0].mask, ColorMask{});
    EXPECT_EQ(d[1].blend, (BlendFunc{kZero, kOneMinusSrcColor}));
    EXPECT_EQ(d[1].mask, (ColorMask{false, false, false, true}));
    EXPECT_EQ(d[2].blend, BlendFunc::additive()) << "the given blend replaces the node's";
    EXPECT_EQ(d[2].mask, ColorMask{}) << "the mask is back after the draw";
    EXPECT_EQ(d[3].target, 0u);
    EXPECT_EQ(d[3].blend, BlendFunc::alpha()) << "the override ends with the draw";
}

TEST_F(NullTargetTest, PictureKeepsItsClearColourReadsBackAndSaves) {
    // The process id in the name keeps test processes running at the same time out of each other's
    // folder.
    const fs::path dir = fs::path(TEST_BINARY_DIR) / ("null_target_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string savedWritable = Files::get().writablePath();
    Files::get().setWritablePath(dir.string());

    Ptr<RenderTexture> rt = RenderTexture::create(6, 4);
    ASSERT_TRUE(rt);
    EXPECT_EQ(rt->readPixels(), std::vector<uint8_t>(6 * 4 * 4, 0)) << "starts transparent";
    rt->beginWithClear({1, 0, 0, 1});
    rt->visitInto(solidSprite(2, 2).get());
    rt->end();
    // Replaces the red clear completely. Blue at 0.5 alpha reads back as 0, 0, 255, 128, since 0.5
    // * 255 = 127.5 rounds up.
    rt->clear({0, 0, 1, 0.5f});  // outside begin/end too
    std::vector<uint8_t> px = rt->readPixels();
    ASSERT_EQ(px.size(), 6u * 4 * 4);
    for (size_t i = 0; i < px.size(); i += 4)
        ASSERT_EQ((std::vector<uint8_t>(px.begin() + long(i), px.begin() + long(i) + 4)),
                  (std::vector<uint8_t>{0, 0, 255, 128}));

    ASSERT_TRUE(rt->saveToFile("drawn.png", true));
    ASSERT_TRUE(rt->saveToFile("drawn_rgb.png", false));
    auto files = eventsNamed("file");
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(std::get<std::string>(files[0].fields[0].second), (dir / "drawn.png").string());
    // Equality with px means that the half-transparent alpha survives the trip through PNG and
    // that blue is not scaled by it.
    Ptr<Texture> back = Texture::fromFile((dir / "drawn.png").string());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width(), 6);
    EXPECT_EQ(back->pixels(), px);
    Ptr<Texture> rgb = Texture::fromFile((dir / "drawn_rgb.png").string());
    ASSERT_TRUE(rgb);
    EXPECT_EQ(rgb->pixels()[2], 255);
    // The same pixels had alpha 128, so 255 here comes from saving without the alpha channel,
    // while blue stays at full strength.
    EXPECT_EQ(rgb->pixels()[3], 255) << "saved without alpha";

    Files::get().setWritablePath(savedWritable);
    fs::remove_all(dir);
}

TEST_F(NullTargetTest, TargetsGoWithTheirTexturesAndBadSizesAreRefused) {
    {
        Ptr<RenderTexture> rt = RenderTexture::create(8, 8);
        ASSERT_TRUE(rt);
        rt->begin();  // left open: going away closes it
        EXPECT_EQ(renderer.liveTargets(), 1u);
    }
    // The block held the last reference, so leaving it must free the target and also return
    // drawing to the screen, although end() was never called.
    EXPECT_EQ(renderer.liveTargets(), 0u);
    EXPECT_EQ(renderer.drawingInto(), 0u);
    EXPECT_FALSE(RenderTexture::create(0, 8));
    // One past the largest allowed width. This and the zero width log one line each, which makes
    // the two counted below.
    EXPECT_FALSE(RenderTexture::create(NullRenderer::kMaxTargetSize + 1, 8));
    EXPECT_EQ(logsContaining("RenderTexture:"), 2);
}

// Uses the plain EngineTest fixture, so that no renderer is current when the test starts.
TEST_F(EngineTest, RenderTextureOutlivingItsRendererDoesNothing) {
    EXPECT_EQ(Renderer::current(), nullptr);
    EXPECT_FALSE(RenderTexture::create(8, 8)) << "no renderer, no target";
    EXPECT_EQ(logsContaining("RenderTexture: no GL context"), 1);

    // Declared outside the block so that it outlives the renderer that made its target.
    Ptr<RenderTexture> rt;
    {
        NullRenderer r;
        r.makeCurrent();
        rt = RenderTexture::create(8, 8);
        ASSERT_TRUE(rt);
    }
    rt->beginWithClear({1, 1, 1, 1});
    rt->visitInto(solidSprite(2, 2).get());
    rt->end();
    // The result is empty, not a buffer of zeros, so a caller can tell a lost target from a
    // transparent picture.
    EXPECT_TRUE(rt->readPixels().empty());
    EXPECT_FALSE(rt->saveToFile("gone.png", true));

    // A renderer made current later does not take the old target for its own.
    NullRenderer later;
    later.makeCurrent();
    EXPECT_TRUE(rt->readPixels().empty());
}

TEST(Renderer, CurrentIsAStackWhateverOrderTheyGo) {
    ASSERT_EQ(Renderer::current(), nullptr);
    auto a = std::make_unique<NullRenderer>();
    auto b = std::make_unique<NullRenderer>();
    auto c = std::make_unique<NullRenderer>();
    a->makeCurrent();
    b->makeCurrent();
    c->makeCurrent();
    EXPECT_EQ(Renderer::current(), c.get());
    // Taking out the middle one must leave the top as it is, and must also join its neighbours:
    // when c goes next, a becomes current and not the destroyed b.
    b.reset();  // from the middle
    EXPECT_EQ(Renderer::current(), c.get());
    c.reset();
    EXPECT_EQ(Renderer::current(), a.get());
    // a is already current, so a second entry for it would still be there after the reset and
    // current() would not be null.
    a->makeCurrent();  // again: no loop
    a.reset();
    EXPECT_EQ(Renderer::current(), nullptr);
}

}  // namespace
