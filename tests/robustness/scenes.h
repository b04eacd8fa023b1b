// Every scene the game has, for the tests that visit them all (random play,
// the broken-content tour): the launch, then each scene's factory. A new
// scene adds one line here.
#pragma once

#include "dressup/Phase4.h"
#include "engine/node.h"
#include "engine/ref.h"
#include "menus/LevelScreen.h"
#include "menus/MainScreen.h"
#include "shell/SplashScreen.h"

namespace robustness {

struct SceneStart {
    const char* name;
    eng::Ptr<eng::Scene> (*create)();  // null: the launch itself
};

inline constexpr SceneStart kStarts[] = {
    {"launch", nullptr},
    {"SplashScreen", &SplashScreen::createScene},
    {"MainScreen", &MainScreen::createScene},
    {"LevelScreen", &LevelScreen::createScene},
    {"Phase4", &Phase4::createScene},
};
inline constexpr int kStartCount = int(sizeof kStarts / sizeof kStarts[0]);

}  // namespace robustness
