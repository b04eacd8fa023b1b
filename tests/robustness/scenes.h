// Every scene the game has, for the tests that visit them all (random play,
// the broken-content tour): the launch, then each scene's factory. A new
// scene adds one line here.
#pragma once

#include <vector>

#include "dressup/Phase4.h"
#include "engine/node.h"
#include "engine/ref.h"
#include "menus/LevelScreen.h"
#include "menus/MainScreen.h"
#include "shell/SplashScreen.h"
#include "story/Debate.h"
#include "story/FacebookView.h"
#include "story/GirlMainView.h"
#include "story/Phase2.h"
#include "story/Phase2_Character_Select.h"
#include "story/Phase5.h"
#include "story/ShowGift.h"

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
    {"GirlMainView", &GirlMainView::createScene},
    {"FacebookView", &FacebookView::createScene},
    {"Phase2_Character_Select", &Phase2_Character_Select::createScene},
    {"Phase2", &Phase2::createScene},
    {"ShowGift", &ShowGift::createScene},
    {"Debate", &Debate::createScene},
    {"Phase5", &Phase5::createScene},
};
inline constexpr int kStartCount = int(sizeof kStarts / sizeof kStarts[0]);

// Design-space centres of the shown nodes under `n` that lie on the
// surface: where a tap may find something that answers.
inline void collectTargets(const eng::Node* n, std::vector<eng::Vec2>& out) {
    if (!n->isVisible() || n->opacity() == 0) return;
    const eng::Rect b = n->boundingBox();
    if (b.size.width > 0 && b.size.height > 0 && n->parent()) {
        const eng::Vec2 c = n->parent()->toWorldSpace(eng::Vec2(b.midX(), b.midY()));
        if (c.x >= 0 && c.x <= 1024 && c.y >= 0 && c.y <= 768) out.push_back(c);
    }
    for (const auto& child : n->children()) collectTargets(child.get(), out);
}

}  // namespace robustness
