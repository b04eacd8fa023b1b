// The edges of a scene's life: an exit pressed while a step is still under
// way, and what is heard after an exit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/director.h"
#include "robustness/scenes.h"
#include "story/Debate.h"
#include "support/scene_test.h"
#include "toolkit/scene_frame.h"

namespace {

using scene_test::screenCentre;
using scene_test::stepUntilScene;

// The scene class a start runs ("Phase2 (Jack)" runs Phase2).
std::string sceneOf(const robustness::SceneStart& start) {
    const std::string name = start.name;
    return name.substr(0, name.find(' '));
}

bool created(const GameHarness& h, const std::string& scene) {
    for (const eng::TraceEvent& e : h.events("create"))
        if (GameHarness::field(e, "scene") == scene) return true;
    return false;
}

// The level screen runs and answers: its back key leads to the main screen.
void expectTheLevelScreenAnswers(GameHarness& h) {
    ASSERT_TRUE(stepUntilScene(h, "LevelScreen", 3.0)) << h.runningSceneName();
    h.step(2.1);
    EXPECT_EQ(h.runningSceneName(), "LevelScreen");
    h.back();
    EXPECT_TRUE(stepUntilScene(h, "MainScreen", 3.0)) << h.runningSceneName();
}

// ---------------------------------------------------------------- the quiz's end

// The last Done of the quiz shrinks the answer card for 0.8 s before the way
// to the photo; an exit in that time wins, and the photo scene is never made.
struct QuizExit {
    const char* name;
    bool backKey;  // else the Home button
    double after;  // seconds after the last Done
};

void PrintTo(const QuizExit& c, std::ostream* os) { *os << c.name; }

class QuizEnd : public ::testing::TestWithParam<QuizExit> {
protected:
    GameHarness h;
};

TEST_P(QuizEnd, AnExitWhileTheCardShrinksWinsAndTheLevelScreenAnswers) {
    const QuizExit& c = GetParam();
    h.launch();
    eng::Director::get().replaceScene(robustness::story::quiz());
    h.frames(1);
    Debate* quiz = h.layerAs<Debate>();
    ASSERT_NE(quiz, nullptr);
    h.step(1.2);
    for (int n = 1; n <= Debate::kQuestions; ++n) {
        h.tap(screenCentre(quiz->doneButton()));
        h.step(1.7);
        h.tap(screenCentre(quiz->option(n % 3)));
        h.step(0.55);
    }
    ASSERT_EQ(quiz->question(), Debate::kQuestions);
    h.tap(screenCentre(quiz->doneButton()));
    h.step(c.after);
    if (c.backKey) h.back();
    else h.tap(screenCentre(quiz->homeButton()));

    expectTheLevelScreenAnswers(h);
    EXPECT_FALSE(created(h, "Phase5"));
    EXPECT_FALSE(h.hostCalled("sendScreen", "Lovrelle : Phase5"));
}

INSTANTIATE_TEST_SUITE_P(
    Exits, QuizEnd,
    ::testing::Values(QuizExit{"BackAtOnce", true, 0.05}, QuizExit{"BackLate", true, 0.7},
                      QuizExit{"HomeAtOnce", false, 0.05}, QuizExit{"HomeMidway", false, 0.4}),
    [](const ::testing::TestParamInfo<QuizExit>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------- after an exit

// What the level screen plays by itself in its first seconds.
std::set<std::string> levelScreenSounds() {
    GameHarness h;
    h.launch();
    eng::Director::get().replaceScene(LevelScreen::createScene());
    h.frames(1);
    h.step(3.0);
    const std::vector<std::string> s = h.soundsStarted();
    return {s.begin(), s.end()};
}

// A child plays a scene for a while (Next and Done when they show, else
// whatever is shown but the exits), then leaves it by the back key or by its
// Level / Home button. After the press only the level screen is heard: no line, pop or mark of the scene that
// went.
class AfterAnExit : public ::testing::TestWithParam<int> {};

TEST_P(AfterAnExit, OnlyThePressAndTheLevelScreenAreHeard) {
    const robustness::SceneStart& start = robustness::kStarts[GetParam()];
    const std::string scene = sceneOf(start);
    const std::set<std::string> level = levelScreenSounds();
    int exits = 0;
    // Sixteen children, more where too few of them left by an exit (a tap
    // that leads on, such as a boy on the selection, ends a child's play).
    for (unsigned seed = 1; seed <= 48 && (seed <= 16 || exits < 3); ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        GameHarness::Options o;
        o.seed = seed;
        GameHarness h(o);
        h.launch();
        eng::Director::get().replaceScene(start.create());
        h.frames(1);
        std::mt19937 rng(seed);
        const double playFor = 2.2 + 0.4 * seed;
        // The first sixteen also tap what they see; the later ones only follow
        // Next and Done, so a scene whose pictures mostly lead on (the boys on
        // the selection) still gets its exits.
        const bool wanders = seed <= 16;
        for (double t = 0; t < playFor && h.runningSceneName() == scene; t += 0.6) {
            std::vector<eng::Node*> next = h.findShown("Setting_Next.png");
            const std::vector<eng::Node*> done = h.findShown("Setting_Done.png");
            next.insert(next.end(), done.begin(), done.end());
            std::vector<eng::Vec2> targets;
            robustness::collectTargets(h.runningScene(), targets);
            const std::vector<eng::Node*> exitsShown = h.findShown("Setting_Level.png");
            std::erase_if(targets, [&](eng::Vec2 p) {
                return std::any_of(exitsShown.begin(), exitsShown.end(), [&](const eng::Node* e) {
                    return e->boundingBox().contains(e->parent()->toNodeSpace(p));
                });
            });
            const unsigned r = rng() % 4;
            if (!next.empty() && r < 2) h.tap(screenCentre(next.front()));
            else if (wanders && !targets.empty() && r == 2) h.tap(targets[rng() % targets.size()]);
            h.step(0.6);
        }
        if (h.runningSceneName() != scene) continue;
        const std::vector<eng::Node*> exitButton = h.findShown("Setting_Level.png");
        if (seed % 2 == 0 && !exitButton.empty()) h.tap(screenCentre(exitButton.front()));
        else h.back();
        const size_t heardBefore = h.soundsStarted().size();  // the press is heard
        const size_t soundEventsBefore = h.events("sound").size();
        for (int f = 0; f < 30 && !h.inTransition(); ++f) h.frames(1);  // a delayed exit
        // Not an exit: the key closed a popup, or a step of the scene led on.
        auto* fade = dynamic_cast<eng::TransitionScene*>(h.runningScene());
        if (!fade || sceneNameOf(fade->incoming()) != "LevelScreen") continue;
        ++exits;
        ASSERT_TRUE(stepUntilScene(h, "LevelScreen", 3.0));
        h.step(2.0);
        const std::vector<std::string> heard = h.soundsStarted();
        for (size_t i = heardBefore; i < heard.size(); ++i)
            EXPECT_TRUE(level.count(heard[i])) << heard[i] << " after the exit";
        // And the trace says so: every sound since the press is the level screen's.
        const std::vector<eng::TraceEvent> sounds = h.events("sound");
        for (size_t i = soundEventsBefore; i < sounds.size(); ++i) {
            std::string by;
            for (const auto& [key, value] : sounds[i].fields)
                if (key == "scene") by = std::get<std::string>(value);
            EXPECT_EQ(by, "LevelScreen") << "a sound after the exit from " << scene;
        }
    }
    EXPECT_GE(exits, 3);
}

// The scenes of the levels, each of which leaves for the level screen.
std::vector<int> levelScenes() {
    std::vector<int> out;
    for (int i = 0; i < robustness::kStartCount; ++i) {
        const std::string name = robustness::kStarts[i].name;
        if (robustness::kStarts[i].create && name != "SplashScreen" && name != "MainScreen" &&
            name != "LevelScreen")
            out.push_back(i);
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Scenes, AfterAnExit, ::testing::ValuesIn(levelScenes()),
                         [](const ::testing::TestParamInfo<int>& i) {
                             std::string n = robustness::kStarts[i.param].name;
                             std::erase_if(
                                 n, [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); });
                             return n;
                         });

}  // namespace
