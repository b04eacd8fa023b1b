// The profile page as a child meets it: the voice asking to scroll, the page
// moving while a finger rests on an arrow, Next appearing at the page's end,
// and the ways on and out.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/globals.h"
#include "engine/audio.h"
#include "story/FacebookView.h"
#include "story_test.h"
#include "toolkit/helpers.h"

using story_test::created;
using story_test::kSlack;
using story_test::SoundClock;

namespace {

class FacebookViewTest : public SceneTest<FacebookView> {
protected:
    // The arrows drawn on the frame, where a child's finger lands: each
    // glows under its blinking light.
    enum Arrow { kDown = 1, kUp = 2 };
    eng::Vec2 on(Arrow arrow) const { return scene_test::screenCentre(scene->glow(arrow)); }
    float pageY() const { return scene->page()->position().y; }
    // Holds the down arrow until the page is at its end and Next is in.
    void scrollToTheEnd() {
        h.down(on(kDown).x, on(kDown).y);
        h.frames(84 + 40);
        h.up(on(kDown).x, on(kDown).y);
    }
};

TEST_F(FacebookViewTest, PageSitsInItsFrameWithTheButtonsAndGlows) {
    struct Row {
        eng::Sprite* node;
        const char* image;
        eng::Vec2 at;
        int z;
        bool scaleZero;
    };
    FacebookView& s = *scene;
    const Row rows[] = {
        {s.backdrop(), "Character_Bg.png", {512, 384}, 0, false},
        {s.page(), "GitlMain_infoimg.png", {574, -357}, 0, false},
        {s.frame(), "GitlMain_faceBook.png", {512, 384}, 0, false},
        {s.nextButton(), "Setting_Next.png", {87 - harnessWideLayout().edgeShift, 77}, 100, true},
        {s.levelButton(), "Setting_Level.png", {938 + harnessWideLayout().edgeShift, 77}, 100, false},
        {s.glow(1), "Yellow_glow.png", {855, 127}, 0, false},
        {s.glow(2), "Yellow_glow.png", {855, 433}, 0, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.image);
        ASSERT_NE(r.node, nullptr);
        EXPECT_EQ(r.node->imageName(), r.image);
        EXPECT_EQ(r.node->parent(), &s);
        EXPECT_EQ(r.node->position(), r.at);
        EXPECT_EQ(r.node->localZOrder(), r.z);
        EXPECT_EQ(r.node->scaleX() == 0, r.scaleZero);
    }
    // The frame is drawn over the page.
    int pageIndex = -1, frameIndex = -1;
    for (size_t i = 0; i < s.children().size(); ++i) {
        if (s.children()[i].get() == s.page()) pageIndex = int(i);
        if (s.children()[i].get() == s.frame()) frameIndex = int(i);
    }
    EXPECT_LT(pageIndex, frameIndex);
    EXPECT_FLOAT_EQ(s.scaleX(), harnessWideLayout().layerScaleX);
    EXPECT_FLOAT_EQ(s.backdrop()->scaleX(), POSX);  // not widened here
    EXPECT_TRUE(Is_Girl_Main_View);
    EXPECT_FALSE(s.scrolling());

    // Both glows blink; the voice asks to scroll after a second.
    SoundClock clock(h);
    bool sawShown = false, sawHidden = false;
    while (clock.now() < 1.5) {
        clock.step(0);
        (s.glow(2)->isVisible() ? sawShown : sawHidden) = true;
    }
    EXPECT_TRUE(sawShown && sawHidden);
    EXPECT_NEAR(clock.at("scroll down to read  more.mp3"), 1.0, kSlack);
}

TEST_F(FacebookViewTest, HoldingAnArrowScrollsAndSlidingOffStops) {
    const eng::Vec2 up = on(kUp), down = on(kDown);
    // At the top already: the up arrow does nothing (but sparkles).
    h.clearRecords();
    h.down(up.x, up.y);
    h.frames(10);
    EXPECT_EQ(pageY(), -357);
    EXPECT_FALSE(h.findShown("ToolCompleteParticle.plist").empty());
    h.up(up.x, up.y);

    h.down(down.x, down.y);
    h.frames(9);  // ten frames with the one after the touch
    EXPECT_EQ(pageY(), -357 + 10 * 15);
    // Off the arrow onto the page: the page stops at once; back on, it goes on.
    h.move(down.x - 200, down.y + 200);
    const float stopped = pageY();
    h.frames(10);
    EXPECT_EQ(pageY(), stopped);
    h.move(down.x, down.y);
    h.frames(4);
    EXPECT_EQ(pageY(), stopped + 5 * 15);
    h.up(down.x, down.y);
    EXPECT_FALSE(scene->scrolling());
    const float released = pageY();
    h.frames(5);
    EXPECT_EQ(pageY(), released);

    // Back up with the up arrow, to the top and no further.
    h.down(up.x, up.y);
    h.frames(40);
    EXPECT_EQ(pageY(), -357);
    h.up(up.x, up.y);
}

// A finger on the arrow that the background takes away stops the scroll:
// the page does not run on by itself when the game comes back.
TEST_F(FacebookViewTest, ACancelledTouchStopsTheScroll) {
    const eng::Vec2 down = on(kDown);
    h.down(down.x, down.y);
    h.frames(4);
    ASSERT_TRUE(scene->scrolling());
    h.enterBackground();
    h.frames(2);
    h.enterForeground();
    h.frames(1);
    const float stopped = pageY();
    EXPECT_FALSE(scene->scrolling());
    h.frames(30);
    EXPECT_EQ(pageY(), stopped);
    h.up(down.x, down.y);  // the lift of the finger that was taken away
    h.frames(5);
    EXPECT_EQ(pageY(), stopped);
}

TEST_F(FacebookViewTest, NextComesOnceAtThePagesEndAndStays) {
    const eng::Vec2 down = on(kDown);
    h.down(down.x, down.y);
    int scaleIns = 0, mostAtOnce = 0;
    for (int f = 0; f < 200; ++f) {
        const bool wasIdle = scene->nextButton()->numberOfRunningActions() == 0;
        h.frames(1);
        const int running = scene->nextButton()->numberOfRunningActions();
        mostAtOnce = std::max(mostAtOnce, running);
        if (wasIdle && running > 0) ++scaleIns;
        if (f == 82) {
            EXPECT_EQ(scene->nextButton()->scaleX(), 0);
        }
    }
    EXPECT_EQ(pageY(), 903);  // 84 steps of 15 from the top
    EXPECT_EQ(scaleIns, 1);
    EXPECT_EQ(mostAtOnce, 1);
    EXPECT_EQ(scene->nextButton()->numberOfRunningActions(), 0);  // still held at the end
    EXPECT_FLOAT_EQ(scene->nextButton()->scaleX(), layoutMeanScale());
    h.up(down.x, down.y);

    // Scrolled back to the top, Next stays.
    const eng::Vec2 up = on(kUp);
    h.down(up.x, up.y);
    h.frames(90);
    h.up(up.x, up.y);
    EXPECT_EQ(pageY(), -357);
    EXPECT_FLOAT_EQ(scene->nextButton()->scaleX(), layoutMeanScale());
}

TEST_F(FacebookViewTest, NextLeadsOnOnceWithASparkleAndItsSound) {
    // Before the end Next cannot be hit where it will be.
    h.step(2.1);
    tapOn(scene->nextButton());
    h.step(1.5);
    EXPECT_EQ(h.runningSceneName(), "FacebookView");

    scrollToTheEnd();
    h.clearRecords();
    tapOn(scene->nextButton());
    EXPECT_TRUE(h.soundStarted("Up-Down Arrow Tap.mp3"));
    EXPECT_TRUE(h.soundStarted("Sparkle 4.mp3"));  // the tap sparkle after the button
    EXPECT_FALSE(h.events("stopAll").empty());
    tapOn(scene->nextButton());
    EXPECT_TRUE(stepUntilScene("Phase2_Character_Select"));
    EXPECT_EQ(created(h, "Phase2_Character_Select"), 1);
}

TEST_F(FacebookViewTest, LevelButtonAndBackKeyReturnWithTheMusicOn) {
    for (bool byButton : {true, false}) {
        SCOPED_TRACE(byButton ? "level button" : "back key");
        if (!byButton) {
            eng::Director::get().replaceScene(FacebookView::createScene());
            h.frames(1);
            scene = h.layerAs<FacebookView>();
            ASSERT_NE(scene, nullptr);
            h.back();  // off for the first two seconds
            h.step(1.5);
            EXPECT_EQ(h.runningSceneName(), "FacebookView");
        }
        h.step(2.1);
        eng::Audio::get().playMusic("level screen.mp3", true);
        h.clearRecords();
        if (byButton) tapOn(scene->levelButton());
        else h.back();
        EXPECT_EQ(h.soundStarted("Up-Down Arrow Tap.mp3"), byButton);
        EXPECT_FALSE(h.events("stopAll").empty());
        EXPECT_TRUE(h.events("musicStop").empty());
        EXPECT_TRUE(stepUntilScene("LevelScreen"));
        EXPECT_EQ(eng::Audio::get().currentMusic(), "level screen.mp3");
    }
}

}  // namespace
