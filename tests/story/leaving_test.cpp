// The ways back to the level screen as a child meets them in every scene
// that has them: the back key (nothing for the first two seconds, other
// keys never, then the scene falls silent and the level screen comes) and
// the Home or Level button.
#include <gtest/gtest.h>

#include <string>

#include "dressup/Phase4.h"
#include "engine/director.h"
#include "story/Debate.h"
#include "story/FacebookView.h"
#include "story/GirlMainView.h"
#include "story/Phase2.h"
#include "story/Phase2_Character_Select.h"
#include "story/Phase5.h"
#include "story/ShowGift.h"
#include "support/scene_test.h"

namespace {

// Launches the game and puts a fresh scene of the case in place of the
// splash (creation = now).
template <class Case>
class LeavingTest : public ::testing::TestWithParam<Case> {
protected:
    GameHarness h;
    void SetUp() override {
        h.launch();
        eng::Director::get().replaceScene(this->GetParam().create());
        h.frames(1);
        ASSERT_EQ(h.runningSceneName(), this->GetParam().scene);
    }
};

struct BackKeyCase {
    const char* scene;
    SceneFactory create;
};

class BackKey : public LeavingTest<BackKeyCase> {};

TEST_P(BackKey, WaitsTwoSecondsThenSilencesTheSceneAndLeavesForTheLevelScreen) {
    const BackKeyCase& c = GetParam();
    h.step(1.5);
    h.back();  // too early: the key is not on yet
    h.step(0.3);
    EXPECT_EQ(h.runningSceneName(), c.scene);
    h.step(0.3);
    h.key(40);  // no other key ever acts
    h.step(0.3);
    EXPECT_EQ(h.runningSceneName(), c.scene);
    EXPECT_FALSE(h.inTransition());

    h.clearRecords();
    h.back();
    EXPECT_FALSE(h.events("stopAll").empty());
    EXPECT_TRUE(h.inTransition());
    EXPECT_TRUE(scene_test::stepUntilScene(h, "LevelScreen"));
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, BackKey,
    ::testing::Values(BackKeyCase{"GirlMainView", &GirlMainView::createScene},
                      BackKeyCase{"FacebookView", &FacebookView::createScene},
                      BackKeyCase{"Phase2_Character_Select", &Phase2_Character_Select::createScene},
                      BackKeyCase{"ShowGift", &ShowGift::createScene},
                      BackKeyCase{"Debate", &Debate::createScene},
                      BackKeyCase{"Phase5", &Phase5::createScene},
                      BackKeyCase{"Phase4", &Phase4::createScene}),
    [](const ::testing::TestParamInfo<BackKeyCase>& info) { return std::string(info.param.scene); });

// The Home or Level button, once every scene has settled: its sound, then
// the level screen.
struct HomeCase {
    const char* scene;
    SceneFactory create;
    const eng::Node* (*button)(GameHarness& h);
    const char* sound = "Other button.mp3";
};

template <class T, auto Get>
const eng::Node* buttonOf(GameHarness& h) {
    T* s = h.layerAs<T>();
    return s ? (s->*Get)() : nullptr;
}

class HomeButton : public LeavingTest<HomeCase> {};

TEST_P(HomeButton, LeavesForTheLevelScreenWithItsTapSound) {
    const HomeCase& c = GetParam();
    h.step(9.5);  // the photo's buttons are up from 9.2 s
    const eng::Node* button = c.button(h);
    ASSERT_NE(button, nullptr);
    h.clearRecords();
    h.tap(scene_test::screenCentre(button));
    EXPECT_TRUE(h.soundStarted(c.sound));
    EXPECT_TRUE(scene_test::stepUntilScene(h, "LevelScreen", 3.0));
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, HomeButton,
    ::testing::Values(HomeCase{"GirlMainView", &GirlMainView::createScene,
                               &buttonOf<GirlMainView, &GirlMainView::levelButton>},
                      HomeCase{"FacebookView", &FacebookView::createScene,
                               &buttonOf<FacebookView, &FacebookView::levelButton>, "Up-Down Arrow Tap.mp3"},
                      HomeCase{"Phase2", &Phase2::createScene, &buttonOf<Phase2, &Phase2::homeItem>},
                      HomeCase{"Phase2_Character_Select", &Phase2_Character_Select::createScene,
                               &buttonOf<Phase2_Character_Select, &Phase2_Character_Select::homeButton>},
                      HomeCase{"ShowGift", &ShowGift::createScene,
                               &buttonOf<ShowGift, &ShowGift::homeButton>},
                      HomeCase{"Debate", &Debate::createScene, &buttonOf<Debate, &Debate::homeButton>},
                      HomeCase{"Phase5", &Phase5::createScene, &buttonOf<Phase5, &Phase5::homeButton>},
                      HomeCase{"Phase4", &Phase4::createScene, &buttonOf<Phase4, &Phase4::levelButton>}),
    [](const ::testing::TestParamInfo<HomeCase>& info) { return std::string(info.param.scene); });

}  // namespace
