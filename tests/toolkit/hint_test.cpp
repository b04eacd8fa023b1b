/*
 * Follows a hint overlay whose hand fades in and out at a given point, through creation, blinking,
 * hiding and restarting. Each test gets a fresh overlay on layer_, calls BlinkHint or HideHint,
 * then samples position, opacity and running actions as the clock moves on. BlinkHint takes a
 * position, an optional delay and a number of cycles, with -1 for no end. An immediate blink has a
 * cycle of 1.5 s, a delayed one 1.2 s.
 */
#include <gtest/gtest.h>

#include "toolkit/HintAnimation.h"
#include "toolkit/helpers.h"
#include "toolkit_fixture.h"

namespace {

class HintTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        eng::Ptr<HintAnimation> h = HintAnimation::create();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with hint_
        // still null.
        ASSERT_NE(h, nullptr);
        layer_->addChild(h, 1000);
        hint_ = h.get();
    }
    // Shown as a person would see it: visible, not transparent, not at scale 0.
    bool handShown() const {
        // Position plays no part here: a hand that is merely parked far away still counts as
        // shown, so hiding takes more than moving it.
        const eng::Sprite* hand = hint_->hand();
        return hand->isVisible() && hand->opacity() > 0 && hand->scaleX() != 0 && hand->scaleY() != 0;
    }
    // Not an owner: once SetUp returns, the overlay lives on through the layer that holds it.
    HintAnimation* hint_ = nullptr;
};

TEST_F(HintTest, CreatedHiddenAndParked) {
    const float mean = layoutMeanScale();
    EXPECT_EQ(hint_->hand()->imageName(), "Common_Indication_Hand.png");
    EXPECT_EQ(hint_->hand()->opacity(), 0);
    EXPECT_EQ(hint_->hand()->position(), eng::Vec2(1000000, 1000000));
    EXPECT_FLOAT_EQ(hint_->hand()->scaleX(), mean);
    EXPECT_EQ(hint_->hand()->localZOrder(), 1);
    EXPECT_EQ(hint_->roundMarker()->opacity(), 0);
    EXPECT_EQ(hint_->roundMarker()->position(), eng::Vec2(1000000, 1000000));
    EXPECT_FALSE(hint_->secondHand()->isVisible());
    EXPECT_EQ(hint_->secondHand()->anchorPoint(), eng::Vec2(0, 1));
    EXPECT_EQ(hint_->arrow()->position(), eng::Vec2(10000, 10000));
    EXPECT_EQ(hint_->arrow()->localZOrder(), 20);
}

TEST_F(HintTest, ImmediateBlinkCyclesEveryOneAndAHalfSeconds) {
    hint_->BlinkHint(eng::Vec2(300, 200), 2);
    EXPECT_EQ(hint_->hand()->position(), eng::Vec2(300, 200));
    step(0.25);
    EXPECT_NEAR(hint_->hand()->opacity(), 127, 3);  // half-way through the fade in
    step(0.25);
    EXPECT_EQ(hint_->hand()->opacity(), 255);
    // This reaches 1.3 s, where the hand is transparent again. The next 0.7 s lead to 2.0 s: the
    // rest of the first cycle up to 1.5 s, then a full 0.5 s fade in.
    step(0.5 + 0.3);
    EXPECT_EQ(hint_->hand()->opacity(), 0);
    step(0.2 + 0.5);  // second cycle, faded in
    EXPECT_EQ(hint_->hand()->opacity(), 255);
    EXPECT_FLOAT_EQ(hint_->hand()->scaleX(), layoutMeanScale());
    step(1.0 + 2 * kFrame);  // two cycles done
    EXPECT_EQ(hint_->hand()->opacity(), 0);
    EXPECT_EQ(hint_->hand()->numberOfRunningActions(), 0);
}

TEST_F(HintTest, DelayedBlinkShowsNothingDuringItsDelay) {
    // The overlay was created before this resize, so the scale of 2 expected after the delay shows
    // that the blink uses the current window and not the one at creation.
    setWindow(2048, 1536);
    // Even a hand that was fully shown by a running blink disappears at once.
    for (bool wasBlinking : {false, true}) {
        SCOPED_TRACE(wasBlinking ? "after a blink" : "fresh");
        if (wasBlinking) {
            hint_->BlinkHint(eng::Vec2(100, 100), -1);
            step(0.6);
            ASSERT_TRUE(handShown());
        }
        hint_->BlinkHint(eng::Vec2(400, 300), 1.0f, 1);
        EXPECT_EQ(hint_->hand()->position(), eng::Vec2(400, 300));
        // Stopping half a frame early keeps rounding in the clock from adding a pass at the very
        // moment the hand may appear.
        const double until = now() + 1.0 - kFrame / 2;
        while (now() < until) {
            EXPECT_FALSE(handShown()) << "at " << now();
            frames(1);
        }
        frames(1);
        EXPECT_FLOAT_EQ(hint_->hand()->scaleX(), 2);
        EXPECT_FLOAT_EQ(hint_->hand()->scaleY(), 2);
        // A fresh hand's first fade in starts from transparent.
        if (!wasBlinking) {
            EXPECT_LT(hint_->hand()->opacity(), 40);
        }
        step(0.3);
        EXPECT_EQ(hint_->hand()->opacity(), 255);
        // Together with the 0.3 s fade in above, these steps make up the 1.2 s cycle, plus one
        // frame for the finished action to go.
        step(0.5 + 0.2 + 0.2 + kFrame);  // one cycle of 1.2 s in all
        EXPECT_EQ(hint_->hand()->opacity(), 0);
        EXPECT_EQ(hint_->hand()->numberOfRunningActions(), 0);
    }
}

TEST_F(HintTest, HideStopsAnEndlessBlinkAndANewBlinkStartsFromTransparent) {
    hint_->BlinkHint(eng::Vec2(300, 200), -1);
    step(0.6);
    ASSERT_TRUE(handShown());
    hint_->HideHint();
    EXPECT_EQ(hint_->hand()->position(), eng::Vec2(10000, 100000));
    EXPECT_EQ(hint_->roundMarker()->position(), eng::Vec2(10000, 100000));
    EXPECT_EQ(hint_->arrow()->position(), eng::Vec2(10000, 10000));
    EXPECT_EQ(hint_->secondHand()->position(), eng::Vec2(10000, 10000));
    // Five seconds cover several cycles of the endless blink, so one that was still running would
    // show the hand at one of these samples.
    for (int i = 0; i < 5; ++i) {
        step(1.0);
        EXPECT_FALSE(handShown());
    }
    hint_->BlinkHint(eng::Vec2(700, 500), 1);
    EXPECT_EQ(hint_->hand()->position(), eng::Vec2(700, 500));
    frames(1);
    EXPECT_LT(hint_->hand()->opacity(), 20);
    step(0.5);
    EXPECT_EQ(hint_->hand()->opacity(), 255);
}

TEST_F(HintTest, NewBlinkReplacesTheRunningOne) {
    // This endless blink would start after 1.0 s. The 1.5 s step below goes past that, so if it
    // had survived, it would have had time to act.
    hint_->BlinkHint(eng::Vec2(300, 200), 1.0f, -1);
    hint_->BlinkHint(eng::Vec2(600, 400), 3);
    EXPECT_EQ(hint_->hand()->numberOfRunningActions(), 1);
    step(1.5);
    EXPECT_EQ(hint_->hand()->position(), eng::Vec2(600, 400));
}

TEST_F(HintTest, HideOnAnIdleOverlayShowsNothing) {
    hint_->HideHint();
    frames(2);
    EXPECT_FALSE(handShown());
    EXPECT_EQ(hint_->roundMarker()->opacity(), 0);
    EXPECT_FALSE(hint_->secondHand()->isVisible());
}

}  // namespace
