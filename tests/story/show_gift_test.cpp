// Judging the gifts: the gifts the workshops left, the girl at her chair,
// the vote (the dropped boy always voted wrong), Done's four steps with the
// girl's lines, the versus layer with the two boys who are left, and the
// ways out.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/globals.h"
#include "engine/label.h"
#include "engine/random.h"
#include "engine_ext/skeleton_cache.h"
#include "skeleton/skeleton.h"
#include "story/Debate.h"
#include "story/ShowGift.h"
#include "support/scene_test.h"
#include "toolkit/ParticleSetup.h"
#include "toolkit/PopUpClass.h"

namespace {

using Step = ShowGift::Step;

// A sound event and the scene time it came at.
struct Heard {
    double t;
    std::string ev;  // "sound", "stop", "stopAll"
    std::string file;
    std::string id;
};

const char* const kMarkSound = "Right-Wrong Sign popUp.mp3";

// The two boys left by unLucky: their files and where they stand in their halves.
struct PairCase {
    int unLucky;
    const char* json[2];
    const char* atlas[2];
    eng::Vec2 at[2];
    const char* clip;
    const char* line;
};
const PairCase kPairCases[] = {
    {1,
     {"boy-3 body ani.json", "boy-2 body.json"},
     {"boy-3 body ani.atlas", "boy-2 body.atlas"},
     {{350, -500}, {900, -200}},
     "willion sorry but you are not my types.mp3",
     "Willion, sorry ! but you are not my types !!"},
    {2,
     {"boy-1 body - ani.json", "boy-2 body.json"},
     {"boy-1 body - ani.atlas", "boy-2 body.atlas"},
     {{350, -300}, {900, -200}},
     "i'm so sorry david...but you don't know me  at all.mp3",
     "I'm so sorry David...but you don't know me at all."},
    {3,
     {"boy-1 body - ani.json", "boy-3 body ani.json"},
     {"boy-1 body - ani.atlas", "boy-3 body ani.atlas"},
     {{350, -300}, {850, -500}},
     "jack sorry but you are not my types.mp3",
     "Jack, sorry ! but you are not my types !!"},
};

void expectAt(const eng::Node* n, float x, float y) {
    ASSERT_NE(n, nullptr);
    EXPECT_NEAR(n->position().x, x, 0.01f);
    EXPECT_NEAR(n->position().y, y, 0.01f);
}

void eachNode(const eng::Node* n, const std::function<void(const eng::Node*)>& fn) {
    fn(n);
    for (const auto& c : n->children()) eachNode(c.get(), fn);
}

}  // namespace

class ShowGiftTest : public SceneTest<ShowGift> {
protected:
    double t = 0;  // seconds of the scene's own time
    std::vector<Heard> heard;
    size_t seen = 0;

    void SetUp() override {
        SceneTest::SetUp();
        restartClock();
    }
    void restartClock() {
        t = 0;
        heard.clear();
        seen = h.events().size();
    }
    void collect() {
        for (; seen < h.events().size(); ++seen) {
            const eng::TraceEvent& e = h.events()[seen];
            if (e.ev == "sound" || e.ev == "stop" || e.ev == "stopAll")
                heard.push_back({t, e.ev, GameHarness::field(e, "file"), GameHarness::field(e, "id")});
        }
    }
    void run(double seconds) {
        for (int i = 0, n = int(std::lround(seconds / GameHarness::kFrame)); i < n; ++i) {
            h.frames(1);
            t += GameHarness::kFrame;
            collect();
        }
    }
    // A tap takes two frames; the press lands on the first.
    void tapAt(const eng::Node* n) {
        tapOn(n);
        t += 2 * GameHarness::kFrame;
        collect();
    }
    void tapDone() { tapAt(scene->doneButton()); }

    // A fresh scene that drops `boy` (seeds tried in order).
    void enterDropping(int boy) {
        for (uint32_t seed = 1; seed < 100; ++seed) {
            eng::seedRandom(seed);
            reenter();
            ASSERT_NE(scene, nullptr);
            if (unLucky == boy) {
                restartClock();
                return;
            }
        }
        FAIL() << "no seed drops boy " << boy;
    }
    // The vote, the thought and the rejection, each Done pressed as soon as
    // it can be.
    void reachVersus() {
        run(12.6);
        tapDone();
        run(1.05);
        tapDone();
        run(2.35);
        tapDone();
        ASSERT_EQ(scene->step(), Step::Versus);
    }

    std::vector<Heard> sounds(const std::string& file) const {
        std::vector<Heard> out;
        for (const Heard& e : heard)
            if (e.ev == "sound" && e.file == file) out.push_back(e);
        return out;
    }
    // Scene time at which the effect with `id` was stopped; -1 if it was not.
    double stoppedAt(const std::string& id) const {
        for (const Heard& e : heard)
            if (e.ev == "stop" && e.id == id) return e.t;
        return -1;
    }
    // Index of the first "stopAll" at or after `from` in heard; -1 if none.
    int stopAllIndexFrom(double from) const {
        for (size_t i = 0; i < heard.size(); ++i)
            if (heard[i].ev == "stopAll" && heard[i].t >= from - 1e-6) return int(i);
        return -1;
    }
    int soundIndex(const std::string& file) const {
        for (size_t i = 0; i < heard.size(); ++i)
            if (heard[i].ev == "sound" && heard[i].file == file) return int(i);
        return -1;
    }
};

// ---------------------------------------------------------------- gifts

// What the workshops chose is on the table; a 0 draws nothing, and the vote
// runs the same either way.
TEST_F(ShowGiftTest, GiftsComeFromTheWorkshopChoicesAndNoneForAZero) {
    struct Case {
        int dress, box, photo, frame;
    };
    for (const Case c : {Case{2, 3, 4, 2}, Case{0, 0, 0, 0}, Case{5, 0, 1, 0}, Case{0, 1, 0, 3}}) {
        SCOPED_TRACE(::testing::Message() << c.dress << c.box << c.photo << c.frame);
        Which_Dress_Selected = c.dress;
        Which_Chocolate_Box_Selected = c.box;
        Which_Photo_Selected = c.photo;
        Which_Photo_Frame_Selected = c.frame;
        reenter();
        ASSERT_NE(scene, nullptr);
        restartClock();

        eng::Sprite* dress = scene->gift(1);
        ASSERT_EQ(dress != nullptr, c.dress > 0);
        if (dress) {
            EXPECT_EQ(dress->imageName(), "Phs2_Dress" + std::to_string(c.dress) + "_1.png");
            expectAt(dress, 133 - harnessWideLayout().edgeShift, 537);
        }
        eng::Sprite* box = scene->gift(2);
        ASSERT_EQ(box != nullptr, c.box > 0);
        if (box) {
            EXPECT_EQ(box->imageName(), "Phs2_Boy2_Box" + std::to_string(c.box) + "_1.png");
            expectAt(box, 518, 317);
            EXPECT_FLOAT_EQ(box->scaleX(), 0.7f);
            EXPECT_FLOAT_EQ(box->scaleY(), 0.7f);
            EXPECT_FLOAT_EQ(box->rotation(), 8);
        }
        eng::Sprite* paper = scene->gift(3);
        ASSERT_EQ(paper != nullptr, c.photo > 0);
        if (paper) {
            EXPECT_EQ(paper->imageName(), "Phs2_Boy3_Drawing_Blank_Paper.png");
            expectAt(paper, 86 - harnessWideLayout().edgeShift, 223);
            EXPECT_FLOAT_EQ(paper->scaleX(), 0.3f);
            EXPECT_FLOAT_EQ(paper->scaleY(), 0.34f);
            std::vector<std::string> onPaper;
            for (const auto& child : paper->children()) {
                onPaper.push_back(child->imageName());
                expectAt(child.get(), paper->contentSize().width / 2, paper->contentSize().height / 2);
                EXPECT_FLOAT_EQ(child->scaleX(), 1);
            }
            std::vector<std::string> want = {"Phs2_Boy3_Drawing_Paper" + std::to_string(c.photo) + ".png"};
            if (c.frame > 0) want.push_back("Phs2_Boy3_Frame" + std::to_string(c.frame) + ".png");
            EXPECT_EQ(onPaper, want);
        }
        int gifts = 0;
        eachNode(scene, [&](const eng::Node* n) { gifts += n->imageName().rfind("Phs2_", 0) == 0; });
        EXPECT_EQ(gifts, (c.dress > 0) + (c.box > 0) + (c.photo > 0) * (c.frame > 0 ? 3 : 2));

        run(3.3);
        EXPECT_EQ(sounds(kMarkSound).size(), 1u);
        EXPECT_NEAR(scene->mark(0)->scaleX(), 0.68f, 1e-4);
    }
}

// ---------------------------------------------------------------- the girl

// She sits without her tablet and plays her own twelve expressions, never
// the first one drawn again.
TEST_F(ShowGiftTest, TheGirlHidesHerTabletAndCyclesHerOwnExpressions) {
    skel::SkeletonNode* girl = scene->girl();
    ASSERT_NE(girl, nullptr);
    EXPECT_EQ(girl->parent(), scene);
    expectAt(girl, 572, -5);
    EXPECT_FLOAT_EQ(girl->slotColor("i-pad").a, 0);
    EXPECT_EQ(h.findShown("GitlMain_chair.png").size(), 1u);
    EXPECT_EQ(h.findShown("character_shadow.png").size(), 1u);

    const std::set<std::string> drawable = {"Happy",      "Idle_EB", "Idle",        "Laugh_EB",
                                            "Laugh",      "Left",    "Lipasing_EB", "Lipasing",
                                            "Lookaround", "Right",   "Thiking"};
    std::vector<std::string> played;
    uint64_t serial = 0;
    for (int f = 0; f < 60 * 90; ++f) {
        const skel::TrackEntry* e = girl->current(0);
        ASSERT_NE(e, nullptr);
        if (e->serial != serial) {
            serial = e->serial;
            played.push_back(e->animation);
            EXPECT_FALSE(e->loop) << e->animation;
        }
        h.frames(1);
    }
    ASSERT_GT(played.size(), 15u);
    EXPECT_EQ(played[0], "Idle");
    EXPECT_EQ(played[1], "Happy_EB");
    EXPECT_EQ(played[2], "Lookaround");
    std::set<std::string> kinds;
    for (size_t i = 3; i < played.size(); ++i) {
        EXPECT_TRUE(drawable.count(played[i])) << played[i];
        kinds.insert(played[i]);
    }
    EXPECT_GE(kinds.size(), 5u);
}

// ---------------------------------------------------------------- who goes

// Each boy is dropped about a third of the time, whatever the gifts; the
// globals then hold the current pair, and the vote always gives the dropped
// boy three wrong marks while the others' marks go either way.
TEST_F(ShowGiftTest, EachBoyIsDroppedAboutAThirdOfTheTimeAndVotedWrongEveryTime) {
    int dropped[4] = {};
    int right = 0, others = 0;
    const int runs = 60;
    for (uint32_t seed = 1; seed <= uint32_t(runs); ++seed) {
        SCOPED_TRACE(seed);
        eng::seedRandom(seed);
        Which_Dress_Selected = int(seed % 4);
        reenter();
        ASSERT_NE(scene, nullptr);
        ASSERT_GE(unLucky, 1);
        ASSERT_LE(unLucky, 3);
        ++dropped[unLucky];
        const PairCase& p = kPairCases[unLucky - 1];
        EXPECT_EQ(jsonNamel, (std::vector<std::string>{p.json[0], p.json[1]}));
        EXPECT_EQ(atlasNamel, (std::vector<std::string>{p.atlas[0], p.atlas[1]}));
        EXPECT_EQ(charcterNamel, (std::vector<std::string>{"Willion", "David", "Jack"}));

        h.step(2.1);  // the vote has opened and every mark is decided
        for (int i = 0; i < 9; ++i) {
            const std::string image = scene->mark(i)->imageName();
            if (i / 3 + 1 == unLucky) {
                EXPECT_EQ(image, "wrong.png") << i;
            } else {
                ++others;
                right += image == "right.png";
                EXPECT_TRUE(image == "right.png" || image == "wrong.png") << image;
            }
        }
    }
    for (int boy = 1; boy <= 3; ++boy) {
        EXPECT_GE(dropped[boy], runs / 6) << boy;
        EXPECT_LE(dropped[boy], runs / 2) << boy;
    }
    EXPECT_GT(right, others / 3);
    EXPECT_LT(right, others * 2 / 3);
}

// ---------------------------------------------------------------- the vote

// The vote opens at 2 s; a mark pops up every second from 1 s to 9 s after,
// spinning with its sign sound (cut at 0.2 s); Done shows at 10 s.
TEST_F(ShowGiftTest, MarksShowOneASecondWithTheirSoundAndDoneComesAtTenSeconds) {
    EXPECT_TRUE(Is_Girl_Main_View);
    EXPECT_EQ(scene->step(), Step::Vote);
    EXPECT_FLOAT_EQ(scene->votingLayer()->scaleX(), 0);
    EXPECT_FLOAT_EQ(scene->dimOverlay()->scaleX(), 1);
    EXPECT_FLOAT_EQ(scene->doneButton()->scaleX(), 0);
    EXPECT_TRUE(h.shown("PopUp_Bg.png"));  // the dim overlay

    run(1.9);
    EXPECT_FLOAT_EQ(scene->votingLayer()->scaleX(), 0);
    run(0.2);
    EXPECT_FLOAT_EQ(scene->dimOverlay()->scaleX(), 0);
    run(0.5);
    EXPECT_FLOAT_EQ(scene->votingLayer()->scaleX(), 1);
    for (int card = 1; card <= 3; ++card)
        EXPECT_TRUE(h.shown("GitlMain_selectionCard_" + std::to_string(card) + ".png")) << card;

    // Done's place takes no press while it is hidden: a tap there only sparkles.
    tapDone();
    EXPECT_EQ(scene->step(), Step::Vote);
    EXPECT_EQ(sounds("Sparkle 4.mp3").size(), 1u);

    const eng::Vec2 places[9] = {{271, 489}, {213, 415}, {224, 344}, {582, 467}, {575, 387},
                                 {564, 313}, {901, 454}, {902, 389}, {981, 307}};
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        expectAt(scene->mark(i), places[i].x, places[i].y);
        run(3.0 + i - 0.05 - t);
        EXPECT_FLOAT_EQ(scene->mark(i)->scaleX(), 0);
        run(0.3);
        EXPECT_NEAR(scene->mark(i)->scaleX(), 0.68f, 1e-4);
        EXPECT_NEAR(std::fmod(scene->mark(i)->rotation(), 360.0f), 0, 0.01f);
    }
    const auto signs = sounds(kMarkSound);
    ASSERT_EQ(signs.size(), 9u);
    for (int i = 0; i < 9; ++i) {
        EXPECT_NEAR(signs[i].t, 3.0 + i, 0.05) << i;
        EXPECT_NEAR(stoppedAt(signs[i].id) - signs[i].t, 0.2, 0.05) << i;
    }

    run(11.95 - t);
    EXPECT_FLOAT_EQ(scene->doneButton()->scaleX(), 0);
    run(0.6);
    EXPECT_FLOAT_EQ(scene->doneButton()->scaleX(), 1);
    EXPECT_TRUE(h.shown("Setting_Done.png"));
}

// ---------------------------------------------------------------- Done's steps

// Done walks from the vote to the girl's thought and to the rejection by
// unLucky (David's name put into his line); a press while Done still moves,
// and during its 1.3 s wait after the rejection, does nothing.
TEST_F(ShowGiftTest, DoneStepsThroughTheThoughtAndTheRejectionOfTheDroppedBoy) {
    for (const PairCase& c : kPairCases) {
        SCOPED_TRACE(c.unLucky);
        enterDropping(c.unLucky);
        run(12.6);

        tapDone();
        EXPECT_EQ(scene->step(), Step::Thought);
        EXPECT_EQ(scene->doneButton()->tag(), 1);
        EXPECT_FALSE(scene->votingLayer()->isVisible());
        ASSERT_NE(scene->popup(), nullptr);
        EXPECT_EQ(scene->popup()->parent(), scene);
        EXPECT_EQ(scene->popup()->localZOrder(), 0);
        const int stopAll = stopAllIndexFrom(12.6);
        ASSERT_GE(stopAll, 0);
        EXPECT_GT(soundIndex("All the presents were really.mp3"), stopAll);
        run(0.3);
        EXPECT_EQ(
            scene->popup()->label()->string(),
            "Hmm..All the presents were really amazing but i have to select someone. so let one of them go.");
        expectAt(scene->popup()->bubble(), 549, 428);
        EXPECT_FLOAT_EQ(scene->popup()->bubble()->scaleX(), 1);
        EXPECT_FLOAT_EQ(scene->popup()->backdropItem()->scaleX(), 0);  // no touch-blocking backdrop

        tapDone();  // still pulsing
        EXPECT_EQ(scene->step(), Step::Thought);
        run(0.75);

        const double pressed = t;
        tapDone();
        EXPECT_EQ(scene->step(), Step::Rejection);
        const auto clip = sounds(c.clip);
        ASSERT_EQ(clip.size(), 1u);
        EXPECT_GT(soundIndex(c.clip), stopAllIndexFrom(pressed));
        run(1.05);
        EXPECT_EQ(scene->popup()->label()->string(), c.line);
        EXPECT_FLOAT_EQ(scene->doneButton()->scaleX(), 1);

        tapDone();  // Done is back, but waits 1.3 s more
        EXPECT_EQ(scene->step(), Step::Rejection);
        run(pressed + 2.3 - t - 0.05);
        tapDone();
        EXPECT_EQ(scene->step(), Step::Rejection);
        run(0.1);
        tapDone();
        EXPECT_EQ(scene->step(), Step::Versus);
        EXPECT_EQ(scene->doneButton()->tag(), 3);
    }
}

// The third press turns Done into Next and brings the two boys who are left
// face to face: the halves slide together, "VS" and the boy's bubble grow in
// and he says his line.
TEST_F(ShowGiftTest, TheVersusLayerShowsTheCurrentPairFaceToFace) {
    for (const PairCase& c : kPairCases) {
        SCOPED_TRACE(c.unLucky);
        enterDropping(c.unLucky);
        for (int n = 1; n <= 2; ++n) {
            skel::SkeletonNode* boy = scene->remainingBoy(n);
            ASSERT_NE(boy, nullptr);
            EXPECT_EQ(boy->parent(), scene->half(n));
            expectAt(boy, c.at[n - 1].x, c.at[n - 1].y);
            EXPECT_EQ(boy->data(), createCachedSkeleton(c.json[n - 1], c.atlas[n - 1], 1.0f)->data());
        }
        expectAt(scene->half(1), 0, 384);
        expectAt(scene->half(2), 1024, 384);

        run(12.6);
        tapDone();
        run(1.05);
        tapDone();
        run(2.35);
        // Until now the boys stood still: their pickers wait for the layer.
        for (int n = 1; n <= 2; ++n) EXPECT_EQ(scene->remainingBoy(n)->current(0), nullptr);
        EXPECT_FLOAT_EQ(scene->versusLayer()->scaleX(), 0);

        const double pressed = t;
        tapDone();
        ASSERT_EQ(scene->step(), Step::Versus);
        EXPECT_FLOAT_EQ(scene->versusLayer()->scaleX(), 1);
        for (int n = 1; n <= 2; ++n) {
            const skel::TrackEntry* e = scene->remainingBoy(n)->current(0);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->animation, "Idle");
            EXPECT_TRUE(e->loop);
        }
        run(0.25);
        expectAt(scene->half(1), 0, 384);
        run(pressed + 0.95 - t);
        EXPECT_FLOAT_EQ(scene->versusLabel()->scaleX(), 0);
        EXPECT_FLOAT_EQ(scene->speechBubble()->scaleX(), 0);
        run(0.45);
        expectAt(scene->half(1), 525, 384);
        expectAt(scene->half(2), 512, 384);
        EXPECT_EQ(scene->doneButton()->imageName(), "Setting_Next.png");
        run(0.2);
        EXPECT_FLOAT_EQ(scene->versusLabel()->scaleX(), 1);
        EXPECT_EQ(scene->versusLabel()->string(), "VS");
        EXPECT_EQ(scene->versusLabel()->outlineWidth(), 3);
        expectAt(scene->versusLabel(), 451, 701);
        EXPECT_FLOAT_EQ(scene->speechBubble()->scaleX(), 1);
        expectAt(scene->speechBubble(), 513, 108);
        EXPECT_EQ(scene->speechText()->string(), "She is definitely gonna select me.");
        EXPECT_FLOAT_EQ(scene->doneButton()->scaleX(), 1);

        run(2.5);
        const auto line = sounds("she is definitely gona select me.mp3");
        ASSERT_EQ(line.size(), 1u);
        EXPECT_NEAR(line[0].t - pressed, 1.5, 0.05);
        EXPECT_NEAR(stoppedAt(line[0].id) - line[0].t, 2.24, 0.05);
    }
}

// Once face to face the boys cycle their own list (the first boy only its
// first three names when he is David), and a happy face is heard.
TEST_F(ShowGiftTest, TheBoysCycleTheirListWithinTheirLimitsAndCueTheirHappyVoice) {
    struct Case {
        int unLucky;
        int firstLast;
    };
    const std::vector<std::string> list = {"Happy_EB", "Happy",      "Idle_EB", "Idle",
                                           "Left",     "Lookaround", "Right"};
    for (const Case c : {Case{1, 3}, Case{3, 6}}) {
        SCOPED_TRACE(c.unLucky);
        enterDropping(c.unLucky);
        reachVersus();
        const int last[2] = {c.firstLast, 6};
        std::set<std::string> allowed[2];
        for (int n = 0; n < 2; ++n) {
            allowed[n] = {"Idle", "Idle_EB"};
            for (int i = 1; i <= last[n]; ++i) allowed[n].insert(list[size_t(i)]);
        }
        std::set<std::string> played[2];
        int cues = 0;
        for (int f = 0; f < 60 * 80; ++f) {
            const size_t before = sounds("Boy 1_Happy.mp3").size();
            run(GameHarness::kFrame);
            for (int n = 0; n < 2; ++n) played[n].insert(scene->remainingBoy(n + 1)->current(0)->animation);
            if (sounds("Boy 1_Happy.mp3").size() == before) continue;
            ++cues;
            bool happy = false;
            for (int n = 1; n <= 2; ++n) happy |= scene->remainingBoy(n)->current(0)->animation == "Happy";
            EXPECT_TRUE(happy) << "a cue with no happy face, at " << t;
        }
        for (int n = 0; n < 2; ++n) {
            for (const std::string& a : played[n]) EXPECT_TRUE(allowed[n].count(a)) << n << " " << a;
            EXPECT_GE(played[n].size(), 3u) << n;
        }
        EXPECT_GE(cues, 1);
    }
}

// ---------------------------------------------------------------- leaving

// The fourth press goes on to the quiz, which seats the pair just chosen;
// a second visit in the same run seats the new pair, not the first one.
TEST_F(ShowGiftTest, TheFourthPressGoesOnToTheQuizWithTheCurrentPair) {
    for (const int dropped : {3, 1}) {
        SCOPED_TRACE(dropped);
        enterDropping(dropped);
        reachVersus();
        run(1.2);
        const double pressed = t;
        tapDone();
        const int stopAll = stopAllIndexFrom(pressed);
        ASSERT_GE(stopAll, 0);
        bool tapAfterStop = false;
        for (size_t i = size_t(stopAll); i < heard.size(); ++i)
            tapAfterStop |= heard[i].file == "Other button.mp3";
        EXPECT_TRUE(tapAfterStop);
        ASSERT_TRUE(stepUntilScene("Debate", 2.0));

        auto* quiz = h.layerAs<Debate>();
        ASSERT_NE(quiz, nullptr);
        const PairCase& p = kPairCases[dropped - 1];
        for (int side = 0; side < 2; ++side) {
            ASSERT_NE(quiz->boy(side), nullptr);
            EXPECT_EQ(quiz->boy(side)->data(),
                      createCachedSkeleton(p.json[side], p.atlas[side], 1.0f)->data());
        }
    }
}

// Home pulses for a second and leads to the level screen; nothing of the
// scene's timeline runs meanwhile.
TEST_F(ShowGiftTest, HomeLeavesForTheLevelScreenAfterItsPulse) {
    run(0.5);
    tapAt(scene->homeButton());
    const int stopAll = stopAllIndexFrom(0);
    ASSERT_GE(stopAll, 0);
    EXPECT_GT(soundIndex("Other button.mp3"), stopAll);
    run(0.5);
    EXPECT_NEAR(scene->homeButton()->scaleX(), 1.1f, 0.01f);
    EXPECT_EQ(h.runningSceneName(), "ShowGift");
    run(0.45);
    EXPECT_EQ(h.runningSceneName(), "ShowGift");
    EXPECT_TRUE(stepUntilScene("LevelScreen", 2.0));
    EXPECT_TRUE(sounds(kMarkSound).empty());  // the vote never opened
}

TEST_F(ShowGiftTest, ATapOnNothingSparklesWhereItLands) {
    run(0.5);
    h.tap(760, 640);
    collect();
    EXPECT_EQ(sounds("Sparkle 4.mp3").size(), 1u);
    const eng::Vec2 at = scene->particles()->tapParticles()->position();
    const eng::Vec2 point = scene->touchPoint;
    EXPECT_NEAR(at.x, point.x, 0.01f);
    EXPECT_NEAR(at.y, point.y, 0.01f);
    EXPECT_EQ(scene->step(), Step::Vote);
}
