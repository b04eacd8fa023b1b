// The choice of the boy as a child meets it: the three boys with their name
// tags, the hint over the first, the idle bursts, a tapped boy's laugh and
// the hand-over, finished boys that no longer answer, and the ways home.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/globals.h"
#include "engine/director.h"
#include "story/Phase2_Character_Select.h"
#include "story_test.h"
#include "toolkit/HintAnimation.h"
#include "toolkit/ParticleSetup.h"
#include "toolkit/character_cycle.h"
#include "toolkit/helpers.h"

using story_test::created;
using story_test::kSlack;
using story_test::playing;
using story_test::SoundClock;

namespace {

// Every test starts from the scene the base fixture provides. Tests that need finished boys or a
// second run replace it through reenterWithDone, which also repoints scene.
class CharacterSelectTest : public SceneTest<Phase2_Character_Select> {
protected:
    // The done flags are globals that outlive a scene, and reenterWithDone only ever sets them.
    // Without this reset a boy finished in one test would refuse taps in the next.
    void TearDown() override {
        for (int n = 1; n <= 3; ++n) Is_Phase2_Char_Done[n] = false;
    }
    // A fresh screen with the given boys' workshops done.
    void reenterWithDone(std::initializer_list<int> done) {
        // The flags go in before the scene is created, because the tests expect the new screen to
        // show them from its first frame.
        for (int n : done) Is_Phase2_Char_Done[n] = true;
        // The director runs one replacement at a time: let a hand-over end first.
        while (h.inTransition()) h.frames(1);
        eng::Director::get().replaceScene(Phase2_Character_Select::createScene());
        // The frame lets the director swap the scenes. The old scene pointer belongs to the
        // replaced screen and must be fetched anew before any further use.
        h.frames(1);
        scene = h.layerAs<Phase2_Character_Select>();
        ASSERT_NE(scene, nullptr);
    }
    // A point on the screen inside boy n's box and well clear of the other
    // boys' boxes (which overlap his, and move with their poses).
    eng::Vec2 onBoy(int n) const {
        // The search runs in the layer's own coordinates, starting in the middle of the part of
        // his box between 0 and 768. It tries x outwards on both sides in steps of 10, then moves
        // 10 down. For a visible part from 0 to 700 the rows are y = 350, 340, 330 and so on.
        const eng::Rect b = scene->boy(n)->boundingBox();
        const float bottom = std::max(b.minY(), 0.0f), top = std::min(b.maxY(), 768.0f);
        const float margin = 40;
        for (float y = (bottom + top) / 2; y > bottom; y -= 10)
            for (float dx = 0; dx < b.size.width / 2; dx += 10)
                for (float x : {b.midX() - dx, b.midX() + dx}) {
                    bool clear = true;
                    for (int other = 1; other <= 3; ++other) {
                        if (other == n) continue;
                        const eng::Rect o = scene->boy(other)->boundingBox();
                        // Each other boy's box grows by the margin on all four sides: one starting
                        // at x = 100 and 200 wide blocks 60 to 340. This leaves room for poses
                        // that shift the boxes between the search and the tap.
                        clear &= !eng::Rect(o.minX() - margin, o.minY() - margin, o.size.width + 2 * margin,
                                            o.size.height + 2 * margin)
                                      .contains({x, y});
                    }
                    // Taps are given in screen coordinates, and the layer is scaled in the wide
                    // layout, so the point has to be converted.
                    if (clear) return scene->toWorldSpace({x, y});
                }
        // This marks the test failed but does not stop it; the caller goes on with a default
        // point.
        ADD_FAILURE() << "boy " << n << " has no place of his own";
        return {};
    }
};

// Indexed by boy number minus one. The file numbers of boys 2 and 3 are crossed: boy 2 laughs with
// the "Boy 3" file and boy 3 with the "Boy 2" one.
const char* const kLaughs[3] = {"Boy 1_Laugh.mp3", "Boy 3_Laugh.mp3", "Boy 2_laugh.mp3"};

TEST_F(CharacterSelectTest, BoysStandWithTheirTagsAndTheHintAboveTheFirst) {
    struct Row {
        int n;
        eng::Vec2 at;
        float scale;
        eng::Vec2 tag;
    };
    // The wide layout spreads the outer boys and leaves the middle one. With a shift of 40, boy 1
    // would stand at x = 134, boy 2 still at 448 and boy 3 at 925.
    const float edge = harnessWideLayout().edgeShift;
    const Row rows[] = {
        {1, {154 - 0.5f * edge, -483}, 1.2f, {285, 630}},
        {2, {448, -370}, 0.9f, {440, 320}},
        {3, {885 + edge, -330}, 1.1f, {715, 610}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.n);
        const skel::SkeletonNode* boy = scene->boy(r.n);
        ASSERT_NE(boy, nullptr);
        EXPECT_EQ(boy->position(), r.at);
        EXPECT_FLOAT_EQ(boy->scaleX(), r.scale);
        EXPECT_EQ(boy->localZOrder(), 0);
        EXPECT_EQ(playing(boy, 0), "");  // setup pose until the first burst
        EXPECT_EQ(playing(boy, 1), "");
        const eng::Sprite* tag = scene->nameTag(r.n);
        EXPECT_EQ(tag->position(), r.tag);
        EXPECT_FLOAT_EQ(tag->scaleX(), 0.8f);
        EXPECT_EQ(tag->localZOrder(), 10);
        EXPECT_TRUE(tag->isVisible());
    }
    EXPECT_EQ(scene->homeButton()->imageName(), "Setting_Level.png");
    EXPECT_EQ(scene->homeButton()->position(), eng::Vec2(60 - harnessWideLayout().edgeShift, 710));
    EXPECT_EQ(scene->homeButton()->localZOrder(), 100);
    EXPECT_EQ(scene->background()->imageName(), "Character_Bg.png");
    EXPECT_FLOAT_EQ(scene->background()->scaleX(), POSX);  // not widened here
    EXPECT_FLOAT_EQ(scene->scaleX(), harnessWideLayout().layerScaleX);
    EXPECT_EQ(scene->hint()->localZOrder(), 1000);
    EXPECT_EQ(scene->particles()->localZOrder(), 1000);
    // Boy 1 stands at y = -483, so the hand belongs at y = 317.
    EXPECT_EQ(scene->hint()->hand()->position(), scene->boy(1)->position() + eng::Vec2(0, 800));
    EXPECT_FALSE(Is_Girl_Main_View);
    // No promotion calls on this screen.
    h.clearRecords();
    reenterWithDone({});
    // This call has to be found first: it shows that the new scene's host calls were recorded,
    // which gives the two absences below their meaning.
    EXPECT_TRUE(h.hostCalled("sendScreen", "Lovrelle : Phase2_Character_Select"));
    EXPECT_FALSE(h.hostCalled("hideMore"));
    EXPECT_FALSE(h.hostCalled("mainScreenFalse"));

    // The tags flip between their two pictures every 0.1 s.
    h.step(0.05);
    // The two readings lie one flip period apart, so they must find different pictures.
    EXPECT_EQ(scene->nameTag(2)->imageName(), "Char2_Name_Anim2.png");
    h.step(0.1);
    EXPECT_EQ(scene->nameTag(2)->imageName(), "Char2_Name_Anim1.png");
}

TEST_F(CharacterSelectTest, IdleBurstsComeEverySecondWithEachBoysSounds) {
    const std::vector<std::string> twoAndThree = {"Happy_EB", "Lookaround", "Left", "Right"};
    SoundClock clock(h);
    clock.step(0.95);
    // Just before the first second is up, track 1 is still empty for all three.
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(playing(scene->boy(n), 1), "") << n;
    int bursts[3] = {};
    int running[3] = {};
    while (clock.now() < 40) {
        // Remembers where this step's sounds begin, so that a cheer can be matched to the burst
        // that starts in the same step.
        const size_t heardBefore = clock.heard().size();
        clock.step(0);
        for (int n = 1; n <= 3; ++n) {
            const skel::SkeletonNode* boy = scene->boy(n);
            const int now = boy->numberOfRunningActions();
            // A burst counts as begun when a boy goes from no running actions to some. The count
            // from the previous step is kept in running, so a burst lasting many frames is counted
            // once.
            if (running[n - 1] == 0 && now > 0) {
                ++bursts[n - 1];
                if (bursts[n - 1] == 1) {
                    EXPECT_NEAR(clock.now(), 1.0, kSlack) << n;
                }
                const std::string first = playing(boy, 1);
                if (n > 1) {
                    // Only boys 2 and 3 are held to this list of opening animations; boy 1 may
                    // open with others.
                    EXPECT_NE(std::find(twoAndThree.begin(), twoAndThree.end(), first), twoAndThree.end())
                        << n << " " << first;
                }
                if (first == "Happy_EB") {
                    bool cue = false;
                    for (size_t i = heardBefore; i < clock.heard().size(); ++i)
                        cue |= clock.heard()[i].second == CharacterCycle::happyCue(n);
                    EXPECT_TRUE(cue) << n;
                }
            }
            running[n - 1] = now;
        }
    }
    for (int n = 1; n <= 3; ++n) EXPECT_GE(bursts[n - 1], 3) << n;
    // David laughs and cheers with the "Boy 3" files, Jack with the "Boy 2" ones.
    for (const auto& [t, f] : clock.heard())
        EXPECT_TRUE(f == "Boy 1_Happy.mp3" || f == "Boy 3_Happy.mp3" || f == "Boy 2_Happy.mp3" ||
                    f == "Boy 1_Random.mp3")
            << f;
}

TEST_F(CharacterSelectTest, TappedBoyLaughsAndHandsOverAfterHisLaugh) {
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        // The previous round ended in a hand-over, so boys 2 and 3 each need a fresh screen.
        if (n > 1) reenterWithDone({});
        h.step(1.5);  // in the middle of a burst: his cooldown is cancelled
        Which_Char = 0;
        h.clearRecords();
        // The clock starts right before the tap, so its times count from the tap.
        SoundClock clock(h);
        clock.tap(onBoy(n));
        EXPECT_EQ(Which_Char, n);
        EXPECT_EQ(clock.count(kLaughs[n - 1]), 1);
        EXPECT_EQ(playing(scene->boy(n), 1), "Laugh");
        EXPECT_EQ(scene->boy(n)->tag(), Phase2_Character_Select::kBusyTag);
        EXPECT_FALSE(scene->hint()->hand()->isVisible() && scene->hint()->hand()->opacity() > 0);
        EXPECT_FALSE(h.findShown("ToolCompleteParticle.plist").empty());
        // The others stop idling with him.
        EXPECT_FALSE(scene->isScheduled("char_Random_Anim"));

        // The length is read from the skeleton. For a laugh of 2 s the screen must still be there
        // at 1.95 s and the transition be running at 2.05 s.
        const float laugh = GetAnimationDuration(scene->boy(n), "Laugh");
        clock.step(laugh - clock.now() - 0.05);
        EXPECT_EQ(h.runningSceneName(), "Phase2_Character_Select");
        clock.step(0.1);
        EXPECT_TRUE(h.inTransition());
    }
}

TEST_F(CharacterSelectTest, DavidIsIndexTwoWhateverHisFilesSay) {
    int drawnFromBoy3 = 0;
    // Finds the boy by his skeleton file instead of assuming his index; 0 means no boy uses it.
    for (int n = 1; n <= 3; ++n)
        if (scene->boy(n)->data()->jsonFile() == "boy-3 body ani.json") drawnFromBoy3 = n;
    ASSERT_NE(drawnFromBoy3, 0);
    h.step(0.5);
    h.tap(onBoy(drawnFromBoy3));
    EXPECT_EQ(Which_Char, 2);
    EXPECT_TRUE(h.soundStarted("Boy 3_Laugh.mp3"));
}

TEST_F(CharacterSelectTest, WhereBoysOverlapTheLowerIndexWins) {
    h.step(0.5);  // still in the setup pose
    const eng::Rect a = scene->boy(1)->boundingBox(), b = scene->boy(2)->boundingBox();
    // The overlap of both boxes, cut to the visible height; the tap goes to its centre. The
    // asserts stop the test if the boxes do not meet, since the tap would then prove nothing.
    const float x0 = std::max(a.minX(), b.minX()), x1 = std::min(a.maxX(), b.maxX());
    const float y0 = std::max({a.minY(), b.minY(), 0.0f}), y1 = std::min({a.maxY(), b.maxY(), 768.0f});
    ASSERT_LT(x0, x1);
    ASSERT_LT(y0, y1);
    h.tap(scene->toWorldSpace({(x0 + x1) / 2, (y0 + y1) / 2}));
    EXPECT_EQ(Which_Char, 1);
}

TEST_F(CharacterSelectTest, TwoQuickTapsGiveOneLaughAndOneHandOver) {
    h.step(0.5);
    h.clearRecords();
    h.tap(onBoy(1));
    h.tap(onBoy(1));
    h.tap(onBoy(3));  // input is off: no one else answers either
    EXPECT_EQ(Which_Char, 1);
    int laughs = 0;
    // Counts the laughs of the two boys tapped here, 1 and 3; boy 3's is the "Boy 2" file.
    for (const auto& f : h.soundsStarted()) laughs += f == "Boy 1_Laugh.mp3" || f == "Boy 2_laugh.mp3";
    EXPECT_EQ(laughs, 1);
    // The back key during the laugh must not start a second way out beside the hand-over.
    h.back();
    h.step(3.0);
    EXPECT_NE(h.runningSceneName(), "Phase2_Character_Select");
    // One scene made after the tap, wherever the hand-over leads.
    EXPECT_EQ(h.events("create").size(), 1u);
}

TEST_F(CharacterSelectTest, FinishedBoyKeepsIdlingButRefusesTaps) {
    reenterWithDone({2});
    EXPECT_FALSE(scene->nameTag(2)->isVisible());
    EXPECT_TRUE(scene->nameTag(1)->isVisible());
    h.step(1.1);
    EXPECT_NE(playing(scene->boy(2), 1), "");  // he idles with the others
    Which_Char = 0;
    h.clearRecords();
    // The finished boy is tapped first, because an accepted tap turns input off and boy 3 could
    // then no longer show that the screen still answers.
    h.tap(onBoy(2));
    EXPECT_EQ(Which_Char, 0);
    EXPECT_FALSE(h.soundStarted("Boy 3_Laugh.mp3"));
    h.tap(onBoy(3));
    EXPECT_EQ(Which_Char, 3);
    EXPECT_TRUE(h.soundStarted("Boy 2_laugh.mp3"));
}

TEST_F(CharacterSelectTest, AllDoneLeavesOnlyTheWaysHomeAndTheHintOverBoyOne) {
    reenterWithDone({1, 2, 3});
    // The hint does not move on to another boy or vanish, even though boy 1 is finished.
    EXPECT_EQ(scene->hint()->hand()->position(), scene->boy(1)->position() + eng::Vec2(0, 800));
    h.step(0.5);
    Which_Char = 0;
    for (int n = 1; n <= 3; ++n) h.tap(onBoy(n));
    EXPECT_EQ(Which_Char, 0);
    h.clearRecords();
    tapOn(scene->homeButton());
    EXPECT_TRUE(h.soundStarted("Other button.mp3"));
    EXPECT_FALSE(h.events("stopAll").empty());
    EXPECT_EQ(scene->homeButton()->tag(), Phase2_Character_Select::kBusyTag);
    // Leaving is not instant: shortly after the tap this screen is still the running one.
    h.step(0.1);
    EXPECT_EQ(h.runningSceneName(), "Phase2_Character_Select");
    EXPECT_TRUE(stepUntilScene("LevelScreen"));
    EXPECT_EQ(created(h, "LevelScreen"), 1);
}

}  // namespace
