// The scene kit as scenes use it: layout tables, timelines, hit tests at any
// depth, the button press, leaving, and speaking a line.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/globals.h"
#include "engine/actions.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine_ext/skeleton_cache.h"
#include "skeleton/skeleton.h"
#include "support/harness.h"
#include "support/scene_test.h"
#include "toolkit/PopUpClass.h"
#include "toolkit/beats.h"
#include "toolkit/layout.h"
#include "toolkit/narrator.h"
#include "toolkit/scene_frame.h"

namespace {

// Builds a small scene in a simulated game and checks how the toolkit lays it out, animates it,
// reads touches, leaves it and speaks a line. The Kit fixture launches the harness, makes KitScene
// the running scene and clears the recorded events, so a test reads back what its own actions
// caused. Layout rows fill the scene's public fields through member pointers, and later tests
// press, touch and leave by those same fields. Game time advances as a test steps the harness, and
// the state is checked between steps. Speech adds a narrator, a bubble and a skeleton to that
// scene.
constexpr SceneFrameOptions kKitFrame{nullptr, TouchSwitchKind::OwnListener, BackKeyCreation::AtCreation,
                                      false, false};

class KitScene : public SceneFrame {
public:
    static eng::Ptr<eng::Scene> createScene() { return sceneWithLayer<KitScene>(); }
    bool init() override { return initFrame(kKitFrame); }
    const char* sceneName() const override { return "KitScene"; }

    // No row creates this layer. A test adds it to the scene and sets the field before
    // buildLayout, because rows that name it as parent need it when they are built.
    eng::Layer* pages = nullptr;
    // Null until buildLayout writes it through the member pointer in its kRows row.
    eng::Sprite* backdrop = nullptr;
    eng::Sprite* page = nullptr;
    eng::Sprite* next = nullptr;
    eng::Sprite* level = nullptr;
    // Two rows name this vector and each appends to it, so the index follows the row order:
    // messages[0] shows facebook_msg_1.png and messages[1] facebook_msg_2.png.
    std::vector<eng::Sprite*> messages;
};

class Kit : public ::testing::Test {
protected:
    void SetUp() override {
        h.launch();
        eng::Director::get().replaceScene(KitScene::createScene());
        // The frame lets the director carry out the replacement before the layer is looked up.
        h.frames(1);
        scene = h.layerAs<KitScene>();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests use `scene`
        // without a null check of their own.
        ASSERT_NE(scene, nullptr);
        h.clearRecords();
    }
    // Seconds of game time until `done` holds, stepping frame by frame.
    template <class F>
    double secondsUntil(F done, double limit = 30) {
        // The condition is checked before the first step, so one that already holds gives 0. If it
        // does not come true, the loop ends at about `limit` seconds and the caller's EXPECT_NEAR
        // fails on that value instead of hanging.
        double t = 0;
        while (!done() && t < limit) {
            h.frames(1);
            t += GameHarness::kFrame;
        }
        return t;
    }
    GameHarness h;
    KitScene* scene = nullptr;
};

// --- layout tables -------------------------------------------------------------

constexpr Place<KitScene> kRows[] = {
    {&KitScene::backdrop,
     "PopUp_Bg.png",
     {512, 384},
     3,
     &KitScene::pages,
     {0.5f, 0.5f},
     Edge::None,
     First::Hidden},
    {.member = &KitScene::page,
     .image = "GitlMain_faceBookselect.png",
     .at = {516, 376},
     .parent = &KitScene::pages},
    {.member = &KitScene::messages,
     .image = "facebook_msg_1.png",
     .at = {848, 571},
     .parent = &KitScene::page,
     .anchor = {1, 1},
     .first = First::ScaleZero},
    {.member = &KitScene::messages,
     .image = "facebook_msg_2.png",
     .at = {848, 411},
     .parent = &KitScene::page,
     .anchor = {1, 1},
     .first = First::ScaleZero},
    {.member = &KitScene::next,
     .image = "Setting_Next.png",
     .at = {87, 77},
     .z = 99,
     .edge = Edge::Left,
     .scale = 0.5f},
    {.member = &KitScene::level,
     .image = "Setting_Level.png",
     .at = {938, 77},
     .z = 500,
     .edge = Edge::Right},
};

// The order of kRows matters: page stands before the two messages, whose rows take scene->page as
// their parent.
TEST_F(Kit, LayoutRowsBuildInOrderOnTheirParentsWithTheirFirstState) {
    auto pages = eng::Layer::create();
    scene->addChild(pages, 10);
    scene->pages = pages.get();
    buildLayout(*scene, kRows);

    ASSERT_NE(scene->backdrop, nullptr);
    EXPECT_EQ(scene->backdrop->parent(), scene->pages);
    EXPECT_EQ(scene->backdrop->localZOrder(), 3);
    EXPECT_FALSE(scene->backdrop->isVisible());
    EXPECT_EQ(scene->backdrop->imageName(), "PopUp_Bg.png");

    ASSERT_EQ(scene->messages.size(), 2u);
    EXPECT_EQ(scene->messages[1]->imageName(), "facebook_msg_2.png");
    EXPECT_EQ(scene->messages[0]->parent(), scene->page);
    EXPECT_EQ(scene->messages[0]->anchorPoint(), eng::Vec2(1, 1));
    EXPECT_EQ(scene->messages[0]->scaleX(), 0.0f);
    // ScaleZero differs from Hidden: this sprite is visible at scale 0 and can grow into view,
    // while the backdrop above starts invisible.
    EXPECT_TRUE(scene->messages[0]->isVisible());
    EXPECT_EQ(scene->messages[0]->position(), eng::Vec2(848, 571));

    // The edge shift moves edge elements out (by I5_Width at 16:9); the
    // extra scale multiplies the layout scale.
    ASSERT_EQ(I5_Width, 132);
    // Left rows subtract the shift and Right rows add it. With a shift of 132, next goes from x 87
    // to -45 and level from 938 to 1070; y stays as written.
    const float edge = harnessWideLayout().edgeShift;
    EXPECT_EQ(scene->next->position(), eng::Vec2(87 - edge, 77));
    EXPECT_EQ(scene->next->scaleX(), 0.5f);
    EXPECT_EQ(scene->next->localZOrder(), 99);
    EXPECT_EQ(scene->level->position(), eng::Vec2(938 + edge, 77));
    // This row names no parent, so its sprite hangs on the scene layer itself.
    EXPECT_EQ(scene->level->parent(), scene);
}

TEST_F(Kit, LayoutRowOnAMissingParentBuildsNothing) {
    // pages was never made: the rows that hang on it (and on what hangs on
    // it) come out null, the others are built.
    buildLayout(*scene, kRows);
    EXPECT_EQ(scene->backdrop, nullptr);
    EXPECT_EQ(scene->page, nullptr);
    // A row that cannot be built still puts a null in the vector, so indices keep matching the
    // rows and users of the vector have to expect nulls.
    EXPECT_EQ(scene->messages, (std::vector<eng::Sprite*>{nullptr, nullptr}));
    EXPECT_NE(scene->next, nullptr);
}

// The numbers go into the %d places from left to right, without padding.
TEST(KitNames, NumberedFillsThePattern) {
    EXPECT_EQ(numbered("facebook_msg_%d.png", 3), "facebook_msg_3.png");
    EXPECT_EQ(numbered("Phs2_Boy%d_Back_Part.png", 2), "Phs2_Boy2_Back_Part.png");
    EXPECT_EQ(numbered("Item_%d_%d.png", 1, 12), "Item_1_12.png");
}

// --- timelines ---------------------------------------------------------------------

TEST_F(Kit, TimelineRunsEachBeatAtItsAbsoluteTime) {
    std::vector<double> at;
    double clock = 0;
    // Notes the time of the frames finished so far. The loop below adds a frame's length after
    // stepping it, so a mark can read up to a frame early, which the tolerances allow for.
    auto mark = [&] { at.push_back(clock); };
    eng::Ptr<eng::Node> probe = eng::Node::create();
    scene->addChild(probe);
    // Beat times count from the start of the timeline and are not gaps: the second mark comes 3.2
    // s after the first, at 4.7.
    probe->runAction(beat::at({
        {1.5, mark},
        {4.7, mark},
        {9.3, eng::ScaleTo::create(0.5f, 2.0f)},  // a timed beat: the next beat counts from the start
        {9.5, mark},                              // its time has passed (the scale ends at 9.8)
        {16.0, mark},
    }));
    while (clock < 17) {
        h.frames(1);
        clock += GameHarness::kFrame;
    }
    // Five beats give four marks, as the scale beat records nothing.
    ASSERT_EQ(at.size(), 4u);
    EXPECT_NEAR(at[0], 1.5, 0.02);
    EXPECT_NEAR(at[1], 4.7, 0.02);
    EXPECT_NEAR(at[2], 9.8, 0.02);
    // The late beat does not push this one back: after 9.8 the wait is 6.2 s, not the 6.5 s that
    // lie between 9.5 and 16.0.
    EXPECT_NEAR(at[3], 16.0, 0.02);
    EXPECT_EQ(probe->scaleX(), 2.0f);
    EXPECT_EQ(probe->numberOfRunningActions(), 0);
}

TEST_F(Kit, ForeverClosesASequenceAndStopsWithTheNode) {
    eng::Ptr<eng::Node> icon = eng::Node::create();
    scene->addChild(icon);
    int blinks = 0;
    // The endless part has to be the last item of its sequence, since nothing placed after it
    // would be reached.
    icon->runAction(beat::seq(
        {beat::delay(1.0f),
         beat::forever(beat::seq({beat::delay(0.5f), eng::Hide::create(), beat::call([&] { ++blinks; })}))}));
    // Stops just short of the 1.0 s lead-in, before the loop has begun.
    h.step(0.95);
    EXPECT_EQ(blinks, 0);
    h.step(2.1);  // 1.5, 2.0, 2.5 and 3.0 s
    EXPECT_EQ(blinks, 4);
    EXPECT_EQ(icon->numberOfRunningActions(), 1);
    icon->stopAllActions();
    // Two more blinks would fall in this second if the loop were still running.
    h.step(1.0);
    EXPECT_EQ(blinks, 4);
}

// --- touches and buttons -----------------------------------------------------------

TEST_F(Kit, HitTestsWorkAtAnyDepthAndInANodesOwnSpace) {
    auto pages = eng::Layer::create();
    scene->addChild(pages, 10);
    scene->pages = pages.get();
    buildLayout(*scene, kRows);
    // Moved and scaled after the rows are built, so a hit test that ignored the parent's transform
    // would look for the page in the wrong place.
    pages->setPosition(100, -50);
    pages->setScale(0.5f);
    eng::Sprite* page = scene->page;
    // The page's centre on screen: the layer moves and halves it.
    const eng::Vec2 centre = pages->toWorldSpace(page->position());
    h.tap(centre.x, centre.y);
    EXPECT_TRUE(scene->touchHits(page));
    EXPECT_FALSE(scene->touchHits(scene->level));
    // A hit area drawn on the page: a 20 x 20 square at the page's middle,
    // in the page's own units.
    const eng::Size s = page->contentSize();
    EXPECT_TRUE(scene->touchInRect(page, eng::Rect(s.width / 2 - 10, s.height / 2 - 10, 20, 20)));
    EXPECT_FALSE(scene->touchInRect(page, eng::Rect(0, 0, 20, 20)));
    // A node at scale 0 covers nothing.
    scene->messages[0]->setScale(0);
    // Taps the very point where the shrunken sprite sits, so the miss comes from its scale and not
    // from a touch that fell elsewhere.
    h.tap(scene_test::screenCentre(scene->messages[0]));
    EXPECT_FALSE(scene->touchHits(scene->messages[0]));
}

TEST_F(Kit, PressPulsesFromTheButtonsScaleThenActs) {
    buildLayout(*scene, kRows);
    eng::Sprite* next = scene->next;
    int acted = 0;
    // The row left next at scale 0.5, so the pulse peaks at 1.1 x 0.5 = 0.55 after 0.1 s and is
    // back at 0.5 after 0.2 s. Its size is relative to the resting scale, not to 1.
    scene->pressButton(next, [&] { ++acted; });
    // Both states hold before a frame has run, so a second touch can already see that the button
    // is taken.
    EXPECT_TRUE(scene->isBusy(next));
    EXPECT_TRUE(scene->moving(next));
    h.step(0.1);
    EXPECT_NEAR(next->scaleX(), 0.55f, 1e-4);
    EXPECT_EQ(acted, 0);
    h.step(0.1);
    EXPECT_NEAR(next->scaleX(), 0.5f, 1e-4);
    // The action follows the whole pulse; one more frame keeps rounding in the two 0.1 s steps
    // from deciding the result.
    h.frames(1);
    EXPECT_EQ(acted, 1);
    EXPECT_FALSE(scene->moving(next));
    EXPECT_EQ(next->numberOfRunningActions(), 0);
}

// --- leaving -------------------------------------------------------------------------

TEST_F(Kit, LeavingAfterADelayMakesTheNextSceneOnlyThen) {
    eng::Audio::get().playEffect("otherbutton.mp3");
    int made = 0;
    scene->leaveScene(
        [&] {
            ++made;
            return KitScene::createScene();
        },
        Leave{.delay = 0.5f});
    EXPECT_FALSE(h.events("stopAll").empty());
    EXPECT_FALSE(scene->touchListener()->isEnabled());
    // The pending switch-on of the back key has to go as well, or the key could come alive during
    // the delay and start a second exit.
    EXPECT_FALSE(scene->isScheduled("EnableKeyBack"));
    // 0.45 s is still inside the 0.5 s delay and 0.55 s is past it, so the maker must run between
    // the two checks.
    h.step(0.45);
    EXPECT_EQ(made, 0);
    h.step(0.1);
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(h.inTransition());
}

TEST_F(Kit, AnExitButtonStopsTheSceneThenSoundsAndPulsesWhileItLeaves) {
    buildLayout(*scene, kRows);
    eng::Audio::get().playEffect("otherbutton.mp3");
    // Forgets the effect just started, so the first event below is the exit's own stop and the one
    // sound listed is the press.
    h.clearRecords();
    scene->pressToLeave(scene->level, &KitScene::createScene, Leave{.delay = 0.5f},
                        Pulse{.half = 0.25f, .peak = 1.2f, .markBusy = false});
    // Every effect stopped first, so the press is heard.
    ASSERT_GE(h.events().size(), 2u);
    EXPECT_EQ(h.events()[0].ev, "stopAll");
    EXPECT_EQ(h.soundsStarted(), std::vector<std::string>{"Other button.mp3"});
    EXPECT_FALSE(scene->touchListener()->isEnabled());
    EXPECT_FALSE(scene->isBusy(scene->level));
    // Read before any time passes, so this is still the resting scale although the pulse has been
    // started.
    const float rest = scene->level->scaleX();
    h.step(0.25);
    // At 0.25 s the pulse is at its peak with half of the delay left; the next step reaches 0.55
    // s, past the delay.
    EXPECT_NEAR(scene->level->scaleX(), 1.2f * rest, 1e-4);
    EXPECT_FALSE(h.inTransition());
    h.step(0.3);
    EXPECT_TRUE(h.inTransition());
}

// Leaving stops every node of the scene, not only the layer: a step still
// under way on a child (a card about to lead on) never acts. The exit that
// follows "stop, press" keeps the press: its pulse plays into the fade.
TEST_F(Kit, LeavingStopsEveryNodeButNotThePressThatFollowsTheStop) {
    auto pages = eng::Layer::create();
    scene->addChild(pages, 10);
    scene->pages = pages.get();
    buildLayout(*scene, kRows);
    int steps = 0;
    // This call is due at 0.2 s and the tick below at 0.1 s, both within the 0.25 s stepped later.
    // A count of 0 therefore shows that they were stopped, not that they were still waiting.
    scene->page->runAction(
        eng::Sequence::create({eng::Delay::create(0.2f), eng::Call::create([&] { ++steps; })}));
    scene->messages[0]->schedule([&](float) { ++steps; }, "tick", 0.1f);
    // With a null maker this call serves as the stop alone; the destination comes with the second
    // call.
    scene->leaveScene(nullptr);
    const float rest = scene->level->scaleX();
    scene->pressButton(scene->level, {}, Pulse{.half = 0.25f, .peak = 1.2f, .markBusy = false});
    // This call must leave running actions alone, or the pulse started just above would not reach
    // its peak at 0.25 s.
    scene->leaveScene(&KitScene::createScene, Leave{.stopEffects = false});
    h.step(0.25);
    EXPECT_TRUE(h.inTransition());
    EXPECT_NEAR(scene->level->scaleX(), 1.2f * rest, 1e-4);
    EXPECT_EQ(steps, 0);
}

TEST_F(Kit, TheBackKeysExitSwitchesTheKeyOffBeforeLeaving) {
    h.step(2.1);  // the key is on after 2.0 s
    ASSERT_TRUE(scene->backKeyListener()->isEnabled());
    scene->leaveOnBackKey(&KitScene::createScene, Leave{.delay = 0.5f, .stopTouches = false});
    // The key goes off at once, not at the end of the 0.5 s delay, so pressing it again meanwhile
    // cannot start another exit. Touches stay on because stopTouches is false.
    EXPECT_FALSE(scene->backKeyListener()->isEnabled());
    EXPECT_TRUE(scene->touchListener()->isEnabled());
    h.step(0.6);
    EXPECT_TRUE(h.inTransition());
}

// --- speaking ------------------------------------------------------------------------

class Speech : public Kit {
protected:
    void SetUp() override {
        // The base part runs first because the narrator and the skeleton need its scene.
        Kit::SetUp();
        narrator = std::make_unique<Narrator>(scene);
        popup = narrator->addBubble(50, Backdrop::Swallows);
        ASSERT_NE(popup, nullptr);
        skeleton = createCachedSkeleton("phase-1 -ani.json", "phase-1 -ani.atlas", 1.0f);
        ASSERT_NE(skeleton, nullptr);
        scene->addChild(skeleton);
        // Loops on track 0, so a test can see when a line puts its lip animation there instead.
        skeleton->setAnimation(0, "Idle", true);
        narrator->cycle().setMainCharacter(skeleton.get(), {"", "Happy", "Laugh"});
    }
    // Clears the callbacks while the narrator is still alive: members of Speech are destroyed
    // before those of Kit, so the narrator goes before the harness.
    void TearDown() override { scene->unscheduleAllCallbacks(); }
    // Gives an empty string when the track holds no entry, so callers can compare without a null
    // check.
    std::string track0() const {
        const skel::TrackEntry* e = skeleton->current(0);
        return e ? e->animation : "";
    }
    std::unique_ptr<Narrator> narrator;
    PopUpClass* popup = nullptr;
    eng::Ptr<skel::SkeletonNode> skeleton;
};

TEST_F(Speech, APickerLineOpensTheBubbleReplacesTheVoiceAndMovesTheLips) {
    // Leaves a voice playing for the line to replace; its id must turn up in the stop event below.
    const unsigned first = narrator->cycle().playVoice("Valentine's day is about.mp3");
    constexpr SpokenLine line{"Let me give them a chance..I will go out with the best one.",
                              "Let me give them a chance.mp3",
                              3.18f,
                              {549, 428}};
    const unsigned id = narrator->say({skeleton.get(), LipForm::Picker}, line);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(narrator->cycle().currentVoice(), id);
    EXPECT_FALSE(h.events("stop").empty());
    EXPECT_EQ(GameHarness::field(h.events("stop").back(), "id"), std::to_string(first));
    EXPECT_EQ(h.soundsStarted().back(), "Let me give them a chance.mp3");
    EXPECT_EQ(popup->label()->string(), line.text);
    EXPECT_EQ(popup->bubble()->position(), eng::Vec2(549, 428));
    // The lip animation takes the track where Idle was looping. The wait below needs both this
    // animation gone and the main picker scheduled, and its margin accepts 1.7 to 4.7 s.
    EXPECT_EQ(track0(), "Lipasing");
    // The main picker comes back once the clip is over.
    EXPECT_NEAR(secondsUntil([&] { return scene->isScheduled(kMainPickerKey) && track0() != "Lipasing"; }),
                3.2, 1.5);
}

TEST_F(Speech, ALoopLineWaitsForItsVoiceAndRestartsThePicker) {
    // Sets up a picker under the same key that the speaker names, so the line has one to stop and
    // bring back.
    narrator->cycle().schedulePicker("CHARACTER1", skeleton.get(), {"", "Happy", "Laugh"}, 2);
    constexpr SpokenLine line{.text = "I wanna win her heart. Is there anyway?",
                              .voice = "I wanna win her heart, is there any way.mp3",
                              .popupAt = {166, 352},
                              .bubbleScale = {-1, 1},
                              .voiceDelay = 0.8f,
                              .pickerRestart = 3.8f,
                              .reopen = true};
    const unsigned id = narrator->say({skeleton.get(), LipForm::Loop, "CHARACTER1"}, line);
    // The voice is still waiting out its 0.8 s, so there is no id to return, and the idle
    // animation carries on until the clip starts.
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(track0(), "Idle");
    EXPECT_TRUE(scene->isScheduled(kDelayedVoiceKey));
    const double voiceAt =
        secondsUntil([&] { return h.soundStarted("I wanna win her heart, is there any way.mp3"); });
    EXPECT_NEAR(voiceAt, 0.8, 0.05);
    EXPECT_EQ(track0(), "Lipasing");
    // The bubble reopens mirrored 0.8 s after the call.
    h.step(0.3);
    // Read about 1.1 s after the call. The sign alone shows the mirroring, whatever size the
    // bubble has reached while opening.
    EXPECT_LT(popup->bubble()->scaleX(), 0.0f);
    // The picker was stopped and comes back 3.8 s after the call.
    EXPECT_TRUE(scene->isScheduled("CHARACTER1"));
}

TEST_F(Speech, ABurstLineHoldsTheIdleCycleForItsLength) {
    constexpr SpokenLine line{.text = "Please choose a size!",
                              .voice = "Please choose a size.mp3",
                              .lipSync = 1.64f,
                              .popupAt = {190, 207},
                              .bubbleScale = {-1, 1},
                              .popupEdge = Edge::Left};
    // Handed over by address, so it has to live until the burst has ended.
    Cooldown bursts;
    narrator->say({skeleton.get(), LipForm::Burst, nullptr, &bursts}, line);
    // A burst plays on track 1, while the Picker and Loop lines above put their lip animation on
    // track 0.
    const skel::TrackEntry* e = skeleton->current(1);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->animation, "Lipasing_EB");
    EXPECT_EQ(popup->bubble()->position(), eng::Vec2(190 - harnessWideLayout().edgeShift, 207));
    // The cooldown runs for the line's lipSync time, 1.64 s.
    EXPECT_NEAR(secondsUntil([&] { return !bursts.running(); }), 1.64, 0.05);
}

// Whether an open bubble swallows touches is the scene's choice, given to
// its narrator; the process-wide flag an earlier scene left does not change it.
TEST_F(Speech, TheBackdropIsTheScenesChoiceWhateverTheGlobalFlagSays) {
    struct Case {
        Backdrop backdrop;
        bool girlMainView;
        bool swallows;
    };
    const Case cases[] = {
        {Backdrop::Swallows, true, true},
        {Backdrop::None, false, false},
    };
    for (const Case& c : cases) {
        Narrator n(scene);
        PopUpClass* bubble = n.addBubble(60, c.backdrop);
        ASSERT_NE(bubble, nullptr);
        // Set after the bubble is made and before it opens, so the flag holds this value while say
        // runs.
        Is_Girl_Main_View = c.girlMainView;
        n.say({.text = "Hi", .popupAt = {549, 428}});
        EXPECT_EQ(bubble->backdropMenu()->isEnabled(), c.swallows) << "flag " << c.girlMainView;
        // The item's scale follows the same choice as the menu: 1.5 when the backdrop swallows
        // touches, 0 when it does not.
        EXPECT_EQ(bubble->backdropItem()->scaleX(), c.swallows ? 1.5f : 0.0f);
        n.closeBubble();
        EXPECT_FALSE(bubble->backdropMenu()->isEnabled());
    }
    // The flag is global to the process, so it is put back for the tests that run after this one.
    Is_Girl_Main_View = false;
}

}  // namespace
