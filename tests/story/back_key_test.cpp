// The back key as a child meets it in every scene that leaves on it for the
// level screen: nothing for the first two seconds, other keys never, then
// the scene falls silent and the level screen comes.
#include <gtest/gtest.h>

#include <string>

#include "dressup/Phase4.h"
#include "engine/director.h"
#include "story/Debate.h"
#include "story/FacebookView.h"
#include "story/GirlMainView.h"
#include "story/Phase2_Character_Select.h"
#include "story/Phase5.h"
#include "story/ShowGift.h"
#include "support/scene_test.h"

namespace {

struct BackKeyCase {
    const char* scene;
    SceneFactory create;
};

class BackKey : public ::testing::TestWithParam<BackKeyCase> {
protected:
    GameHarness h;
};

TEST_P(BackKey, WaitsTwoSecondsThenSilencesTheSceneAndLeavesForTheLevelScreen) {
    const BackKeyCase& c = GetParam();
    h.launch();
    eng::Director::get().replaceScene(c.create());
    h.frames(1);
    ASSERT_EQ(h.runningSceneName(), c.scene);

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

}  // namespace
