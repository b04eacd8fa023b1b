// The scene changes of one tour of both levels, in the order a child plays
// them and back to the menus, for the benchmarks that walk the game.
#pragma once

#include "base/globals.h"
#include "dressup/Phase4.h"
#include "engine/node.h"
#include "menus/LevelScreen.h"
#include "menus/MainScreen.h"
#include "story/Debate.h"
#include "story/FacebookView.h"
#include "story/GirlMainView.h"
#include "story/Phase2.h"
#include "story/Phase2_Character_Select.h"
#include "story/Phase5.h"
#include "story/ShowGift.h"

namespace bench {

struct Change {
    const char* to;
    eng::Ptr<eng::Scene> (*create)();
    int boy;  // Which_Char for a workshop, else 0
};

inline constexpr Change kTour[] = {
    {"LevelScreen", &LevelScreen::createScene, 0},
    {"Phase4", &Phase4::createScene, 0},
    {"LevelScreen", &LevelScreen::createScene, 0},
    {"GirlMainView", &GirlMainView::createScene, 0},
    {"FacebookView", &FacebookView::createScene, 0},
    {"Phase2_Character_Select", &Phase2_Character_Select::createScene, 0},
    {"Phase2 (Willion)", &Phase2::createScene, 1},
    {"Phase2_Character_Select", &Phase2_Character_Select::createScene, 0},
    {"Phase2 (David)", &Phase2::createScene, 2},
    {"Phase2_Character_Select", &Phase2_Character_Select::createScene, 0},
    {"Phase2 (Jack)", &Phase2::createScene, 3},
    {"ShowGift", &ShowGift::createScene, 0},
    {"Debate", &Debate::createScene, 0},
    {"Phase5", &Phase5::createScene, 0},
    {"LevelScreen", &LevelScreen::createScene, 0},
    {"MainScreen", &MainScreen::createScene, 0},
};
inline constexpr int kChanges = int(sizeof kTour / sizeof kTour[0]);

}  // namespace bench
