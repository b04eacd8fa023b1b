// The shared scene frame and the round fade, on small test scenes.

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/audio.h"
#include "engine/director.h"
#include "engine/input.h"
#include "engine/texture.h"
#include "engine_ext/TransitionRoundFade.h"
#include "support/harness.h"
#include "toolkit/scene_frame.h"

namespace {

// A scene that counts what reaches it.
class ProbeScene : public SceneFrame {
public:
    // sceneWithLayer creates the layer without arguments, so the options and the name travel
    // through these statics. They have to be set before each creation, which probeScene does.
    static SceneFrameOptions nextOptions;
    static std::string nextName;

    bool init() override {
        // The name is copied because nextName changes for the next probe while this one may still
        // be running, as in a fade between two of them.
        name_ = nextName;
        // The frame's setup brackets the scene's own: beginCreation comes first and its failure
        // ends init, then the nodes are added, and finishCreation comes last.
        if (!beginCreation(nextOptions)) return false;
        auto bg = eng::Sprite::create("splash.png");
        bg->setPosition(512, 384);
        addChild(bg);
        // The plain pointer owns nothing. It stays usable because addChild made the layer hold the
        // sprite.
        background = bg.get();
        fullScreenBackground(background);
        // The button is given at x = 60 and tied to the left edge, so the wide layout moves it
        // outwards. The resize test follows that shift.
        edgeButton =
            buildPlace(this, "Setting_Prev.png", {60, 710}, 0, {0.5f, 0.5f}, Edge::Left, First::Shown, 1);
        finishCreation();
        return true;
    }
    const char* sceneName() const override { return name_.c_str(); }
    void Start_Vocal(float) override { ++vocals; }
    bool onTouchBegan(eng::Touch*) override {
        ++began;
        return false;  // the frame still claims the touch
    }
    void onTouchMoved(eng::Touch*) override { ++moved; }
    void onTouchEnded(eng::Touch*) override { ++ended; }
    void onBackKey() override { ++backs; }

    int vocals = 0, began = 0, moved = 0, ended = 0, backs = 0;
    eng::Sprite* background = nullptr;
    eng::Sprite* edgeButton = nullptr;

private:
    std::string name_;
};
SceneFrameOptions ProbeScene::nextOptions;
std::string ProbeScene::nextName = "Probe";

// The statics are filled first because init reads them during the creation that follows.
eng::Ptr<eng::Scene> probeScene(const SceneFrameOptions& o, const std::string& name = "Probe") {
    ProbeScene::nextOptions = o;
    ProbeScene::nextName = name;
    return sceneWithLayer<ProbeScene>();
}

// The first switch kind turns off the scene's own touch listener, and the second turns off the
// whole dispatcher, the back key included.
constexpr SceneFrameOptions kOwn{"Lovrelle : Probe", TouchSwitchKind::OwnListener,
                                 BackKeyCreation::AtCreation};
constexpr SceneFrameOptions kWhole{"Lovrelle : Probe", TouchSwitchKind::WholeDispatch,
                                   BackKeyCreation::AtCreation};
// Here the back key listener does not exist until the key is first enabled, so backKeyListener()
// is null right after creation.
constexpr SceneFrameOptions kLateKey{"Lovrelle : Probe", TouchSwitchKind::WholeDispatch,
                                     BackKeyCreation::OnFirstEnable};
// The extra false drops the two host calls about the promotion. The analytics call remains.
constexpr SceneFrameOptions kNoPromotion{"Lovrelle : Probe", TouchSwitchKind::WholeDispatch,
                                         BackKeyCreation::AtCreation, false};

class Frame : public ::testing::Test {
protected:
    void SetUp() override {
        // Every test gets a new fixture and so a launch of its own. The records are cleared after
        // it, so checks on host calls and events see just what the probe scenes cause.
        h.launch();
        h.clearRecords();
    }
    // Runs a probe scene directly (no transition) and returns its layer.
    ProbeScene* run(const SceneFrameOptions& o, const std::string& name = "Probe") {
        eng::Director::get().replaceScene(probeScene(o, name));
        // The replacement takes effect on the next frame, so one frame has to pass before the new
        // layer can be found.
        h.frames(1);
        auto* p = h.layerAs<ProbeScene>();
        // EXPECT is used because the ASSERT macros return without a value and cannot be used in a
        // function that returns one.
        EXPECT_NE(p, nullptr);
        return p;
    }
    GameHarness h;
};

TEST_F(Frame, CreationSendsAnalyticsThenHidesThePromotion) {
    run(kOwn);
    using Call = std::pair<std::string, std::string>;
    // The whole list is compared, so the order counts and an extra host call fails the test.
    EXPECT_EQ(
        h.hostCalls(),
        (std::vector<Call>{{"sendScreen", "Lovrelle : Probe"}, {"mainScreenFalse", ""}, {"hideMore", ""}}));
    ASSERT_FALSE(h.events("create").empty());
    EXPECT_EQ(GameHarness::field(h.events("create").back(), "scene"), "Probe");
}

TEST_F(Frame, ScenesWithoutPromotionCallsOnlySendTheirName) {
    run(kNoPromotion);
    EXPECT_TRUE(h.hostCalled("sendScreen", "Lovrelle : Probe"));
    EXPECT_FALSE(h.hostCalled("hideMore"));
    EXPECT_FALSE(h.hostCalled("mainScreenFalse"));
}

TEST_F(Frame, OpeningVoiceOverComesOnceAfterOneSecond) {
    ProbeScene* p = run(kOwn);
    // The checks at 0.9 s and 1.1 s bracket the one-second delay, and the extra three seconds
    // would reveal a repeating timer.
    h.step(0.9);
    EXPECT_EQ(p->vocals, 0);
    h.step(0.2);
    EXPECT_EQ(p->vocals, 1);
    h.step(3.0);
    EXPECT_EQ(p->vocals, 1);
}

TEST_F(Frame, BackKeyAnswersOnlyAfterTwoSecondsAndOnlyKeySix) {
    for (const SceneFrameOptions& o : {kOwn, kLateKey}) {
        ProbeScene* p = run(o);
        // Both ways of creating the listener have to behave alike to the player. They differ just
        // in whether the listener already exists before the key is enabled.
        EXPECT_EQ(p->backKeyListener() != nullptr, o.backKey == BackKeyCreation::AtCreation);
        h.back();
        h.step(1.7);
        h.back();
        EXPECT_EQ(p->backs, 0);
        // The steps add up to 2.0 s on top of the frame that run() already spent, so the delay has
        // passed by now.
        h.step(0.3);
        ASSERT_NE(p->backKeyListener(), nullptr);
        h.back();
        EXPECT_EQ(p->backs, 1);
        for (eng::KeyCode k :
             {eng::KeyCode::Enter, eng::KeyCode::Space, eng::KeyCode::Left, eng::KeyCode::Other})
            h.key(int(k));
        EXPECT_EQ(p->backs, 1);
        // The key can be switched off again after its delay, and the count of 1 shows that the
        // later press was not heard.
        p->DisableKeyBack();
        h.back();
        EXPECT_EQ(p->backs, 1);
    }
}

TEST_F(Frame, ATouchOnNothingIsClaimedAndLoggedInLayerSpace) {
    ProbeScene* p = run(kWhole);
    h.down(612, 300);
    h.move(640, 310);
    // The lift at (662, 320) is the point that gets logged. With scales of 0.8 and 0.75 it becomes
    // x = 512 + 187.5 = 699.5 and y = 384 - 85.33 = 298.67, which the log rounds to 700 and 299.
    h.up(662, 320);
    EXPECT_EQ(p->began, 1);
    EXPECT_EQ(p->moved, 1);
    EXPECT_EQ(p->ended, 1);
    // The layer is squeezed about the centre (0.8 across; 0.75 upright at
    // 4:3): 150 units right of centre on screen are 150 / 0.8 = 187.5 in the
    // layer, 64 below it 64 / 0.75 there.
    const float x = 512 + 150 / harnessWideLayout().layerScaleX;
    const float y = 384 - 64 / harnessWideLayout().layerScaleY;
    EXPECT_FLOAT_EQ(p->touchPoint.x, x);
    EXPECT_FLOAT_EQ(p->touchPoint.y, y);
    EXPECT_TRUE(h.logged("Vec2(POSX*" + std::to_string(std::lround(x)) + ",POSY*" +
                         std::to_string(std::lround(y)) + ")"));
}

// The background takes the finger away: the scene hears the end of the
// touch as a lift, but no touch point is logged, and the real lift later
// reaches nobody.
TEST_F(Frame, ACancelledTouchEndsAsALiftWithoutTheLogLine) {
    ProbeScene* p = run(kWhole);
    h.down(612, 300);
    h.move(640, 310);
    h.enterBackground();
    EXPECT_EQ(p->ended, 1);
    // The cancelled touch keeps the position of its last move, y = 310, which is 384 - 310 = 74
    // below the centre.
    EXPECT_FLOAT_EQ(p->touchPoint.y, 384 - 74 / harnessWideLayout().layerScaleY);
    EXPECT_EQ(h.logCount("Vec2(POSX*"), 0);
    h.enterForeground();
    h.up(662, 320);
    EXPECT_EQ(p->ended, 1);
    EXPECT_EQ(h.logCount("Vec2(POSX*"), 0);
}

TEST_F(Frame, WideLayoutSqueezesTheLayerAndWidensBackgrounds) {
    ProbeScene* p = run(kOwn);
    EXPECT_FLOAT_EQ(p->scaleX(), harnessWideLayout().layerScaleX);
    EXPECT_FLOAT_EQ(p->scaleY(), harnessWideLayout().layerScaleY);
    // The factor of 1.3 applies across the screen only, so the upright scale stays at POSY.
    EXPECT_FLOAT_EQ(p->background->scaleX(), 1.3f * POSX);
    EXPECT_FLOAT_EQ(p->background->scaleY(), POSY);
}

// The window changes shape under a running scene: the layer's scale, the
// background's widening and the edge button's place follow it (numbers
// worked out by hand: the screen spans 720 x width / height layer units),
// and back.
TEST_F(Frame, TheWideLayoutFollowsTheWindowWhenItIsResized) {
    ProbeScene* p = run(kOwn);
    const struct {
        eng::Size frame;
        // Scale and position follow from the layer's width. At 20:9 it spans 1600 units, so the
        // scale is 1024 / 1600 = 0.64, and half of the extra 320 units adds 160 to the shift of
        // 132. Windows narrower than 16:9 keep the 1280 units and shrink upright: 576 / 768 = 0.75
        // and 720 / 800 = 0.9.
        float layerX, layerY, buttonX;
    } shapes[] = {
        {{1280, 720}, 0.8f, 1, 60 - 132},      // 16:9: as laid out
        {{1600, 720}, 0.64f, 1, 60 - 292},     // 20:9: 1600 across, the shift 132 + 160
        {{1024, 768}, 0.8f, 0.75f, 60 - 132},  // 4:3: 16:9's picture, room above and below
        {{1280, 800}, 0.8f, 0.9f, 60 - 132},   // 16:10
        {{1280, 720}, 0.8f, 1, 60 - 132},
    };
    for (const auto& s : shapes) {
        SCOPED_TRACE(std::to_string(int(s.frame.width)) + "x" + std::to_string(int(s.frame.height)));
        // No frame is stepped before the checks, so the layout has to be redone within this call.
        eng::Director::get().setFrameSize(s.frame);
        EXPECT_FLOAT_EQ(p->scaleX(), s.layerX);
        EXPECT_FLOAT_EQ(p->scaleY(), s.layerY);
        // The background is never stretched: it reaches past its picture.
        EXPECT_FLOAT_EQ(p->background->scaleX(), 1.3f);
        EXPECT_FLOAT_EQ(p->background->scaleY(), 1);
        const eng::Rect box = p->background->boundingBox();
        // World space is the 1024 by 768 design area, whatever the window's shape. Both corners of
        // the background have to lie on or outside it, with 0.01 allowed for rounding.
        const eng::Vec2 low = p->toWorldSpace(box.origin), high = p->toWorldSpace({box.maxX(), box.maxY()});
        EXPECT_LE(low.x, 0.01f);
        EXPECT_LE(low.y, 0.01f);
        EXPECT_GE(high.x, 1024 - 0.01f);
        EXPECT_GE(high.y, 768 - 0.01f);
        EXPECT_NEAR(p->edgeButton->position().x, s.buttonX, 1e-3);
        // The button stays as far from the screen's side as at 16:9: 56
        // pixels of a 720-pixel-high picture.
        const float pictureHeight = std::min(s.frame.height, s.frame.width * 9 / 16);
        // At 16:9 the button at -72 lands at 512 - 584 x 0.8 = 44.8 design units, which is 44.8 x
        // 1280 / 1024 = 56 pixels.
        const float screenX = p->toWorldSpace(p->edgeButton->position()).x * s.frame.width / 1024;
        EXPECT_NEAR(screenX * 720 / pictureHeight, 56, 0.5f);
        // A tap where it is drawn presses it.
        h.tap(p->toWorldSpace(p->edgeButton->position()));
        EXPECT_TRUE(p->touchHits(p->edgeButton));
    }
    // The frame size belongs to the Director and not to the scene, so it is put back at the end.
    eng::Director::get().setFrameSize(harnessDefaultFrame());
}

TEST_F(Frame, WholeDispatchOffSilencesEvenTheBackKey) {
    ProbeScene* p = run(kWhole);
    // The back key needs its two seconds first. Without this wait its silence below would say
    // nothing about the switch.
    h.step(2.1);
    p->Touch_Disable();
    h.back();
    h.tap(100, 100);
    EXPECT_EQ(p->backs, 0);
    EXPECT_EQ(p->began, 0);
    p->Touch_Enable();
    h.back();
    h.tap(100, 100);
    EXPECT_EQ(p->backs, 1);
    EXPECT_EQ(p->began, 1);
}

TEST_F(Frame, OwnListenerSwitchLeavesTheBackKeyAlone) {
    ProbeScene* p = run(kOwn);
    h.step(2.1);
    // This switch turns off the probe's touch listener alone, so the back key still counts while
    // the tap does not.
    p->DisableTouch();
    h.tap(100, 100);
    h.back();
    EXPECT_EQ(p->began, 0);
    EXPECT_EQ(p->backs, 1);
    p->EnableTouch();
    h.tap(100, 100);
    EXPECT_EQ(p->began, 1);
}

TEST_F(Frame, OwnListenerSceneSwitchesInputBackOnAtCreation) {
    ProbeScene* first = run(kWhole);
    // Touch_Disable turns off the Director's dispatcher, which outlives the scene, so the next
    // scene starts with input off unless it turns it on. A scene with its own listener does so at
    // creation, and a whole-dispatch scene does not.
    first->Touch_Disable();
    ProbeScene* own = run(kOwn);
    h.tap(100, 100);
    EXPECT_EQ(own->began, 1);

    own->Touch_Disable();
    ProbeScene* whole = run(kWhole);  // a whole-dispatch scene leaves the switch as it is
    h.tap(100, 100);
    EXPECT_EQ(whole->began, 0);
    EXPECT_FALSE(eng::Director::get().dispatcher().isEnabled());
}

TEST_F(Frame, TapSoundPlaysTheSceneButtonSound) {
    ProbeScene* p = run(kOwn);
    p->Tap_Sound();
    // The options are copied and one field is changed. The first probe leaves tapSound alone and
    // plays the default, otherbutton.mp3.
    SceneFrameOptions phase = kLateKey;
    phase.tapSound = "Tap Button.mp3";
    ProbeScene* q = run(phase);
    q->Tap_Sound();
    EXPECT_EQ(h.soundsStarted(), (std::vector<std::string>{"otherbutton.mp3", "Tap Button.mp3"}));
    EXPECT_EQ(GameHarness::field(h.events("sound").front(), "loop"), "false");
}

TEST_F(Frame, LeavingStopsActionsCallbacksAndEffects) {
    ProbeScene* p = run(kOwn);
    eng::Audio::get().playEffect("otherbutton.mp3");
    // leaveScene takes a function that builds the next scene. The checks that follow run before
    // any time passes, so actions, the pending Start_Vocal and the effects have to stop inside the
    // call itself.
    p->leaveScene([] { return probeScene(kOwn, "Next"); });
    EXPECT_EQ(p->numberOfRunningActions(), 0);
    EXPECT_FALSE(p->isScheduled("Start_Vocal"));
    EXPECT_FALSE(h.events("stopAll").empty());
    h.step(1.1);
    EXPECT_EQ(h.runningSceneName(), "Next");
}

// --- the round fade ----------------------------------------------------------

TEST_F(Frame, RoundFadeTimingAndInputSwitch) {
    ProbeScene* from = run(kWhole, "From");
    // The fade is entered with input already off, and the fade itself turns it back on at the end.
    // The incoming whole-dispatch scene would not do so.
    from->Touch_Disable();  // as a scene does before it leaves
    SceneFrame::replaceWithFade(probeScene(kWhole, "To"));
    h.frames(1);
    ASSERT_TRUE(h.inTransition());
    auto* fade = dynamic_cast<TransitionRoundFade*>(h.runningScene());
    ASSERT_NE(fade, nullptr);
    eng::Sprite* iris = fade->iris();
    ASSERT_NE(iris, nullptr);
    EXPECT_EQ(iris->imageName(), "TransitionRoundFade.png");
    EXPECT_EQ(iris->localZOrder(), 2);
    EXPECT_EQ(iris->position(), eng::Vec2(512, 384));
    // The iris shrinks from 17 to 1 in half a second, or 32 per second. The tolerance of 0.6
    // covers about one frame of that at 60 frames a second.
    EXPECT_NEAR(iris->scaleX(), 17.0f, 0.6f);
    EXPECT_FALSE(eng::Director::get().dispatcher().isEnabled());
    EXPECT_FALSE(fade->incomingShown());

    h.step(0.25);  // halfway through closing
    // Halfway through an even shrink the scale is (17 + 1) / 2 = 9.
    EXPECT_NEAR(iris->scaleX(), 9.0f, 0.6f);
    EXPECT_FALSE(fade->incomingShown());
    h.step(0.25);  // closed: the scenes swap
    EXPECT_NEAR(iris->scaleX(), 1.0f, 0.6f);
    EXPECT_TRUE(fade->incomingShown());
    // The count of 1 at the end of the test includes this tap if it got through, so it also shows
    // that the fade let nothing reach the incoming scene.
    h.tap(100, 100);  // still no input while it runs
    h.step(0.4);
    EXPECT_TRUE(h.inTransition());
    EXPECT_FALSE(eng::Director::get().dispatcher().isEnabled());

    // The steps now add up to 1.05 s: half a second of closing, half a second of opening and a
    // small margin.
    h.step(0.15);
    EXPECT_EQ(h.runningSceneName(), "To");
    EXPECT_TRUE(eng::Director::get().dispatcher().isEnabled());
    EXPECT_FALSE(h.shown("TransitionRoundFade.png"));
    auto* to = h.layerAs<ProbeScene>();
    ASSERT_NE(to, nullptr);
    h.tap(100, 100);
    EXPECT_EQ(to->began, 1);
}

TEST_F(Frame, ReplacementResetsTheOutgoingAndScalesTheIncoming) {
    run(kOwn, "A");
    eng::Scene* a = h.runningScene();
    h.scaleMyView("74");
    // The scaling takes longer than 0.2 s, so an action is still running on A when the replacement
    // comes.
    h.step(0.2);  // mid-way: the banner scaling still runs on A
    // This reference keeps A alive after the Director lets go of it, so its scale and actions can
    // still be read below.
    eng::Ptr<eng::Scene> keep = a;
    eng::Director::get().replaceScene(probeScene(kOwn, "B"));
    h.frames(1);
    EXPECT_FLOAT_EQ(a->scaleY(), 1.0f);
    EXPECT_EQ(a->numberOfRunningActions(), 0);
    // B starts at (74 + 1) / 100 = 0.75 straight away, with no scaling to wait for.
    EXPECT_FLOAT_EQ(h.runningScene()->scaleY(), 0.75f);
}

TEST_F(Frame, ABannerReportedDuringTheFadeReachesTheIncomingScene) {
    run(kOwn, "A");
    SceneFrame::replaceWithFade(probeScene(kOwn, "B"));
    h.step(0.3);
    ASSERT_TRUE(h.inTransition());
    // The running scene is the fade at this moment, so the ratio has to be carried over to B. The
    // fade and any scaling are over after the further second.
    h.scaleMyView("80");
    h.step(1.0);
    ASSERT_EQ(h.runningSceneName(), "B");
    EXPECT_FLOAT_EQ(h.runningScene()->scaleY(), 0.81f);
}

}  // namespace

namespace {

// The iris drawn over the scenes: a quarter of the way through, the
// corners are covered while the centre still shows the scene.
bool isBlack(const eng::Texture& t, int x, int y) {
    // Pixels are stored row by row with four bytes each: in a picture 1024 wide, (4, 4) starts at
    // byte (4 x 1024 + 4) x 4 = 16400. The caller has to keep x and y inside the picture, as
    // nothing is checked here.
    const unsigned char* p = &t.pixels()[size_t(y * t.width() + x) * 4];
    return p[0] < 8 && p[1] < 8 && p[2] < 8;
}

TEST(RoundFadePixels, TheIrisIsDrawnAboveBothScenes) {
    GameHarness::Options o;
    // Drawing is off unless asked for, and screenshots need it. On a machine without an offscreen
    // context the test is skipped and does not fail.
    o.gl = true;
    GameHarness h(o);
    h.launch();
    if (!h.hasGl()) GTEST_SKIP() << "no offscreen GL";
    h.step(2.1);
    ASSERT_EQ(h.runningSceneName(), "MainScreen");
    std::string before = h.writableDir() + "/before.png";
    ASSERT_TRUE(h.screenshot(before));
    SceneFrame::replaceWithFade(probeScene(kOwn, "To"));
    h.frames(1);
    // This is halfway through closing, while the outgoing scene is still the one shown under the
    // iris.
    h.step(0.25);
    ASSERT_TRUE(h.inTransition());
    std::string during = h.writableDir() + "/during.png";
    ASSERT_TRUE(h.screenshot(during));

    auto a = eng::Texture::fromFile(before);
    auto b = eng::Texture::fromFile(during);
    ASSERT_TRUE(a && b);
    // The sample points are given for a picture 1024 pixels wide, so the size has to be right
    // before the pixels are read.
    ASSERT_EQ(b->width(), 1024);
    // The earlier picture is bright at the same points, so the black corners in the later one come
    // from the iris and not from the scene. The two corners tested lie diagonally opposite, each a
    // few pixels in from the edge.
    EXPECT_FALSE(isBlack(*a, 4, 4));
    EXPECT_FALSE(isBlack(*a, 512, 384));
    EXPECT_TRUE(isBlack(*b, 4, 4));
    EXPECT_TRUE(isBlack(*b, 1019, 763));
    EXPECT_FALSE(isBlack(*b, 512, 384));
    // Together with the quarter second before it this makes 1.05 s, so the one-second fade has
    // ended and the new scene runs by itself.
    h.step(0.8);
    EXPECT_EQ(h.runningSceneName(), "To");
}

}  // namespace
