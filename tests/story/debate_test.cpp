// The quiz: the two boys left by the judging at the girl's table, the six
// questions in turns with their clips and options, the verdicts on the
// hearts and faces, the winner in whichChar, the boys' expressions and cues,
// and the ways out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "base/globals.h"
#include "engine/label.h"
#include "engine_ext/skeleton_cache.h"
#include "skeleton/skeleton.h"
#include "story/Debate.h"
#include "support/scene_test.h"
#include "toolkit/PopUpClass.h"
#include "toolkit/helpers.h"

constexpr const char* kPhoto = "Phase5";

namespace {

// The pair the judging leaves, as it writes it into the globals.
struct Pair {
    int unLucky;
    int boys[2];
    const char* json[2];
    const char* atlas[2];
    const char* names[2];
};
const Pair kPairs[] = {
    {1,
     {2, 3},
     {"boy-3 body ani.json", "boy-2 body.json"},
     {"boy-3 body ani.atlas", "boy-2 body.atlas"},
     {"david", "jack"}},
    {2,
     {1, 3},
     {"boy-1 body - ani.json", "boy-2 body.json"},
     {"boy-1 body - ani.atlas", "boy-2 body.atlas"},
     {"willion", "jack"}},
    {3,
     {1, 2},
     {"boy-1 body - ani.json", "boy-3 body ani.json"},
     {"boy-1 body - ani.atlas", "boy-3 body ani.atlas"},
     {"willion", "david"}},
};

// What the girl asks and what the card offers, question by question.
struct Asked {
    const char* text;  // "%s": the asked boy's name
    const char* suffix;
    const char* options[3];
    int right;
};
const Asked kAsked[6] = {
    {"%s, please tell me how many sisters do i have?",
     ", please  tell me how many sisters do i have_.mp3",
     {"1", "2", "3"},
     0},
    {"%s, which is my favourite movie ?",
     ", which is my favourite movie _.mp3",
     {"Safari", "Life hacks", "Mission impossible"},
     0},
    {"%s, What\xC2\x92's my hometown name?",
     " whats my hometown name.mp3",
     {"London, UK", "New york, USA", "Paris, France"},
     1},
    {"%s, what's my dream job?", ", what's my dream job_.mp3", {"Super model", "Photographer", "Writer"}, 0},
    {"%s, name my favourite perfume.",
     ", name my favourite perfume.mp3",
     {"Rasasi", "Elizabeth", "Avon Scent"},
     0},
    {"%s, what's my pet's name?", ", what's my pet name_.mp3", {"Tom", "Bruno", "Simba"}, 0},
};

std::string withName(const char* format, const std::string& name) {
    char buf[160];
    std::snprintf(buf, sizeof buf, format, name.c_str());
    return buf;
}

void expectAt(const eng::Node* n, float x, float y) {
    ASSERT_NE(n, nullptr);
    EXPECT_NEAR(n->position().x, x, 0.01f);
    EXPECT_NEAR(n->position().y, y, 0.01f);
}

std::string playing(const skel::SkeletonNode* s) {
    const skel::TrackEntry* e = s ? s->current(0) : nullptr;
    return e ? e->animation : "";
}

}  // namespace

class DebateTest : public SceneTest<Debate> {
protected:
    size_t seen = 0;

    // The quiz after a judging that dropped `dropped`; an earlier quiz's
    // winner is still in whichChar.
    const Pair& enterAfterDropping(int dropped, int earlierWinner = 3) {
        const Pair& p = kPairs[dropped - 1];
        unLucky = dropped;
        jsonNamel = {p.json[0], p.json[1]};
        atlasNamel = {p.atlas[0], p.atlas[1]};
        whichChar = earlierWinner;
        seen = h.events().size();
        reenter();
        return p;
    }
    // Sounds started since the last call, in order, with the stops between them.
    std::vector<std::string> newSounds() {
        std::vector<std::string> out;
        for (; seen < h.events().size(); ++seen) {
            const eng::TraceEvent& e = h.events()[seen];
            if (e.ev == "sound") out.push_back(GameHarness::field(e, "file"));
            if (e.ev == "stopAll") out.push_back("(stop all)");
        }
        return out;
    }
    void tapOption(int i) { tapOn(scene->option(i)); }
    void tapLetter(int i) { tapOn(scene->letter(i)); }
    // Done, then the time the card needs to be back at full size.
    void pressDoneAndWaitForTheCard() {
        tapOn(scene->doneButton());
        h.step(1.7);
    }
    // The taps on the options of each question, then Done (after Done has
    // grown back).
    void answer(const std::vector<int>& taps) {
        for (int o : taps) tapOption(o);
        h.step(0.55);
    }
};

// ---------------------------------------------------------------- the table

// The two boys who are left sit left and right of the girl, David smaller
// and lower; the scoreboard shows their names in lower case and three blue
// hearts each; the girl opens with her line.
TEST_F(DebateTest, TheTwoBoysLeftSitAtTheTableWithTheirNamesAndHearts) {
    for (const Pair& p : kPairs) {
        SCOPED_TRACE(p.unLucky);
        Is_Girl_Main_View = false;
        enterAfterDropping(p.unLucky);
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(whichChar, 0);  // an earlier winner does not carry over
        EXPECT_TRUE(Is_Girl_Main_View);
        // The opening bubble lays no backdrop over the buttons.
        EXPECT_FLOAT_EQ(scene->popup()->backdropItem()->scaleX(), 0);
        const eng::Vec2 at[2] = {{213, -350}, {837, -300}};
        const eng::Vec2 davidAt[2] = {{213, -500}, {837, -450}};
        for (int side = 0; side < 2; ++side) {
            SCOPED_TRACE(side);
            EXPECT_EQ(scene->boyNumber(side), p.boys[side]);
            skel::SkeletonNode* boy = scene->boy(side);
            ASSERT_NE(boy, nullptr);
            EXPECT_EQ(boy->data(), createCachedSkeleton(p.json[side], p.atlas[side], 1.0f)->data());
            EXPECT_EQ(playing(boy), "Idle");
            EXPECT_TRUE(boy->current(0)->loop);
            const bool david = p.boys[side] == 2;
            expectAt(boy, david ? davidAt[side].x : at[side].x, david ? davidAt[side].y : at[side].y);
            EXPECT_FLOAT_EQ(boy->scaleX(), david ? 0.9f : 1.0f);
            EXPECT_FLOAT_EQ(boy->scaleY(), david ? 0.9f : 1.0f);

            eng::Label* name = scene->nameLabel(side);
            ASSERT_NE(name, nullptr);
            EXPECT_EQ(name->string(), p.names[side]);
            expectAt(name, 403, side == 0 ? 130 : 86);
            EXPECT_LE(name->fontSize(), 20);
            EXPECT_LE(name->contentSize().width, 95 * 1.05f);
            for (int i = 0; i < 3; ++i) {
                eng::Sprite* heart = scene->heart(side, i);
                EXPECT_EQ(heart->imageName(), "Blue_heart.png");
                expectAt(heart, 478 + 51.0f * i, side == 0 ? 128 : 82);
                EXPECT_EQ(heart->tag(), 0);
            }
        }
        EXPECT_EQ(scene->boysList().size(), p.unLucky == 1 ? 7u : 10u);
        EXPECT_FALSE(scene->glass(0)->isFlippedX());
        EXPECT_TRUE(scene->glass(1)->isFlippedX());
        expectAt(scene->girl(), 509, -5);
        EXPECT_EQ(scene->girl()->data(), createCachedSkeleton("girl1.json", "girl1.atlas", 1.0f)->data());
        EXPECT_EQ(playing(scene->girl()), "Idle");
        EXPECT_TRUE(h.shown("Debate_table.png"));
        EXPECT_TRUE(h.shown("debate_popup.png"));
        EXPECT_FLOAT_EQ(scene->card()->scaleX(), 0);
        EXPECT_FLOAT_EQ(scene->doneButton()->scaleX(), 1);
        EXPECT_EQ(scene->question(), 0);

        h.step(0.3);
        EXPECT_EQ(scene->popup()->label()->string(), "The one who knows me better will win my heart!");
        expectAt(scene->popup()->bubble(), 593, 442);
        EXPECT_EQ(newSounds(), std::vector<std::string>{"Thinking pop up.mp3"});
        h.step(0.75);
        EXPECT_EQ(newSounds(),
                  std::vector<std::string>{"the one who knows me better will win my heart!.mp3"});
    }
}

// ---------------------------------------------------------------- questions

// Six questions in turns, first boy, second boy, ...: each with its clip
// (the boy's name and the question's suffix, a file of the pack), its text
// in the bubble, its options on the card beside the boy who is asked, and
// the card's fitting settings as they build up.
TEST_F(DebateTest, SixQuestionsInTurnsWithTheirClipsTextsAndOptions) {
    const Pair& p = enterAfterDropping(2);
    const eng::Vec2 cardAt[2] = {{164, 465}, {848, 448}};
    const eng::Overflow fits[6][3] = {
        {eng::Overflow::Shrink, eng::Overflow::None, eng::Overflow::None},
        {eng::Overflow::Shrink, eng::Overflow::None, eng::Overflow::Shrink},
        {eng::Overflow::Shrink, eng::Overflow::Shrink, eng::Overflow::Shrink},
        {eng::Overflow::Shrink, eng::Overflow::None, eng::Overflow::None},
        {eng::Overflow::Shrink, eng::Overflow::None, eng::Overflow::None},
        {eng::Overflow::Shrink, eng::Overflow::None, eng::Overflow::None},
    };
    h.step(1.2);
    newSounds();
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(n);
        const int side = (n - 1) % 2;
        const std::string name = p.names[side];
        tapOn(scene->doneButton());
        EXPECT_EQ(scene->question(), n);
        const std::string clip = name + kAsked[n - 1].suffix;
        // Every effect stops for the question, the bubble's pop included.
        const std::vector<std::string> heard = newSounds();
        const auto at = std::find(heard.begin(), heard.end(), clip);
        ASSERT_NE(at, heard.end()) << ::testing::PrintToString(heard);
        ASSERT_GE(at - heard.begin(), 2);
        EXPECT_EQ(*(at - 1), "(stop all)");
        EXPECT_EQ(*(at - 2), "Thinking pop up.mp3");
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(ENGINE_DEFAULT_CONTENT_DIR) / clip))
            << clip;

        h.step(1.7);
        EXPECT_EQ(scene->popup()->label()->string(), withName(kAsked[n - 1].text, name));
        // The hometown question keeps its odd byte pair, as the game has it.
        if (n == 3) {
            EXPECT_EQ(scene->popup()->label()->string(), name + ", What\xC2\x92's my hometown name?");
        }
        expectAt(scene->card(), cardAt[side].x, cardAt[side].y);
        EXPECT_FLOAT_EQ(scene->card()->scaleX(), 1);
        EXPECT_FLOAT_EQ(scene->doneButton()->scaleX(), 0);  // hidden until an option is chosen
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(scene->option(i)->string(), kAsked[n - 1].options[i]) << i;
            EXPECT_EQ(scene->option(i)->overflow(), fits[n - 1][i]) << i;
        }
        EXPECT_EQ(scene->ring()->imageName(), "selectRound.png");
        EXPECT_GT(scene->ring()->position().x, 10000);

        tapOn(scene->doneButton());  // its place takes no press while it is hidden
        EXPECT_EQ(scene->question(), n);
        answer({2});
        expectAt(scene->ring(), scene->letter(2)->position().x, scene->letter(2)->position().y);
        newSounds();
    }
}

// The verdict at each Done: the ring turns right or wrong, a right answer
// lights the asked boy's next heart and makes him laugh, a wrong one makes
// him sad; the winner is the boy of the latest right option tapped, and the
// sixth Done leads on to the photo.
TEST_F(DebateTest, VerdictsLightHeartsAndTheLatestRightTapNamesTheWinner) {
    struct Case {
        const char* name;
        int dropped;
        std::vector<std::vector<int>> taps;  // per question, in order
        bool onLetters;                      // taps on the letters instead of the texts
        int hearts[2];
        int winnerSide;  // -1: nobody
    };
    const std::vector<Case> cases = {
        {"all right", 2, {{0}, {0}, {1}, {0}, {0}, {0}}, false, {3, 3}, 1},
        {"only question 5", 3, {{2}, {2}, {2}, {2}, {0}, {2}}, false, {1, 0}, 0},
        {"right then wrong", 1, {{0, 1}, {2}, {2}, {2}, {2}, {2}}, false, {0, 0}, 0},
        {"the same right option again and again", 2, {{0, 0, 0}, {1}, {2}, {1}, {1}, {1}}, false, {1, 0}, 0},
        {"on the letters", 3, {{1}, {1}, {1}, {1}, {1}, {1}}, true, {1, 0}, 0},
        {"none right", 1, {{1}, {1}, {0}, {1}, {1}, {1}}, false, {0, 0}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Pair& p = enterAfterDropping(c.dropped);
        pressDoneAndWaitForTheCard();
        int hearts[2] = {};
        for (int n = 1; n <= 6; ++n) {
            SCOPED_TRACE(n);
            const int side = (n - 1) % 2;
            for (int o : c.taps[size_t(n - 1)]) c.onLetters ? tapLetter(o) : tapOption(o);
            h.step(0.55);
            const bool right = c.taps[size_t(n - 1)].back() == kAsked[n - 1].right;
            tapOn(scene->doneButton());
            EXPECT_EQ(scene->ring()->imageName(), right ? "right.png" : "wrong.png");
            EXPECT_NEAR(scene->ring()->scaleX(), 0.68f, 1e-4);
            const std::string face = playing(scene->boy(side));
            if (right) {
                EXPECT_TRUE(face == "Laugh" || face == "Laugh_EB") << face;
                ++hearts[side];
            } else {
                EXPECT_TRUE(face == "Sad" || face == "Sad_EB") << face;
            }
            for (int s = 0; s < 2; ++s)
                for (int i = 0; i < 3; ++i)
                    EXPECT_EQ(scene->heart(s, i)->imageName(),
                              i < hearts[s] ? "Red_heart1.png" : "Blue_heart.png");
            if (n < 6) h.step(1.7);
        }
        for (int s = 0; s < 2; ++s) {
            EXPECT_EQ(scene->rightAnswers(s), c.hearts[s]) << s;
            EXPECT_EQ(hearts[s], c.hearts[s]) << s;
        }
        EXPECT_EQ(whichChar, c.winnerSide < 0 ? 0 : p.boys[c.winnerSide]);
        EXPECT_TRUE(h.logged("whichchar = " + std::to_string(Which_Char)));
        h.step(0.3);
        EXPECT_FLOAT_EQ(scene->popup()->bubble()->scaleX(), 0);
        h.step(0.4);
        EXPECT_EQ(h.runningSceneName(), "Debate");
        EXPECT_TRUE(stepUntilScene(kPhoto, 2.0));
    }
}

// From question 1 on Done hides at each press and comes back with the first
// option tapped; it takes no press while it moves.
TEST_F(DebateTest, DoneComesBackOnlyWithAnOptionAndTakesNoPressWhileItMoves) {
    enterAfterDropping(3);
    tapOn(scene->doneButton());
    h.step(0.3);
    tapOn(scene->doneButton());  // shrinking
    EXPECT_EQ(scene->question(), 1);
    h.step(1.4);
    tapOption(0);
    tapOption(1);  // a second tap changes the choice; Done is already coming back
    h.step(0.2);
    tapOn(scene->doneButton());  // still growing
    EXPECT_EQ(scene->question(), 1);
    h.step(0.35);
    EXPECT_FLOAT_EQ(scene->doneButton()->scaleX(), 1);
    tapOn(scene->doneButton());
    EXPECT_EQ(scene->question(), 2);
    EXPECT_EQ(scene->ring()->imageName(), "wrong.png");
}

// ---------------------------------------------------------------- the boys

// Both boys draw from the list; only Willion, first whenever he is left,
// plays the last three names, and each face of the cue table is heard.
TEST_F(DebateTest, TheBoysExpressionsKeepToTheirListsAndCueTheirVoices) {
    for (const int dropped : {1, 2}) {
        SCOPED_TRACE(dropped);
        enterAfterDropping(dropped);
        const std::set<std::string> extra = {"Idle_Smile_EB", "Idle_Smile", "Random"};
        std::set<std::string> played[2];
        int cues = 0;
        // After a cue the cues rest as long as the first boy's expression of
        // that moment, whichever boy was heard.
        int restFrames = -1;
        float rest[2] = {};
        newSounds();
        for (int f = 0; f < 60 * 150; ++f) {
            // The cue answers what a boy shows as the frame begins or ends.
            std::vector<std::string> faces = {playing(scene->boy(0)), playing(scene->boy(1))};
            h.frames(1);
            for (int s = 0; s < 2; ++s) {
                played[s].insert(playing(scene->boy(s)));
                faces.push_back(playing(scene->boy(s)));
            }
            if (restFrames >= 0 && scene->background()->numberOfRunningActions() == 0) {
                const float rested = restFrames * GameHarness::kFrame;
                EXPECT_TRUE(std::fabs(rested - rest[0]) < 0.04f || std::fabs(rested - rest[1]) < 0.04f)
                    << rested << " " << rest[0] << " " << rest[1];
                restFrames = -1;
            } else if (restFrames >= 0) {
                ++restFrames;
            }
            for (const std::string& file : newSounds()) {
                if (file.rfind("Boy 1_", 0) != 0) continue;
                ++cues;
                const std::string want = file == "Boy 1_Happy.mp3" ? "Happy" : "Random";
                bool shown = false;
                for (const std::string& face : faces) shown |= face.rfind(want, 0) == 0;
                EXPECT_TRUE(shown) << file;
                restFrames = 1;
                rest[0] = GetAnimationDuration(scene->boy(0), faces[0]);
                rest[1] = GetAnimationDuration(scene->boy(0), faces[2]);
            }
        }
        for (int s = 0; s < 2; ++s) {
            EXPECT_TRUE(played[s].count("Lookaround")) << s;
            EXPECT_EQ(played[s].count("Happy_EB"), 0u) << s;  // index 0 is never drawn
            bool anyExtra = false;
            for (const std::string& a : extra) anyExtra |= played[s].count(a) > 0;
            EXPECT_EQ(anyExtra, dropped != 1 && s == 0) << s;
        }
        EXPECT_GE(cues, 1);
    }
}

// ---------------------------------------------------------------- leaving

TEST_F(DebateTest, HomeLeavesForTheLevelScreenAfterASecond) {
    enterAfterDropping(2);
    h.step(0.5);
    newSounds();
    tapOn(scene->homeButton());
    const std::vector<std::string> heard = newSounds();
    ASSERT_GE(heard.size(), 2u);
    EXPECT_EQ(heard[0], "(stop all)");
    EXPECT_EQ(heard[1], "Other button.mp3");
    h.step(0.9);
    EXPECT_EQ(h.runningSceneName(), "Debate");
    EXPECT_TRUE(stepUntilScene("LevelScreen", 2.0));
    EXPECT_FALSE(h.soundStarted("the one who knows me better will win my heart!.mp3"));
}
