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

// The boys by index (the value of Which_Char); their roots lie below the
// window's bottom edge.
struct BoyRow {
    float scale;
    eng::Vec2 at;
    Edge edge;
    const char* laugh;
};
constexpr BoyRow kBoys[3] = {
    {1.2f, {154, -483}, Edge::HalfLeft, "Boy 1_Laugh.mp3"},
    {0.9f, {448, -370}, Edge::None, "Boy 3_Laugh.mp3"},
    {1.1f, {885, -330}, Edge::Right, "Boy 2_laugh.mp3"},
};

}  // namespace

struct Phase2_Character_Select::Layout {
    using S = Phase2_Character_Select;
    static constexpr Place<S> kBackground[] = {
        {&S::background_, "Character_Bg.png", {512, 384}},
    };
    // Each built right after its boy; they go on animating while hidden.
    static constexpr Place<S> kTags[3] = {
        {.member = &S::tags_, .image = "Char1_Name_Anim1.png", .at = {285, 630}, .z = kTagZ, .scale = 0.8f},
        {.member = &S::tags_, .image = "Char2_Name_Anim1.png", .at = {440, 320}, .z = kTagZ, .scale = 0.8f},
        {.member = &S::tags_, .image = "Char3_Name_Anim1.png", .at = {715, 610}, .z = kTagZ, .scale = 0.8f},
    };
    static constexpr Place<S> kHome[] = {
        {.member = &S::home_,
         .image = "Setting_Level.png",
         .at = {60, 710},
         .z = kHomeZ,
         .edge = Edge::Left,
         .meanScale = true},
    };
};

// ---------------------------------------------------------------- creation

eng::Ptr<eng::Scene> Phase2_Character_Select::createScene() {
    return sceneWithLayer<Phase2_Character_Select>();
}

bool Phase2_Character_Select::init() {
    if (!beginCreation(kFrame)) return false;
    Is_Girl_Main_View = false;

    particles_ = ParticleSetup::addTo(this, kOverlayZ);
    if (auto hint = HintAnimation::create()) {
        addChild(hint, kOverlayZ);
        hint_ = hint.get();
    }
    buildLayout(*this, Layout::kBackground);
    buildBoys();

    schedule([this](float) { char_Random_Anim(); }, kBurstKey, kBurstEvery);

    buildLayout(*this, Layout::kHome);

    // Above boy 1, finished or not.
    if (hint_ && boys_[0]) hint_->BlinkHint(boys_[0]->position() + eng::Vec2(0, kHintAbove * POSY), -1);

    // Start_Vocal after 1.0 s, the back key after 2.0 s, touches, wide layout
    // (the background keeps its width here, as long as it spans the screen).
    finishCreation();
    fullScreenBackground(background_, 1);
    return true;
}

void Phase2_Character_Select::buildBoys() {
    for (int i = 0; i < 3; ++i) {
        const BoyRow& b = kBoys[i];
        const int n = i + 1;
        if (auto boy = createBoy(n)) {
            boy->setScale(POSX * b.scale, POSY * b.scale);
            boy->setPosition(design(b.at, b.edge));
            markEdge(boy.get(), b.edge);
            addChild(boy, 0);
            boys_[i] = boy.get();
        }
        if (eng::Sprite* tag = buildRow(*this, Layout::kTags[i])) {
            // The tag stays over its boy on a window wider or narrower than
            // 16:9, where he moves with the screen's edge.
            tag->setPosition(tag->position() + eng::Vec2(edgeShiftBeyondWide(b.edge), 0));
            markEdge(tag, b.edge);
            if (Is_Phase2_Char_Done[n]) tag->setVisible(false);  // it goes on animating unseen
            eng::FrameAnimation frames;
            frames.frames = {numbered("Char%d_Name_Anim2.png", n), numbered("Char%d_Name_Anim1.png", n)};
            frames.delay = 0.1f;
            tag->runAction(beat::forever(eng::Animate::create(frames)));
        }
    }
}

// This screen speaks no opening line.
void Phase2_Character_Select::Start_Vocal(float /*dt*/) {}

void Phase2_Character_Select::char_Random_Anim() {
    for (int i = 0; i < 3; ++i) CharacterCycle::char_Random_Anim(boys_[i], i + 1, burstHolds_[size_t(i)]);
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

void Phase2_Character_Select::chooseBoy(int n) {
    skel::SkeletonNode* b = boy(n);
    if (hint_) hint_->HideHint();
    Which_Char = n;
    sparkle(particles_, b->position() + eng::Vec2(0, kSparkleAbove * POSY));
    b->stopAllActions();  // his idle cooldown
    b->clearTracks();
    markBusy(b);
    playOnce(kBoys[n - 1].laugh);
    b->addAnimation(1, "Laugh", false, 0);
    b->runAction(
        beat::seq({beat::delay(GetAnimationDuration(b, "Laugh")), beat::call([this] { navigate(); })}));
    Touch_Disable();
    unscheduleAllCallbacks();  // the idle bursts stop for every boy
}

// His laugh plays on into the fade; touches are already off.
void Phase2_Character_Select::navigate() {
    leaveScene(&Phase2::createScene, Leave{.stopEffects = false, .stopTouches = false});
}

void Phase2_Character_Select::onBackKey() {
    leaveOnBackKey(&LevelScreen::createScene, Leave{.stopTouches = false});
}
