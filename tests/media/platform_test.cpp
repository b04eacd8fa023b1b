// The SDL platform headless: events become touches, the back key and
// lifecycle calls; frames are drawn once per step and screenshots written.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "engine/director.h"
#include "engine/input.h"
#include "engine/sprite.h"
#include "media_support.h"

using namespace eng;

namespace {

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The platform must exist before gl() is called below, since gl() dereferences the current
        // renderer. A fatal failure in SetUp also keeps the test body from running.
        ASSERT_NE(media_test::platform(), nullptr);
        Director::get().reset();
        Director::get().setDesignSize(Size(1024, 768));
        Director::get().setRenderer(&media_test::gl());
    }
    void TearDown() override { Director::get().reset(); }
    // SDL copies the event into its queue, so pointing at the parameter is fine and a caller may
    // change and push the same event again.
    void push(SDL_Event e) { SDL_PushEvent(&e); }
    void mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            // The left button is marked as held for every motion, even the hover at (5, 5). What
            // keeps that one from being a touch is that no button press came before it.
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        push(e);
    }
    void key(Uint32 type, SDL_Keycode k) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = k;
        push(e);
    }
};

}  // namespace

TEST_F(PlatformTest, MouseIsTheTouchAndEscBackspaceAreBack) {
    Platform& p = *media_test::platform();
    Ptr<Scene> scene = Scene::create();
    Director::get().runWithScene(scene);
    std::vector<std::pair<char, Vec2>> touches;
    Ptr<TouchListener> t = TouchListener::create();
    t->onBegan = [&](Touch* x) {
        touches.push_back({'b', x->location});
        return true;
    };
    t->onMoved = [&](Touch* x) { touches.push_back({'m', x->location}); };
    t->onEnded = [&](Touch* x) { touches.push_back({'e', x->location}); };
    Director::get().dispatcher().addWithFixedPriority(t, 1);
    std::vector<KeyCode> keys;
    Ptr<KeyListener> k = KeyListener::create();
    k->onPressed = [&](KeyCode c) { keys.push_back(c); };
    Director::get().dispatcher().addWithFixedPriority(k, 1);

    SDL_PumpEvents();
    // Pumping first moves waiting system events into the queue, so the flush drops them too; a
    // stray window or mouse event would otherwise mix with the scripted ones.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    mouse(SDL_MOUSEMOTION, 5, 5);  // hovering without a button is no touch
    mouse(SDL_MOUSEBUTTONDOWN, 100, 100);
    mouse(SDL_MOUSEMOTION, 150, 120);
    mouse(SDL_MOUSEBUTTONUP, 200, 140);
    key(SDL_KEYDOWN, SDLK_ESCAPE);
    key(SDL_KEYDOWN, SDLK_BACKSPACE);
    key(SDL_KEYDOWN, SDLK_F12);
    std::vector<DesktopKey> desktop;
    int lost = 0, gained = 0, quits = 0;
    PlatformEvents ev;
    ev.onDesktopKey = [&](DesktopKey k) { desktop.push_back(k); };
    ev.onFocusLost = [&] { ++lost; };
    ev.onFocusGained = [&] { ++gained; };
    ev.onQuit = [&] { ++quits; };
    p.pumpEvents(ev);
    // Results are checked only after both the pump and a step, so the test does not depend on
    // which of the two delivers the input.
    Director::get().step(1.0f / 60);

    ASSERT_EQ(touches.size(), 3u);
    EXPECT_EQ(touches[0].first, 'b');
    // SDL counts y downwards and the design space upwards: 768 - 100 = 668 here, and 768 - 140 =
    // 628 for the release. x is unchanged.
    EXPECT_EQ(touches[0].second, Vec2(100, 668)) << "window pixels, top-left origin, to design units";
    EXPECT_EQ(touches[1].first, 'm');
    EXPECT_EQ(touches[2].first, 'e');
    EXPECT_EQ(touches[2].second, Vec2(200, 628));
    ASSERT_GE(keys.size(), 2u);
    EXPECT_EQ(keys[0], KeyCode::Back);
    EXPECT_EQ(keys[1], KeyCode::Back);
    // The numeric value of Back is pinned as well as its name, so reordering the enum fails here.
    EXPECT_EQ(int(keys[0]), 6);
    EXPECT_EQ(desktop, std::vector<DesktopKey>{DesktopKey::F12}) << "Esc and Backspace are the game's";

    SDL_Event w{};
    w.type = SDL_WINDOWEVENT;
    w.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    push(w);
    push(w);  // a repeated loss is one background call
    // The copies already queued keep the loss; only the next push carries the gain.
    w.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    push(w);
    SDL_Event q{};
    q.type = SDL_QUIT;
    push(q);
    p.pumpEvents(ev);
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(gained, 1);
    EXPECT_EQ(quits, 1);
}

TEST_F(PlatformTest, StepsDrawOnceAndScreenshotsShowTheScene) {
    Platform& p = *media_test::platform();
    Ptr<Scene> scene = Scene::create();
    Ptr<Sprite> s = Sprite::createWithTexture(media_test::solid(100, 100, {255, 255, 255, 128}));
    s->setPosition(512, 384);
    scene->addChild(s);
    Director::get().runWithScene(scene);
    // Two steps before one present: the half-transparent sprite must not
    // pile up into a brighter picture.
    Director::get().step(1.0f / 60);
    Director::get().step(1.0f / 60);
    // (512, 384) is the centre of the sprite. One layer of white at alpha 128 over black gives
    // 128; a second layer on top would give about 192, well outside the tolerance of 2.
    std::vector<uint8_t> px = media_test::gl().readPixels(512, 384, 1, 1, false);
    EXPECT_NEAR(px[0], 128, 2);
    p.renderFrame();

    std::string path = media_test::scratchDir("screenshot") + "shot.png";
    ASSERT_TRUE(p.screenshot(path));
    Ptr<Texture> shot = Texture::fromFile(path);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width(), 1024);
    EXPECT_EQ(shot->height(), 768);
    // Image::at takes y upwards, so y = 384 reads row 768 - 1 - 384 = 383 of the file, whose row 0
    // is the top.
    media_test::Image img{1024, 768, shot->pixels()};
    EXPECT_NEAR(img.at(512, 384).r, 128, 2);
    // The sprite covers x 462 to 562 and y 334 to 434, so this point shows the bare background.
    EXPECT_EQ(img.at(100, 100).r, 0);
    EXPECT_FALSE(p.screenshot("/no/such/folder/shot.png"));
}
