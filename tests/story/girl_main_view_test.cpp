// The story's opening as a child meets it: the girl's first line, the inbox
// with its blinking icon and staggered messages, her decision, the boys'
// pages with their lines at their times, and the ways out.
#include <gtest/gtest.h>

#include "base/globals.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "menus/LevelScreen.h"
#include "story/GirlMainView.h"
#include "story_test.h"
#include "toolkit/HintAnimation.h"
#include "toolkit/PopUpClass.h"
#include "toolkit/helpers.h"

using story_test::kSlack;
using story_test::playing;
using story_test::SoundClock;
using Step = GirlMainView::Step;

namespace {

class GirlMainViewTest : public SceneTest<GirlMainView> {
protected:
    // The middle of the blinking icon, where a child's finger lands.
    eng::Vec2 iconArea() const { return scene_test::screenCentre(scene->messageIcon()); }
    // From creation to the inbox with its three messages in.
    void openInboxAndMessages() {
        h.step(2.1);
        tapOn(scene->nextButton());
        h.step(1.1);
        h.tap(iconArea());
        h.step(4.1);
    }
    // On to the girl's decision, Next back.
    void reachDecision() {
        openInboxAndMessages();
        tapOn(scene->nextButton());
        h.step(1.6);
    }
};

// What a child sees as the scene opens: the room, the girl and her
// bubble; the buttons, the inbox, the boys' pages and the invitation wait
// unseen, the buttons in the bottom corners and each boy on his own page.
TEST_F(GirlMainViewTest, TheRoomShowsFirstAndEverythingElseWaitsUnseen) {
    GirlMainView& s = *scene;
    const eng::Size screen = eng::Director::get().winSize();
    auto onScreen = [&](const eng::Node* n) {
        const eng::Rect b = scene_test::screenBox(n);
        return n->isVisible() && n->scaleX() != 0 && b.size.width > 0 && b.maxX() > 0 &&
               b.minX() < screen.width && b.maxY() > 0 && b.minY() < screen.height;
    };
    const eng::Rect room = scene_test::screenBox(s.background());
    EXPECT_TRUE(onScreen(s.background()));
    EXPECT_LE(room.minX(), 0);
    EXPECT_GE(room.maxX(), screen.width);
    const eng::Node* waiting[] = {s.nextButton(), s.levelButton(), s.inboxLayer(), s.characterLayer(),
                                  s.invitation()};
    for (const eng::Node* n : waiting) EXPECT_EQ(n->scaleX(), 0);
    EXPECT_FALSE(s.inboxBackdrop()->isVisible());
    EXPECT_FALSE(s.pagesBackdrop()->isVisible());

    EXPECT_EQ(s.messagePanel()->anchorPoint(), eng::Vec2(0.73f, 1));
    EXPECT_EQ(s.message(2)->anchorPoint(), eng::Vec2(1, 1));
    EXPECT_FLOAT_EQ(s.boy(2)->scaleX(), 0.9f);
    // Both layers wait at scale 0, the inbox under the pages; the bubble and
    // the sparkles above the room.
    for (eng::Layer* l : {s.inboxLayer(), s.characterLayer()}) {
        EXPECT_EQ(l->localZOrder(), 10);
        EXPECT_EQ(l->scaleX(), 0);
    }
    EXPECT_EQ(s.popup()->localZOrder(), 50);
    EXPECT_EQ(s.hint()->parent(), s.inboxLayer());
    EXPECT_EQ(s.hint()->localZOrder(), 1000);
    // The wide layout: the layer narrower, the room's background wider.
    EXPECT_FLOAT_EQ(s.scaleX(), harnessWideLayout().layerScaleX);
    EXPECT_FLOAT_EQ(s.background()->scaleX(), 1.3f);
    EXPECT_EQ(playing(s.girl(), 0), "Idle");
    EXPECT_TRUE(Is_Girl_Main_View);

    h.step(2.1);
    const eng::Node* shown[] = {s.girl(), s.popup()->bubble(), s.nextButton(), s.levelButton()};
    for (const eng::Node* n : shown) EXPECT_TRUE(onScreen(n)) << n->imageName();
    const eng::Vec2 next = scene_test::screenCentre(s.nextButton());
    const eng::Vec2 level = scene_test::screenCentre(s.levelButton());
    EXPECT_LT(next.x, screen.width / 4);
    EXPECT_GT(level.x, screen.width * 3 / 4);
    EXPECT_LT(std::max(next.y, level.y), screen.height / 4);
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(s.boy(n)->parent(), s.page(n));
        EXPECT_EQ(s.page(n)->imageName(), "character_BG_" + std::to_string(n) + ".png");
    }
}

TEST_F(GirlMainViewTest, OpensWithHerThoughtsAndTheButtonsAfterTwoSeconds) {
    // The bubble is open from the start and lays no backdrop over the room.
    EXPECT_EQ(scene->popup()->label()->string(),
              "Valentine's day is about to come and I'm still single!! Let's see if i can find someone "
              "interesting in my inbox.");
    EXPECT_EQ(scene->popup()->bubble()->position(), eng::Vec2(549, 428));
    EXPECT_EQ(scene->popup()->backdropItem()->scaleX(), 0);

    SoundClock clock(h);
    clock.step(1.9);
    EXPECT_NEAR(clock.at("Valentine's day is about.mp3"), 1.0, kSlack);
    EXPECT_EQ(eng::Audio::get().currentMusic(), "level screen.mp3");
    EXPECT_EQ(playing(scene->girl(), 0), "Lipasing");
    // Nothing answers yet: the buttons are at scale 0 and the back key is off.
    EXPECT_EQ(scene->nextButton()->scaleX(), 0);
    h.back();
    clock.tapOn(scene->levelButton());
    EXPECT_EQ(scene->step(), Step::Opening);
    clock.step(0.2);
    EXPECT_FLOAT_EQ(scene->nextButton()->scaleX(), layoutMeanScale());
    EXPECT_FLOAT_EQ(scene->levelButton()->scaleX(), layoutMeanScale());
    EXPECT_EQ(h.runningSceneName(), "GirlMainView");

    // Her lips move for the line's 7.09 s, then her picker takes her on.
    const skel::SkeletonNode* girl = scene->girl();
    const float loop = GetAnimationDuration(girl, "Lipasing");
    clock.step(1.0 + 7.09 - clock.now() - 0.05);
    EXPECT_EQ(playing(girl, 0), "Lipasing");
    while (playing(girl, 0) == "Lipasing" && clock.now() < 12) clock.step(0);
    EXPECT_GE(clock.now(), 1.0 + 7.09);
    EXPECT_LE(clock.now(), 1.0 + 7.09 + loop + kSlack);
}

TEST_F(GirlMainViewTest, InboxOpensAndItsIconRevealsTheMessagesOnce) {
    h.step(2.1);
    tapOn(scene->nextButton());
    EXPECT_EQ(scene->step(), Step::Inbox);
    h.step(1.1);
    EXPECT_FLOAT_EQ(scene->inboxLayer()->scaleX(), POSX);
    EXPECT_TRUE(scene->inboxBackdrop()->isVisible());
    EXPECT_GT(scene->hint()->hand()->numberOfRunningActions(), 0u);
    // The icon blinks: shown half a second, hidden half a second.
    bool sawShown = false, sawHidden = false;
    for (int i = 0; i < 70; ++i) {
        h.frames(1);
        (scene->messageIcon()->isVisible() ? sawShown : sawHidden) = true;
    }
    EXPECT_TRUE(sawShown && sawHidden);

    // A tap beside the icon does nothing at all, not even a sparkle.
    h.clearRecords();
    h.tap(iconArea() + eng::Vec2(-150, -150));
    EXPECT_TRUE(h.soundsStarted().empty());
    EXPECT_EQ(scene->messagePanel()->scaleX(), 0);

    SoundClock clock(h);
    clock.tap(iconArea());
    EXPECT_FALSE(scene->messageIcon()->isVisible());
    EXPECT_EQ(clock.count("Other button.mp3"), 1);
    // Panel at once, then one message a second, each over a second; Next
    // comes back with the third.
    struct Reveal {
        double at;
        eng::Node* node;
    };
    const Reveal reveals[] = {{0, scene->messagePanel()},
                              {1.0, scene->message(1)},
                              {2.0, scene->message(2)},
                              {3.0, scene->message(3)}};
    for (const Reveal& r : reveals) {
        clock.step(r.at + 0.05 - clock.now());
        EXPECT_GT(r.node->scaleX(), 0) << r.at;
        EXPECT_LT(r.node->scaleX(), 0.2f) << r.at;
    }
    EXPECT_EQ(scene->nextButton()->scaleX(), 0);
    clock.step(4.0 - clock.now());
    EXPECT_FLOAT_EQ(scene->message(3)->scaleX(), POSX);
    EXPECT_FLOAT_EQ(scene->nextButton()->scaleX(), layoutMeanScale());

    // The icon's place answers once only.
    h.clearRecords();
    h.tap(iconArea());
    EXPECT_TRUE(h.soundsStarted().empty());
    EXPECT_EQ(scene->step(), Step::Inbox);
}

TEST_F(GirlMainViewTest, ClosingTheInboxBringsHerDecision) {
    openInboxAndMessages();
    SoundClock clock(h);
    clock.tapOn(scene->nextButton());
    EXPECT_EQ(scene->step(), Step::Decision);
    EXPECT_FALSE(scene->inboxBackdrop()->isVisible());
    clock.step(1.6);
    EXPECT_EQ(scene->inboxLayer()->scaleX(), 0);
    EXPECT_NEAR(clock.at("Let me give them a chance.mp3"), 1.0, kSlack);
    EXPECT_EQ(scene->popup()->label()->string(),
              "Let me give them a chance..I will go out with the best one.");
    EXPECT_EQ(playing(scene->girl(), 0), "Lipasing");
    EXPECT_FLOAT_EQ(scene->nextButton()->scaleX(), layoutMeanScale());
    // Her lips move for the line's 3.18 s.
    const skel::SkeletonNode* girl = scene->girl();
    clock.step(1.0 + 3.18 - 0.05 - clock.now());
    EXPECT_EQ(playing(girl, 0), "Lipasing");
    while (playing(girl, 0) == "Lipasing" && clock.now() < 8) clock.step(0);
    EXPECT_LE(clock.now(), 1.0 + 3.18 + GetAnimationDuration(girl, "Lipasing") + kSlack);
}

TEST_F(GirlMainViewTest, BoysSpeakInTurnAndTheInvitationFollows) {
    reachDecision();
    // The boys keep their first pose while their pages are away.
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(playing(scene->boy(n), 0), "") << n;

    SoundClock clock(h);
    clock.tapOn(scene->nextButton());
    EXPECT_EQ(scene->step(), Step::Boys);
    clock.step(0.9);
    EXPECT_FLOAT_EQ(scene->characterLayer()->scaleX(), POSX);
    EXPECT_TRUE(scene->pagesBackdrop()->isVisible());
    EXPECT_EQ(playing(scene->boy(2), 0), "Idle");
    EXPECT_EQ(scene->page(1)->position(), eng::Vec2(375, 384));
    EXPECT_EQ(scene->page(3)->position(), eng::Vec2(1300, 384));  // waits its second
    clock.step(0.7);
    EXPECT_EQ(scene->page(2)->position(), eng::Vec2(512, 384));
    EXPECT_EQ(scene->page(3)->position(), eng::Vec2(649, 384));

    struct Line {
        int boy;
        double at;  // his beat
        eng::Vec2 bubble;
        float bubbleScaleX;
        const char* text;
        const char* voice;
        double voiceDelay, pickerRestart;
    };
    const Line lines[] = {
        {1,
         1.5,
         {166, 352},
         -1,
         "I wanna win her heart. Is there anyway?",
         "I wanna win her heart, is there any way.mp3",
         0.8,
         3.8},
        {2,
         4.7,
         {497, 357},
         -1,
         "I have the best dressing sense and smile. May be there is a chance.",
         "I have the best dressing sense.mp3",
         0.6,
         4.6},
        {3,
         9.3,
         {881, 318},
         1,
         "OOhh!! She said yes..it's crazy, what to do?",
         "oh she said yes its crazy  what to do.mp3",
         0.6,
         3.7},
    };
    for (const Line& l : lines) {
        SCOPED_TRACE(l.boy);
        const skel::SkeletonNode* boy = scene->boy(l.boy);
        // The bubble reopens 0.8 s after his beat, mirrored for boys 1 and 2.
        clock.step(l.at + 0.8 + 0.25 - clock.now());
        EXPECT_EQ(scene->popup()->label()->string(), l.text);
        EXPECT_EQ(scene->popup()->bubble()->position(), l.bubble);
        EXPECT_FLOAT_EQ(scene->popup()->bubble()->scaleX(), l.bubbleScaleX);
        EXPECT_NEAR(clock.at(l.voice), l.at + l.voiceDelay, kSlack);
        EXPECT_EQ(playing(boy, 0), "Lipasing");
        // His lips move until his picker comes back, R seconds after his beat.
        const double back = l.at + l.pickerRestart;
        clock.step(back - 0.05 - clock.now());
        EXPECT_EQ(playing(boy, 0), "Lipasing");
        while (playing(boy, 0) == "Lipasing" && clock.now() < back + 5) clock.step(0);
        EXPECT_LE(clock.now(), back + GetAnimationDuration(boy, "Lipasing") + kSlack);
    }
    // The girl invites at 13.0.
    clock.step(13.0 + 0.85 - clock.now());
    EXPECT_FLOAT_EQ(scene->invitation()->scaleX(), POSX);
    EXPECT_NEAR(clock.at("let me visit her facebook page.mp3"), 13.6, kSlack);
    EXPECT_EQ(playing(scene->girl(), 0), "Lipasing");

    // Next runs the sequence throughout: a tap on it now does nothing.
    scene->nextButton()->setScale(layoutMeanScale());
    clock.tapOn(scene->nextButton());
    EXPECT_EQ(scene->step(), Step::Boys);
    scene->nextButton()->setScale(0);
    clock.step(16.0 + 0.25 - clock.now());
    EXPECT_GT(scene->nextButton()->scaleX(), 0);
    EXPECT_LT(scene->nextButton()->scaleX(), POSX);
    clock.step(0.3);
    EXPECT_FLOAT_EQ(scene->nextButton()->scaleX(), POSX);
    EXPECT_EQ(clock.count("let me visit her facebook page.mp3"), 1);

    tapOn(scene->nextButton());
    EXPECT_TRUE(stepUntilScene("FacebookView"));
}

TEST_F(GirlMainViewTest, NextAnswersOnceWhileItScalesOut) {
    h.step(2.1);
    tapOn(scene->nextButton());
    h.step(0.1);
    scene->nextButton()->setScale(layoutMeanScale());  // still running its scale-out
    tapOn(scene->nextButton());
    EXPECT_EQ(scene->step(), Step::Inbox);
}

TEST_F(GirlMainViewTest, TapsElsewhereSparkleOutsideTheInbox) {
    h.step(2.1);
    h.clearRecords();
    h.tap(300, 600);
    EXPECT_TRUE(h.soundStarted("Sparkle 4.mp3"));
    EXPECT_EQ(scene->step(), Step::Opening);
}

// The Level button and the back key, from the opening and from the boys.
TEST_F(GirlMainViewTest, LevelButtonAndBackKeyLeaveWithTheMusicOn) {
    enum class Way { Level, Back };
    bool first = true;
    for (Way way : {Way::Level, Way::Back}) {
        for (bool boys : {false, true}) {
            SCOPED_TRACE(testing::Message() << (way == Way::Level ? "level" : "back") << boys);
            if (!first) {
                eng::Director::get().replaceScene(GirlMainView::createScene());
                h.frames(1);
                scene = h.layerAs<GirlMainView>();
                ASSERT_NE(scene, nullptr);
            }
            first = false;
            if (boys) {
                reachDecision();
                tapOn(scene->nextButton());
                h.step(2.5);  // boy 1 speaks
            } else {
                h.step(2.1);
            }
            h.clearRecords();
            if (way == Way::Level) tapOn(scene->levelButton());
            else h.back();
            EXPECT_FALSE(h.events("stopAll").empty());
            EXPECT_TRUE(h.events("musicStop").empty());
            EXPECT_EQ(eng::Audio::get().currentMusic(), "level screen.mp3");
            EXPECT_EQ(h.soundStarted("Other button.mp3"), way == Way::Level);
            // Input is off on the way out: Next does nothing any more.
            tapOn(scene->nextButton());
            EXPECT_EQ(scene->step(), boys ? Step::Boys : Step::Opening);
            EXPECT_TRUE(stepUntilScene("LevelScreen"));
            // Nothing of the scene follows it: boy 2's line never comes.
            h.step(3.0);
            EXPECT_FALSE(h.soundStarted("I have the best dressing sense.mp3"));
        }
    }
}

}  // namespace
