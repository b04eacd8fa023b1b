/*
 * Shows three boys side by side, lets the player tap one who is not done, plays his laugh and then
 * opens the Phase2 scene. init() builds the screen and starts the tick behind the idle bursts. A
 * tap goes through onTouchBegan() to chooseBoy(), which stores the choice in Which_Char and leaves
 * navigate() to run when the laugh is over. Boys count from 1 in Which_Char, Is_Phase2_Char_Done
 * and boy(), while the arrays here start at 0.
 */
#include "story/Phase2_Character_Select.h"

#include "base/globals.h"
#include "engine/actions.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "menus/LevelScreen.h"
#include "skeleton/skeleton.h"
#include "toolkit/HintAnimation.h"
#include "toolkit/ParticleSetup.h"
#include "toolkit/beats.h"
#include "toolkit/boys.h"
#include "toolkit/character_cycle.h"
#include "toolkit/helpers.h"
#include "toolkit/layout.h"

#include "story/Phase2.h"

namespace {

// No promotion calls on this screen.
constexpr SceneFrameOptions kFrame{"Lovrelle : Phase2_Character_Select", TouchSwitchKind::WholeDispatch,
                                   BackKeyCreation::AtCreation, false};

// Draw order from back to front: background and boys at 0, tags at 10, home at 100, particles and
// hint at 1000.
constexpr int kOverlayZ = 1000;
constexpr int kTagZ = 10;
constexpr int kHomeZ = 100;
constexpr float kBurstEvery = 1.0f;
// Measured upwards from a boy's root. For boy 1 at y -483 the hint lands at 317 and the sparkle at
// 217, both times POSY.
constexpr float kHintAbove = 800, kSparkleAbove = 700;
const char* const kBurstKey = "char_Random_Anim";

// The boys by index (the value of Which_Char). Skeleton x is given with its
// share of the edge shift; their roots lie below the window's bottom edge.
struct BoyRow {
    float scale;
    float x, y;
    float edgeShare;  // times I5_Width, added to x
    eng::Vec2 tagAt;
    const char* laugh;
};
// Row i belongs to boy i + 1. The number in a laugh's file name is not that index: boy 2 plays
// "Boy 3_Laugh.mp3".
constexpr BoyRow kBoys[3] = {
    {1.2f, 154, -483, -0.5f, {285, 630}, "Boy 1_Laugh.mp3"},
    {0.9f, 448, -370, 0, {440, 320}, "Boy 3_Laugh.mp3"},
    {1.1f, 885, -330, 1, {715, 610}, "Boy 2_laugh.mp3"},
};

}  // namespace

// ---------------------------------------------------------------- creation

eng::Ptr<eng::Scene> Phase2_Character_Select::createScene() {
    return sceneWithLayer<Phase2_Character_Select>();
}

bool Phase2_Character_Select::init() {
    if (!beginCreation(kFrame)) return false;
    Is_Girl_Main_View = false;

    particles_ = ParticleSetup::addTo(this, kOverlayZ);
    // The layer takes the node as its child and hint_ is a plain pointer to it. It stays null if
    // creation fails, so every use tests it.
    if (auto hint = HintAnimation::create()) {
        addChild(hint, kOverlayZ);
        hint_ = hint.get();
    }
    background_ = buildPlace(this, "Character_Bg.png", {512, 384}, 0, {0.5f, 0.5f}, Edge::None,
                             First::Shown, 1);
    buildBoys();

    schedule([this](float) { char_Random_Anim(); }, kBurstKey, kBurstEvery);

    home_ = buildPlace(this, "Setting_Level.png", {60, 710}, kHomeZ, {0.5f, 0.5f}, Edge::Left,
                       First::Shown, 1);
    if (home_) home_->setScale(layoutMeanScale());

    // Above boy 1, finished or not.
    if (hint_ && boys_[0])
        hint_->BlinkHint(boys_[0]->position() + eng::Vec2(0, kHintAbove * POSY), -1);

    // Start_Vocal after 1.0 s, the back key after 2.0 s, touches, wide layout
    // (the background keeps its width here).
    finishCreation();
    return true;
}

void Phase2_Character_Select::buildBoys() {
    for (int i = 0; i < 3; ++i) {
        const BoyRow& b = kBoys[i];
        const int n = i + 1;
        if (auto boy = createBoy(n)) {
            boy->setScale(POSX * b.scale, POSY * b.scale);
            addChild(boy, 0);
            boys_[i] = boy.get();
        }
        if (eng::Sprite* tag = buildPlace(this, numbered("Char%d_Name_Anim1.png", n).c_str(), b.tagAt,
                                          kTagZ, {0.5f, 0.5f}, Edge::None, First::Shown, 0.8f)) {
            if (Is_Phase2_Char_Done[n]) tag->setVisible(false);  // it goes on animating unseen
            eng::FrameAnimation frames;
            frames.frames = {numbered("Char%d_Name_Anim2.png", n), numbered("Char%d_Name_Anim1.png", n)};
            frames.delay = 0.1f;
            tag->runAction(beat::forever(eng::Animate::create(frames)));
            tags_[i] = tag;
        }
    }
    // With POSX 1 and I5_Width 100, boy 1 lands at 154 - 50 = 104, boy 2 stays at 448 and boy 3
    // moves to 985. init() reads boy 1's position for the hint, so that must come after this.
    for (int i = 0; i < 3; ++i)
        if (boys_[i])
            boys_[i]->setPosition(kBoys[i].x * POSX + kBoys[i].edgeShare * float(I5_Width),
                                  kBoys[i].y * POSY);
}

// This screen speaks no opening line.
void Phase2_Character_Select::Start_Vocal(float /*dt*/) {}

void Phase2_Character_Select::char_Random_Anim() {
    for (int i = 0; i < 3; ++i) CharacterCycle::char_Random_Anim(boys_[i], i + 1);
}

// ---------------------------------------------------------------- touches

bool Phase2_Character_Select::onTouchBegan(eng::Touch* /*touch*/) {
    if (home_ && !isBusy(home_) && touchHits(home_)) {
        onHome();
        return true;
    }
    // The lower index wins where the boys overlap.
    for (int n = 1; n <= 3; ++n) {
        // A done or busy boy is passed over and the search goes on, so where boys 1 and 2 overlap
        // and 1 is done, the tap chooses 2.
        skel::SkeletonNode* b = boy(n);
        if (b && !isBusy(b) && !Is_Phase2_Char_Done[n] && touchHits(b)) {
            chooseBoy(n);
            break;
        }
    }
    return true;
}

void Phase2_Character_Select::onHome() {
    pressToLeave(home_, &LevelScreen::createScene, Leave{.delay = 0.2f});
}

// Needs n from 1 to 3 and an existing boy; the caller has checked both.
void Phase2_Character_Select::chooseBoy(int n) {
    skel::SkeletonNode* b = boy(n);
    if (hint_) hint_->HideHint();
    Which_Char = n;
    sparkle(particles_, b->position() + eng::Vec2(0, kSparkleAbove * POSY));
    // Has to come before runAction() below, or it would also cancel the pending scene change.
    b->stopAllActions();  // his idle cooldown
    b->clearTracks();
    b->setTag(kBusyTag);
    playOnce(kBoys[n - 1].laugh);
    b->addAnimation(1, "Laugh", false, 0);
    b->runAction(beat::seq({beat::delay(GetAnimationDuration(b, "Laugh")), beat::call([this] { navigate(); })}));
    Touch_Disable();
    unscheduleAllCallbacks();  // the idle bursts stop for every boy
}

void Phase2_Character_Select::navigate() { replaceWithFade(Phase2::createScene()); }

void Phase2_Character_Select::onBackKey() {
    leaveOnBackKey(&LevelScreen::createScene, Leave{.stopTouches = false});
}
