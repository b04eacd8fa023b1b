// Render textures: erasing with a blend function and an alpha-only mask,
// showing by their own alpha, reading back and saving PNGs, screen captures.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include "engine/node.h"
#include "engine/render_texture.h"
#include "engine/sprite.h"
#include "engine/trace.h"
#include "media_support.h"

using namespace eng;
using media_test::Image;

namespace {

// A cover drawn into a transparent surface, then an eraser stamped at (30, 50)
// with source factor zero, destination one-minus-source-colour, alpha only.
Ptr<RenderTexture> coveredAndErased() {
    // The surface, the cover and the sprite positions use the same units, and sprites are placed
    // by their centre: (50, 50) makes the cover fill all 100 x 100.
    Ptr<RenderTexture> rt = RenderTexture::create(100, 100);
    Ptr<Sprite> cover = Sprite::createWithTexture(media_test::solid(100, 100, {0, 200, 0, 255}));
    cover->setPosition(50, 50);
    rt->begin();
    rt->visitInto(cover.get());
    rt->end();
    Ptr<Sprite> eraser = Sprite::createWithTexture(media_test::solid(20, 20, {255, 255, 255, 255}));
    // The result is source x 0 + destination x (1 - source). For alpha under the opaque eraser
    // that is 255 x (1 - 1) = 0, over x 20 to 40 and y 40 to 60.
    eraser->setBlendFunc(BlendFunc{kZero, kOneMinusSrcColor});
    eraser->setPosition(30, 50);
    // A plain begin keeps what is already on the surface; beginWithClear would wipe the cover
    // before it could be erased.
    rt->begin();
    // Without the mask the white eraser would take the colour to zero as well, turning green 200
    // into 0.
    rt->visitInto(eraser.get(), eraser->blendFunc(), ColorMask{false, false, false, true});
    rt->end();
    return rt;
}

}  // namespace

TEST(RenderTexture, EraserLowersOnlyAlpha) {
    REQUIRE_GL();
    Ptr<RenderTexture> rt = coveredAndErased();
    Image img{100, 100, rt->readPixels()};
    // (30, 50) is the middle of the eraser; (70, 50) lies well beyond its right edge at x = 40.
    Color4B erased = img.at(30, 50), kept = img.at(70, 50);
    EXPECT_EQ(erased.a, 0);
    EXPECT_EQ(erased.g, 200) << "colour channels are masked off";
    EXPECT_EQ(kept, (Color4B{0, 200, 0, 255}));
}

TEST(RenderTexture, ErasedSurfaceRevealsTheSpriteBeneath) {
    REQUIRE_GL();
    Ptr<Node> scene = Node::create();
    Ptr<Sprite> portrait = Sprite::createWithTexture(media_test::solid(100, 100, {220, 0, 0, 255}));
    portrait->setPosition(50, 50);
    scene->addChild(portrait, 0);
    Ptr<RenderTexture> surface = coveredAndErased();
    // Centred on a screen of its own size, the surface lines up with it, so the hole is again at
    // (30, 50).
    surface->setPosition(50, 50);
    scene->addChild(surface, 1);

    Ptr<RenderTexture> screen = RenderTexture::create(100, 100);
    // An opaque black start gives the read-back an alpha of 255 and would show as black if the
    // portrait were missing.
    screen->beginWithClear({0, 0, 0, 1});
    screen->visitInto(scene.get());
    screen->end();
    Image img{100, 100, screen->readPixels()};
    // The hole still stores green 200 under alpha 0. If the surface's colour were added without
    // being weighted by its alpha, this would read (220, 200, 0).
    EXPECT_EQ(img.at(30, 50), (Color4B{220, 0, 0, 255})) << "the hole shows the portrait cleanly";
    EXPECT_EQ(img.at(70, 50), (Color4B{0, 200, 0, 255})) << "the cover stays where not erased";

    // Fading the surface fades its picture.
    surface->setOpacity(0);
    // Clearing again removes the first picture, so the red found at (70, 50) comes from this
    // drawing alone.
    screen->beginWithClear({0, 0, 0, 1});
    screen->visitInto(scene.get());
    screen->end();
    Image faded{100, 100, screen->readPixels()};
    EXPECT_EQ(faded.at(70, 50), (Color4B{220, 0, 0, 255}));
}

TEST(RenderTexture, ClearAndReadBackRowsTopFirst) {
    REQUIRE_GL();
    Ptr<RenderTexture> rt = RenderTexture::create(8, 6);
    // Clear colours are fractions from 0 to 1, while the solid textures take bytes from 0 to 255.
    rt->beginWithClear({0, 0, 1, 1});
    Ptr<Sprite> top = Sprite::createWithTexture(media_test::solid(8, 1, {255, 0, 0, 255}));
    // A sprite one unit high centred at 5.5 covers y 5 to 6 exactly; a whole number would straddle
    // two rows and blur the edge.
    top->setPosition(4, 5.5f);  // the top row in design units (y up)
    rt->visitInto(top.get());
    rt->end();
    std::vector<uint8_t> px = rt->readPixels();
    ASSERT_EQ(px.size(), 8u * 6 * 4);
    EXPECT_EQ(px[0], 255);  // first row in memory is the top row
    EXPECT_EQ(px[2], 0);
    // Row 5, column 0, blue: 5 x 8 pixels x 4 bytes + 2 = byte 162.
    EXPECT_EQ(px[(5 * 8) * 4 + 2], 255);  // bottom row still the clear colour
}

TEST(RenderTexture, SavedPngReadsBackTheSamePixels) {
    REQUIRE_GL();
    std::string dir = media_test::scratchDir("png");
    // saveToFile is given bare names below, which land in this folder.
    Files::get().setWritablePath(dir);
    Ptr<RenderTexture> rt = RenderTexture::create(40, 30);
    rt->beginWithClear({0, 0, 0, 0});
    Ptr<Sprite> a = Sprite::createWithTexture(media_test::solid(10, 10, {255, 128, 0, 255}));
    a->setPosition(10, 20);
    // A half-transparent sprite beside the opaque one makes the round trip cover partial alpha
    // too.
    Ptr<Sprite> b = Sprite::createWithTexture(media_test::solid(10, 10, {0, 0, 255, 128}));
    b->setPosition(30, 8);
    rt->visitInto(a.get());
    rt->visitInto(b.get());
    rt->end();
    std::vector<uint8_t> expect = rt->readPixels();

    std::vector<std::string> written;
    int h = addTraceListener([&](const TraceEvent& e) {
        // The first field of a file event holds the full path as a string.
        if (e.ev == "file") written.push_back(std::get<std::string>(e.fields.at(0).second));
    });
    ASSERT_TRUE(rt->saveToFile("with_alpha.png", true));
    ASSERT_TRUE(rt->saveToFile("no_alpha.png", false));
    removeTraceListener(h);
    // Exactly one event per save, in the order of the saves.
    EXPECT_EQ(written, (std::vector<std::string>{dir + "with_alpha.png", dir + "no_alpha.png"}));

    Ptr<Texture> back = Texture::fromFile(dir + "with_alpha.png");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width(), 40);
    EXPECT_EQ(back->height(), 30);
    EXPECT_EQ(back->pixels(), expect);

    // Loaded through SDL directly to see the file's own pixel format; Texture hands out four bytes
    // per pixel, which would hide the missing channel.
    SDL_Surface* rgb = IMG_Load((dir + "no_alpha.png").c_str());
    ASSERT_NE(rgb, nullptr);
    EXPECT_EQ(rgb->format->BytesPerPixel, 3) << "written without an alpha channel";
    SDL_FreeSurface(rgb);
    Ptr<Texture> opaque = Texture::fromFile(dir + "no_alpha.png");
    ASSERT_TRUE(opaque);
    // Dropping alpha leaves the stored colour as it was, not darkened by the old transparency, and
    // each pixel loads as opaque.
    for (size_t i = 0; i < expect.size(); i += 4) {
        ASSERT_EQ(opaque->pixels()[i + 0], expect[i + 0]);
        ASSERT_EQ(opaque->pixels()[i + 2], expect[i + 2]);
        ASSERT_EQ(opaque->pixels()[i + 3], 255);
    }
}

TEST(RenderTexture, SaveIntoAMissingFolderFails) {
    REQUIRE_GL();
    // The scratch folder itself exists; only the subfolders in the name below are missing.
    Files::get().setWritablePath(media_test::scratchDir("gone"));
    Ptr<RenderTexture> rt = RenderTexture::create(4, 4);
    media_test::LogCapture logs;
    EXPECT_FALSE(rt->saveToFile("no/such/folder/x.png", true));
    EXPECT_EQ(logs.count("x.png"), 1);
}

TEST(RenderTexture, CaptureScreenDrawsTheRunningScene) {
    REQUIRE_GL();
    std::string dir = media_test::scratchDir("capture");
    Files::get().setWritablePath(dir);
    Director& d = Director::get();
    d.reset();
    d.setDesignSize(Size(1024, 768));
    Ptr<Scene> scene = Scene::create();
    Ptr<Sprite> s = Sprite::createWithTexture(media_test::solid(100, 100, {255, 0, 255, 255}));
    s->setPosition(100, 700);
    scene->addChild(s);
    d.runWithScene(scene);
    // No step runs after runWithScene, so the capture has to draw the scene itself.
    ASSERT_TRUE(captureScreen("shot.png", false));
    Ptr<Texture> shot = Texture::fromFile(dir + "shot.png");
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->width(), 1024);
    ASSERT_EQ(shot->height(), 768);
    Image img{1024, 768, shot->pixels()};
    // The sprite covers y 650 to 750, close to the top, so an upside-down picture would fail here.
    EXPECT_EQ(img.at(100, 700), (Color4B{255, 0, 255, 255}));
    EXPECT_EQ(img.at(500, 300), (Color4B{0, 0, 0, 255}));
    d.reset();
}
