// Every scene the game has, for the tests that visit them all (random play,
// the broken-content tour): the launch, then each scene's factory. A story
// scene started on its own first gets the globals the scenes before it would
// have left (the boy whose workshop runs, the gifts, the pair the judging
// keeps, the winner), so it plays as a child meets it. A new scene adds one
// line here.
#pragma once

#include <vector>

#include "base/globals.h"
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

namespace story {

// The boy's workshop, chosen on the screen before.
template <int Boy>
eng::Ptr<eng::Scene> workshop() {
    Which_Level = 2;
    Which_Char = Boy;
    return Phase2::createScene();
}

// The three workshops done, each with its first choices.
inline eng::Ptr<eng::Scene> judging() {
    Which_Level = 2;
    for (int n = 1; n <= 3; ++n) Is_Phase2_Char_Done[n] = true;
    for (int* g : {&Which_Dress_Selected, &Which_Dress_Size_Selected, &Which_Dress_Bag_Selected,
                   &Which_Chocolate_Box_Selected, &Which_Chocolate_Selected, &Which_Card_Selected,
                   &Which_Photo_Selected, &Which_Photo_Frame_Selected, &Which_Photo_Frame_Wrapper_Selected})
        *g = 1;
    return ShowGift::createScene();
}

// David sent away: Willion and Jack are left for the quiz.
inline eng::Ptr<eng::Scene> quiz() {
    Which_Level = 2;
    unLucky = 2;
    charcterNamel = {"Willion", "David", "Jack"};
    jsonNamel = {"boy-1 body - ani.json", "boy-2 body.json"};
    atlasNamel = {"boy-1 body - ani.atlas", "boy-2 body.atlas"};
    return Debate::createScene();
}

// Jack won the quiz.
inline eng::Ptr<eng::Scene> photo() {
    Which_Level = 2;
    whichChar = 3;
    return Phase5::createScene();
}

}  // namespace story

inline constexpr SceneStart kStarts[] = {
    {"launch", nullptr},
    {"SplashScreen", &SplashScreen::createScene},
    {"MainScreen", &MainScreen::createScene},
    {"LevelScreen", &LevelScreen::createScene},
    {"Phase4", &Phase4::createScene},
    {"GirlMainView", &GirlMainView::createScene},
    {"FacebookView", &FacebookView::createScene},
    {"Phase2_Character_Select", &Phase2_Character_Select::createScene},
    {"Phase2 (Willion)", &story::workshop<1>},
    {"Phase2 (David)", &story::workshop<2>},
    {"Phase2 (Jack)", &story::workshop<3>},
    {"ShowGift", &story::judging},
    {"Debate", &story::quiz},
    {"Phase5", &story::photo},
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
