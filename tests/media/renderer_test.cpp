// The batched GL renderer: geometry of sprites under transforms, colour and
// opacity, the design-to-viewport fit and the merging of draw calls.
#include <GLES2/gl2.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "engine/node.h"
#include "engine/render_texture.h"
#include "engine/sprite.h"
#include "media_support.h"

using namespace eng;
using media_test::Image;

namespace {

Image drawInto(Node* n, int w, int h, Color4F clear = {0, 0, 0, 0}) {
    Ptr<RenderTexture> rt = RenderTexture::create(w, h);
    EXPECT_TRUE(rt);
    if (!rt) return {};
    rt->beginWithClear(clear);
    rt->visitInto(n);
    rt->end();
    return Image{w, h, rt->readPixels()};
}

struct Placement {
    const char* name;
    Vec2 pos;
    float scale, rotation, parentScale;
    std::vector<Vec2> inside, outside;
};

}  // namespace

TEST(Renderer, SpriteCoversTheRightPixels) {
    REQUIRE_GL();
    // A 20 x 10 red sprite; the points probe just inside and outside its edges.
    const Placement cases[] = {
        {"plain",
         {50, 50},
         1,
         0,
         1,
         {{41, 46}, {58, 53}, {50, 50}},
         {{38, 50}, {62, 50}, {50, 43}, {50, 57}}},
        {"scaled", {50, 50}, 2, 0, 1, {{32, 42}, {68, 58}}, {{29, 50}, {71, 50}, {50, 39}, {50, 61}}},
        {"rotated 90",
         {50, 50},
         1,
         90,
         1,
         {{50, 41}, {50, 58}, {46, 50}, {53, 50}},
         {{58, 50}, {42, 50}, {50, 62}}},
        {"rotated 45", {50, 50}, 1, 45, 1, {{50, 50}, {55, 45}, {45, 55}}, {{57, 57}, {43, 43}}},
        {"parent scaled", {25, 25}, 1, 0, 2, {{32, 42}, {68, 58}}, {{29, 50}, {71, 50}, {50, 39}, {50, 61}}},
    };
    Ptr<Texture> red = media_test::solid(20, 10, {255, 0, 0, 255});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Ptr<Node> parent = Node::create();
        parent->setScale(c.parentScale);
        Ptr<Sprite> s = Sprite::createWithTexture(red);
        s->setPosition(c.pos);
        s->setScale(c.scale);
        s->setRotation(c.rotation);
        parent->addChild(s);
        Image img = drawInto(parent.get(), 100, 100);
        for (Vec2 p : c.inside)
            EXPECT_EQ(img.at(int(p.x), int(p.y)), (Color4B{255, 0, 0, 255})) << p.x << "," << p.y;
        for (Vec2 p : c.outside) EXPECT_EQ(img.at(int(p.x), int(p.y)).a, 0) << p.x << "," << p.y;
    }
}

TEST(Renderer, RotationTurnsClockwise) {
    REQUIRE_GL();
    // A bar from the centre to the right; turned by +90 it must point down.
    Ptr<Sprite> s = Sprite::createWithTexture(media_test::solid(20, 4, {0, 255, 0, 255}));
    s->setAnchorPoint(Vec2(0, 0.5f));
    s->setPosition(50, 50);
    s->setRotation(90);
    Image img = drawInto(s.get(), 100, 100);
    EXPECT_EQ(img.at(50, 40).g, 255);
    EXPECT_EQ(img.at(50, 60).a, 0);
}

TEST(Renderer, OpacityAndColourTint) {
    REQUIRE_GL();
    struct Case {
        const char* name;
        Color4B texel;
        Color3B tint;
        int opacity;
        Color4B expect;  // over opaque blue
    } cases[] = {
        {"opaque white", {255, 255, 255, 255}, {255, 255, 255}, 255, {255, 255, 255, 255}},
        {"tinted red", {255, 255, 255, 255}, {255, 0, 0}, 255, {255, 0, 0, 255}},
        {"half opacity", {255, 255, 255, 255}, {255, 0, 0}, 128, {128, 0, 127, 255}},
        {"texel alpha is straight", {255, 255, 255, 128}, {255, 255, 255}, 255, {128, 128, 255, 255}},
        {"invisible", {255, 255, 255, 255}, {255, 255, 255}, 0, {0, 0, 255, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Ptr<Sprite> s = Sprite::createWithTexture(media_test::solid(8, 8, c.texel));
        s->setPosition(8, 8);
        s->setColor(c.tint);
        s->setOpacity(c.opacity);
        Image img = drawInto(s.get(), 16, 16, {0, 0, 1, 1});
        Color4B got = img.at(8, 8);
        EXPECT_NEAR(got.r, c.expect.r, 2);
        EXPECT_NEAR(got.g, c.expect.g, 2);
        EXPECT_NEAR(got.b, c.expect.b, 2);
        EXPECT_NEAR(got.a, c.expect.a, 2);
    }
}

TEST(Renderer, TextureRectAndFlip) {
    REQUIRE_GL();
    // Left half red, right half green.
    std::vector<uint8_t> px(4 * 2 * 4);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 2; ++y) {
            uint8_t* p = &px[(size_t(y) * 4 + size_t(x)) * 4];
            p[0] = x < 2 ? 255 : 0;
            p[1] = x < 2 ? 0 : 255;
            p[2] = 0;
            p[3] = 255;
        }
    Ptr<Texture> tex = Texture::fromPixels(4, 2, px);
    Ptr<Sprite> s = Sprite::createWithTexture(tex);
    s->setPosition(10, 10);
    s->setScale(4);  // 16 x 8 on screen
    Image plain = drawInto(s.get(), 20, 20);
    EXPECT_EQ(plain.at(4, 10).r, 255);
    EXPECT_EQ(plain.at(15, 10).g, 255);
    s->setFlippedX(true);
    Image flipped = drawInto(s.get(), 20, 20);
    EXPECT_EQ(flipped.at(4, 10).g, 255);
    EXPECT_EQ(flipped.at(15, 10).r, 255);
    s->setFlippedX(false);
    s->setTextureRect(Rect(2, 0, 2, 2));  // only the green half
    Image part = drawInto(s.get(), 20, 20);
    EXPECT_EQ(part.at(10, 10).g, 255);
    EXPECT_EQ(part.at(10, 10).r, 0);
}

TEST(Renderer, DesignSurfaceIsStretchedOntoTheViewport) {
    REQUIRE_GL();
    Director::get().setDesignSize(Size(1024, 768));
    Ptr<Sprite> s = Sprite::createWithTexture(media_test::solid(100, 100, {255, 255, 0, 255}));
    s->setPosition(512, 384);
    GlRenderer& r = media_test::gl();
    // Half the design size in x only: exact fit squeezes x and keeps y.
    r.beginFrame(512, 768);
    s->visit(r, Affine::identity(), 255);
    r.endFrame();
    std::vector<uint8_t> px = r.readPixels(0, 0, 512, 768, true);
    Image img{512, 768, px};
    EXPECT_EQ(img.at(256, 384).r, 255);
    EXPECT_EQ(img.at(256 + 22, 384 + 45).g, 255);  // inside: 50 design units = 25 pixels in x
    EXPECT_EQ(img.at(256 + 28, 384).r, 0);         // outside in x
    EXPECT_EQ(img.at(256, 384 + 55).r, 0);         // outside in y
}

TEST(Renderer, MergesDrawsWhileTextureBlendAndMaskStay) {
    REQUIRE_GL();
    GlRenderer& r = media_test::gl();
    Ptr<Texture> a = media_test::solid(4, 4, {255, 0, 0, 255});
    Ptr<Texture> b = media_test::solid(4, 4, {0, 255, 0, 255});
    auto count = [&](const std::vector<std::pair<Texture*, BlendFunc>>& draws, bool maskChange) {
        Ptr<Node> root = Node::create();
        for (size_t i = 0; i < draws.size(); ++i) {
            Ptr<Sprite> s = Sprite::createWithTexture(draws[i].first);
            s->setBlendFunc(draws[i].second);
            s->setPosition(float(i % 100) * 5, 100);
            root->addChild(s);
        }
        r.beginFrame(1024, 768);
        root->visit(r, Affine::identity(), 255);
        if (maskChange) {
            r.setColorMask(ColorMask{false, false, false, true});
            root->visit(r, Affine::identity(), 255);
            r.setColorMask(ColorMask{});
        }
        r.endFrame();
        return r.drawCalls();
    };
    const BlendFunc alpha = BlendFunc::alpha(), add = BlendFunc::additive();
    std::vector<std::pair<Texture*, BlendFunc>> same(500, {a.get(), alpha});
    EXPECT_EQ(count(same, false), 1);
    EXPECT_EQ(count({{a.get(), alpha}, {b.get(), alpha}, {b.get(), alpha}, {a.get(), alpha}}, false), 3);
    EXPECT_EQ(count({{a.get(), alpha}, {a.get(), add}, {a.get(), add}}, false), 2);
    EXPECT_EQ(count({{a.get(), alpha}, {a.get(), alpha}}, true), 2);
    // More vertices than one 16-bit index batch holds: split, but few calls.
    std::vector<std::pair<Texture*, BlendFunc>> many(20000, {a.get(), alpha});
    EXPECT_EQ(count(many, false), 2);
}

// A picture read from a file: a render target drawn while it is still being
// decoded waits for it (what a target keeps must be whole); once GL holds the
// pixels the texture lets go of its own and reads them again when asked.
TEST(Renderer, APictureStillDecodingIsWaitedForByATargetAndGivenToGl) {
    REQUIRE_GL();
    const std::string dir = media_test::scratchDir("decoding");
    SDL_Surface* img = SDL_CreateRGBSurfaceWithFormat(0, 20, 10, 24, SDL_PIXELFORMAT_RGB24);
    ASSERT_NE(img, nullptr);
    SDL_FillRect(img, nullptr, SDL_MapRGB(img->format, 255, 0, 0));
    ASSERT_EQ(SDL_SaveBMP(img, (dir + "red.png").c_str()), 0);
    SDL_FreeSurface(img);
    const std::vector<std::string> saved = Files::get().searchPaths();
    Files::get().setSearchPaths({dir});
    TextureCache::get().setWaitForDecodes(false);

    Ptr<Sprite> s = Sprite::create("red.png");
    Texture* tex = s->texture();
    ASSERT_NE(tex, nullptr);
    EXPECT_FALSE(tex->pixelsArrived());
    s->setPosition({50, 50});
    Image shot = drawInto(s.get(), 100, 100);
    EXPECT_EQ(shot.at(50, 50), (Color4B{255, 0, 0, 255}));
    EXPECT_NE(tex->glName(), 0u);
    ASSERT_EQ(tex->pixels().size(), 20u * 10u * 4u);
    EXPECT_EQ(tex->pixels()[0], 255);
    EXPECT_EQ(tex->pixels()[3], 255);

    TextureCache::get().setWaitForDecodes(true);
    TextureCache::get().clear();
    Files::get().setSearchPaths(saved);
}

// Blending is skipped only where it cannot change a pixel: an opaque
// picture drawn over at full alpha. What the target shows is the same.
TEST(Renderer, OpaquePicturesAtFullAlphaDrawWithBlendingOff) {
    REQUIRE_GL();
    struct Case {
        const char* name;
        Color4B texel;
        int opacity;
        BlendFunc blend;
        bool blending;
        Color4B expect;  // over opaque blue
    };
    const Case cases[] = {
        {"opaque", {255, 0, 0, 255}, 255, BlendFunc::alpha(), false, {255, 0, 0, 255}},
        {"opaque, premultiplied", {255, 0, 0, 255}, 255, BlendFunc::premultiplied(), false, {255, 0, 0, 255}},
        {"one pixel below 255", {255, 0, 0, 254}, 255, BlendFunc::alpha(), true, {254, 0, 1, 255}},
        {"faded", {255, 0, 0, 255}, 128, BlendFunc::alpha(), true, {128, 0, 127, 255}},
        {"additive", {255, 0, 0, 255}, 255, BlendFunc::additive(), true, {255, 0, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ptr<Texture> tex = media_test::solid(10, 10, c.texel);
        EXPECT_EQ(tex->opaque(), c.texel.a == 255);
        Ptr<Sprite> s = Sprite::createWithTexture(tex);
        s->setPosition(50, 50);
        s->setOpacity(uint8_t(c.opacity));
        s->setBlendFunc(c.blend);
        Image img = drawInto(s.get(), 100, 100, {0, 0, 1, 1});
        const Color4B got = img.at(50, 50);
        for (int ch = 0; ch < 4; ++ch) EXPECT_NEAR((&got.r)[ch], (&c.expect.r)[ch], 1) << "channel " << ch;
        // The last draw's state stays in GL until the next one.
        EXPECT_EQ(glIsEnabled(GL_BLEND) == GL_TRUE, c.blending);
    }
}

// A black and a white texel stretched over 40 pixels: linear sampling
// shades between them, nearest gives only the two; a change after the first
// draw takes effect at the next.
TEST(Renderer, ATextureSamplesLinearlyUnlessToldNearest) {
    REQUIRE_GL();
    std::vector<uint8_t> px = {0, 0, 0, 255, 255, 255, 255, 255};
    Ptr<Texture> tex = Texture::fromPixels(2, 1, px);
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->filter(), TextureFilter::Linear);
    Ptr<Sprite> s = Sprite::createWithTexture(tex);
    s->setPosition(50, 50);
    s->setScale(20, 10);
    auto greys = [&] {
        Image img = drawInto(s.get(), 100, 100);
        int between = 0;
        for (int x = 31; x < 70; ++x) {
            const uint8_t v = img.at(x, 50).r;
            if (v != 0 && v != 255) ++between;
        }
        return between;
    };
    EXPECT_GT(greys(), 10);
    tex->setFilter(TextureFilter::Nearest);
    EXPECT_EQ(greys(), 0);
    tex->setFilter(TextureFilter::Linear);
    EXPECT_GT(greys(), 10);
}

// Quads share an index buffer built once; a draw with its own indices in
// the same batch still lands where its indices say, before and after quads.
TEST(Renderer, QuadsAndOwnIndicesMixInOneBatch) {
    REQUIRE_GL();
    GlRenderer& r = media_test::gl();
    Ptr<Texture> white = media_test::solid(2, 2, {255, 255, 255, 255});
    Ptr<RenderTexture> rt = RenderTexture::create(100, 100);
    ASSERT_TRUE(rt);
    auto quad = [](float x, float y, float w, float h, uint8_t red) {
        std::vector<Vertex> v = {{x, y, 0, 1, red, 0, 0, 255},
                                 {x + w, y, 1, 1, red, 0, 0, 255},
                                 {x, y + h, 0, 0, red, 0, 0, 255},
                                 {x + w, y + h, 1, 0, red, 0, 0, 255}};
        return v;
    };
    rt->beginWithClear({0, 0, 0, 0});
    r.drawQuad(white.get(), quad(0, 0, 20, 20, 10).data(), BlendFunc::alpha());
    // A triangle fan of its own: only the lower-right half of its square.
    const std::vector<Vertex> tri = quad(40, 0, 20, 20, 20);
    const uint16_t triIdx[3] = {0, 1, 3};
    r.drawTriangles(white.get(), tri.data(), 4, triIdx, 3, BlendFunc::alpha());
    r.drawQuad(white.get(), quad(80, 0, 20, 20, 30).data(), BlendFunc::alpha());
    const int calls = r.drawCalls();
    rt->end();
    Image img{100, 100, rt->readPixels()};
    EXPECT_EQ(img.at(10, 10).r, 10);
    EXPECT_EQ(img.at(57, 3).r, 20);  // below the diagonal
    EXPECT_EQ(img.at(43, 17).a, 0);  // above it
    EXPECT_EQ(img.at(90, 10).r, 30);
    EXPECT_EQ(img.at(70, 10).a, 0);
    EXPECT_EQ(r.drawCalls() - calls, 1);
}
