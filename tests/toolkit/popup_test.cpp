/*
 * Drives a `PopUpClass` through its closed, open and delayed-reopen states on the toolkit test
 * stage and checks what a player would see and hear. Each test changes the popup through its
 * public calls, moves the clock with `step` or `tap`, then reads the bubble, label and backdrop
 * back. The globals `Is_Popup_Open` and `Is_Girl_Main_View` outlive a test, so they are cleared on
 * both sides of it. Times are given in seconds but pass as 1/60 s frames, so checks at a deadline
 * step one frame beyond it.
 */
#include <gtest/gtest.h>

#include "base/globals.h"
#include "engine/director.h"
#include "engine/input.h"
#include "toolkit/PopUpClass.h"
#include "toolkit/helpers.h"
#include "toolkit_fixture.h"

namespace {

class PopupTest : public ToolkitTest {
protected:
    // The base set-up must run first, since it makes `layer_`. A failed `ASSERT_NE` leaves
    // `popup_` null, and gtest then skips the test body.
    void SetUp() override {
        ToolkitTest::SetUp();
        Is_Popup_Open = false;
        Is_Girl_Main_View = false;
        eng::Ptr<PopUpClass> p = PopUpClass::create();
        ASSERT_NE(p, nullptr);
        layer_->addChild(p, 50);
        // A plain pointer is enough because the layer holds the popup once `p` goes out of scope.
        // It must not be used after the base tear-down.
        popup_ = p.get();
    }
    void TearDown() override {
        Is_Popup_Open = false;
        Is_Girl_Main_View = false;
        ToolkitTest::TearDown();
    }
    // The label's position measured from the bubble's centre instead of its lower left corner. In
    // a 300 by 240 bubble, a label at (125, 110) gives (-25, -10).
    eng::Vec2 labelOffset() const {
        const eng::Size b = popup_->bubble()->contentSize();
        const eng::Vec2 p = popup_->label()->position();
        return {p.x - b.width / 2, p.y - b.height / 2};
    }
    PopUpClass* popup_ = nullptr;
};

TEST_F(PopupTest, CreatedClosed) {
    EXPECT_EQ(popup_->bubble()->imageName(), "Main_popup.png");
    EXPECT_FLOAT_EQ(popup_->bubble()->scaleX(), 0);
    EXPECT_FLOAT_EQ(popup_->bubble()->scaleY(), 0);
    EXPECT_EQ(popup_->bubble()->position(), eng::Vec2(512, 384));
    EXPECT_FLOAT_EQ(popup_->backdropItem()->scaleX(), 0);
    EXPECT_EQ(popup_->backdropItem()->opacity(), 250);
    EXPECT_FALSE(popup_->backdropMenu()->isEnabled());
    EXPECT_EQ(popup_->label()->string(), "");
    EXPECT_EQ(popup_->label()->box(), eng::Size(207, 190));
    // The outer parentheses keep the macro from splitting the braced colour at its commas.
    EXPECT_EQ(popup_->label()->textColor(), (eng::Color4B{115, 66, 188, 255}));
    EXPECT_EQ(popup_->label()->overflow(), eng::Overflow::Shrink);
    EXPECT_EQ(labelOffset(), eng::Vec2(-25, -10));
    EXPECT_FALSE(Is_Popup_Open);
}

TEST_F(PopupTest, LabelIsPlacedAndSizedByTheTextsLengthInBytes) {
    struct Case {
        std::string text;
        eng::Vec2 offset;
        eng::Size box;
    };
    // Neighbouring rows such as 10 and 11, 60 and 61, or 100 and 101 bytes pin down where the
    // layout changes. A row's text is the only input that varies.
    const Case cases[] = {
        {"", {-25, -50}, {110, 180}},
        {std::string(10, 'a'), {-25, -50}, {110, 180}},
        {std::string(11, 'a'), {-25, -20}, {110, 180}},
        {std::string(30, 'a'), {-25, -10}, {120, 180}},
        {std::string(40, 'a'), {-25, -5}, {130, 180}},
        {std::string(60, 'a'), {-25, -5}, {150, 180}},
        {std::string(61, 'a'), {-25, -3}, {207, 161}},
        {std::string(100, 'a'), {-25, -1}, {210, 171}},
        {std::string(101, 'a'), {-25, 0}, {215, 185}},
        // Six characters of two bytes each: 12 bytes, the second row.
        {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", {-25, -20}, {110, 180}},
    };
    for (const Case& c : cases) {
        // The popup is not closed between rows, so each call has to replace the previous layout
        // completely. No frame is stepped before the checks: the label is placed at once, not by
        // the animation.
        popup_->setPopUpImgPosition(eng::Vec2(600, 400), 1, 1, c.text);
        SCOPED_TRACE(testing::Message() << c.text.size() << " bytes");
        EXPECT_EQ(labelOffset(), c.offset);
        EXPECT_EQ(popup_->label()->box(), c.box);
        EXPECT_EQ(popup_->label()->string(), c.text);
    }
}

TEST_F(PopupTest, OpeningScalesTheBubbleInWithItsSound) {
    struct Case {
        float sx, sy, labelScaleX;
    };
    // The label takes only the sign of the horizontal scale, not its size: -1 gives -1, while 0.8
    // gives 1. From the second case on, the popup is still open, and opening again must restart
    // the bubble from scale 0.
    for (const Case c : {Case{1, 1, 1}, Case{-1, 1, -1}, Case{0.8f, 0.9f, 1}}) {
        played_.clear();
        popup_->setPopUpImgPosition(eng::Vec2(190, 207), c.sx, c.sy, "Hello there");
        EXPECT_TRUE(Is_Popup_Open);
        EXPECT_EQ(popup_->bubble()->position(), eng::Vec2(190, 207));
        EXPECT_EQ(popup_->bubble()->anchorPoint(), eng::Vec2(1, 0));
        EXPECT_FLOAT_EQ(popup_->bubble()->scaleX(), 0);
        // A mirrored bubble mirrors its label back, so the text reads.
        EXPECT_FLOAT_EQ(popup_->label()->scaleX(), c.labelScaleX);
        EXPECT_EQ(soundFiles(), std::vector<std::string>{"Thinking pop up.mp3"});
        // Opening takes 0.2 s, or 12 frames. Six frames in, the bubble is near half its target,
        // 0.4 for a target of 0.8; the next step brings the total to 13 frames, just past the end.
        step(0.1);
        EXPECT_NEAR(popup_->bubble()->scaleX(), c.sx / 2, 0.02);
        step(0.1 + kFrame);
        EXPECT_FLOAT_EQ(popup_->bubble()->scaleX(), c.sx);
        EXPECT_FLOAT_EQ(popup_->bubble()->scaleY(), c.sy);
    }
    popup_->closePopup();
    EXPECT_FALSE(Is_Popup_Open);
    // The list was last cleared before the third opening, so it holds that opening's sound and
    // this close's.
    EXPECT_EQ(soundCount("Thinking pop up.mp3"), 2);
    step(0.2 + kFrame);
    EXPECT_FLOAT_EQ(popup_->bubble()->scaleX(), 0);
    EXPECT_FLOAT_EQ(popup_->bubble()->scaleY(), 0);
}

TEST_F(PopupTest, BackdropBlocksTouchesOnlyOutsideTheGirlsScenes) {
    int sceneTouches = 0;
    eng::Ptr<eng::TouchListener> l = eng::TouchListener::create();
    l->onBegan = [&](eng::Touch*) {
        ++sceneTouches;
        return true;
    };
    eng::Director::get().dispatcher().addWithSceneGraphPriority(l, layer_);

    struct Case {
        bool girlMainView;
        bool open;
        int expectedTouches;
    };
    const Case cases[] = {
        {false, false, 1},  // closed: nothing in the way
        {false, true, 0},   // open: the backdrop takes the touch
        {true, true, 1},    // the girl's scenes open it without a backdrop
    };
    for (const Case& c : cases) {
        // The popup is told directly whether to block touches. The third row passes false, so the
        // tap reaches the scene although the popup is open.
        popup_->setSwallowsTouches(!c.girlMainView);
        sceneTouches = 0;
        if (c.open) popup_->setPopUpImgPosition(eng::Vec2(600, 400), 1, 1, "Hi");
        step(0.3);
        tap(100, 100);  // away from the bubble
        EXPECT_EQ(sceneTouches, c.expectedTouches) << "girl view " << c.girlMainView << " open " << c.open;
        popup_->closePopup();
        step(0.3);
    }
    // Closing lifts the backdrop again.
    popup_->setSwallowsTouches(true);
    popup_->setPopUpImgPosition(eng::Vec2(600, 400), 1, 1, "Hi");
    // There is no step between the close and the tap, so the backdrop must let touches through at
    // once, before the bubble has finished shrinking.
    popup_->closePopup();
    sceneTouches = 0;
    tap(100, 100);
    EXPECT_EQ(sceneTouches, 1);
}

TEST_F(PopupTest, TwoReopensWithinTheDelayOpenTwiceAndTheLaterTextStays) {
    popup_->setPopUpImgPosition(eng::Vec2(600, 400), 1, 1, "first");
    step(0.5);
    // Drops the sound of the first opening, so that the count at the end covers only the closes
    // and reopens that follow.
    played_.clear();
    popup_->repeateOpenPopUp(eng::Vec2(300, 300), 1, 1, "second");
    EXPECT_FALSE(Is_Popup_Open);
    step(0.3);
    popup_->repeateOpenPopUp(eng::Vec2(350, 320), -1, 1, "third");
    // A plain close does not call the reopens off.
    popup_->closePopup();
    // 18 frames have passed since the first reopen was asked for, and 31 more make 49, one past
    // its 48-frame delay. The second reopen is due at frame 66, so "second" must still show here.
    step(0.5 + kFrame);  // 0.8 s after the first reopen
    EXPECT_TRUE(Is_Popup_Open);
    EXPECT_EQ(popup_->label()->string(), "second");
    EXPECT_EQ(popup_->bubble()->position(), eng::Vec2(300, 300));
    step(0.3);  // 0.8 s after the second
    EXPECT_EQ(popup_->label()->string(), "third");
    EXPECT_EQ(popup_->bubble()->position(), eng::Vec2(350, 320));
    step(0.3);
    EXPECT_FLOAT_EQ(popup_->bubble()->scaleX(), -1);
    EXPECT_EQ(popup_->label()->string(), "third");
    // Three closes and two openings, each with the pop sound.
    EXPECT_EQ(soundCount("Thinking pop up.mp3"), 5);
}

}  // namespace
