#include "menus/LevelScreen.h"

#include <cstdio>
#include <string>

#include "dressup/Phase4.h"
#include "engine/actions.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine_ext/device_language.h"
#include "engine_ext/label_fit.h"
#include "menus/LanguageSelection.h"
#include "menus/MainScreen.h"
#include "shell/globals.h"
#include "shell/host_bridge.h"
#include "shell/localisation.h"
#include "story/GirlMainView.h"
#include "toolkit/ParticleSetup.h"
#include "toolkit/custom_actions.h"
#include "toolkit/helpers.h"

namespace {

constexpr SceneFrameOptions kFrame{"Lovrelle : LevelScreen", TouchSwitchKind::WholeDispatch,
                                   BackKeyCreation::AtCreation};

constexpr int kButtonZ = 100;

// ---------------------------------------------------------------- layout

// Each board slides in from off-screen (`slideFrom` window units beside its
// resting place) and carries one round button that is built after it.
struct BoardLayout {
    float x, y;
    float slideFrom;
    const char* button;
    float buttonX, buttonY;
};
constexpr BoardLayout kBoards[2] = {
    {260, 570, -1000, "Setting_Prev.png", 60, 710},
    {720, 550, 1000, "Setting_Multi.png", 175, 710},
};
constexpr float kHeadingX = 512, kHeadingY = 655;
constexpr float kHeadingDrop = 20;
constexpr float kHeadingFont = 40, kHeadingWidth = 200;
constexpr float kSparkleDrop = 100;

// Drawn once per element: how long it rests between two swings (2 to 5 s).
float swingPause() { return float(double(eng::randomU32()) * 3.0 / 4294967295.0 + 2.0); }

eng::Ptr<eng::Action> swingBoard(float pause) {
    return eng::RepeatForever::create(eng::Sequence::create(
        {eng::Delay::create(pause), eng::RotateTo::create(0.2f, -10), eng::RotateTo::create(0.4f, 10),
         eng::RotateTo::create(0.2f, 0)}));
}

eng::Ptr<eng::Action> throbButton(float pause) {
    const float mean = layoutMeanScale();
    return eng::RepeatForever::create(eng::Sequence::create(
        {eng::Delay::create(pause), eng::ScaleTo::create(0.2f, 1.1f * mean), eng::ScaleTo::create(0.2f, mean)}));
}

}  // namespace

// ---------------------------------------------------------------- creation

eng::Ptr<eng::Scene> LevelScreen::createScene() { return sceneWithLayer<LevelScreen>(); }

eng::Ptr<LevelScreen> LevelScreen::create() { return eng::makeInit<LevelScreen>(); }

bool LevelScreen::init() {
    if (!beginCreation(kFrame)) return false;
    eng::log("Enter1");

    isMainScreen = false;
    resetStoryLevel();
    eng::log("Enter2");

    if (auto p = ParticleSetup::create()) {
        addChild(p, kParticleLayerZ);
        particles_ = p;
    }
    eng::log("Enter3");

    const eng::Size win = eng::Director::get().winSize();
    background_ = createSprite(this, "LS_BG.png", win.width / 2, win.height / 2);
    eng::log("Enter4");

    headingBoard_ = createSprite(this, "LS_Choose_Level_Back.png", kHeadingX * POSX, kHeadingY * POSY);
    buildHeading();
    eng::log("Enter5");

    const float mean = layoutMeanScale();
    eng::Sprite** buttons[2] = {&home_, &language_};
    for (int i = 0; i < 2; ++i) {
        const BoardLayout& b = kBoards[i];
        char file[48];
        std::snprintf(file, sizeof file, "LS_Choose_Level_Board%d.png", i + 1);
        boards_[i] = createSprite(this, file, b.x * POSX + b.slideFrom, b.y * POSY);
        if (boards_[i]) boards_[i]->setAnchorPoint({0.5f, 1.0f});

        eng::Sprite* button = createSprite(this, b.button, b.buttonX * POSX - float(I5_Width),
                                           b.buttonY * POSY, kButtonZ);
        if (button) button->setScale(mean);
        *buttons[i] = button;
    }
    eng::log("Enter6");

    for (int i = 0; i < 2; ++i) {
        if (boards_[i]) {
            boards_[i]->runAction(swingBoard(swingPause()));
            boards_[i]->runAction(eng::Sequence::create(
                {eng::Delay::create(0.2f), eng::MoveBy::create(0.5f, {-kBoards[i].slideFrom, 0})}));
        }
        if (*buttons[i]) (*buttons[i])->runAction(throbButton(swingPause()));
    }
    eng::log("Enter7");

    finishCreation();
    if (background_) fullScreenBackground(background_);
    eng::log("Enter8");
    return true;
}

// Every visit to the story level starts with no boy done and no gift chosen.
void LevelScreen::resetStoryLevel() {
    for (int boy = 1; boy <= 3; ++boy) Is_Phase2_Char_Done[boy] = false;
    Which_Chocolate_Selected = 0;
    Which_Chocolate_Box_Selected = 0;
    Which_Card_Selected = 0;
    Which_Dress_Selected = 0;
    Which_Dress_Size_Selected = 0;
    Which_Dress_Bag_Selected = 0;
    Which_Photo_Selected = 0;
    Which_Photo_Frame_Selected = 0;
    Which_Photo_Frame_Wrapper_Selected = 0;
}

void LevelScreen::buildHeading() {
    if (!headingBoard_) return;
    const eng::Size board = headingBoard_->contentSize();
    const eng::Vec2 at(board.width / 2, board.height / 2 - kHeadingDrop);
    if (LanguageID == kEnglishLanguageId) {
        heading_ = createSprite(headingBoard_, "LS_Choose_Levels.png", at);
        return;
    }
    auto label = eng::Label::create(QuorMultiLanguageString("Choose Level"), "ARLRDBD.ttf", kHeadingFont);
    if (!label) return;
    label->setTextColor({0, 0, 0, 255});
    label->setPosition(at);
    headingBoard_->addChild(label);
    wrapText(label, {kHeadingWidth, 0});
    heading_ = label;
}

void LevelScreen::Start_Vocal(float /*dt*/) { demoClass::QUORPromotion_ShowMoreButton(); }

// ---------------------------------------------------------------- touches

bool LevelScreen::onTouchBegan(eng::Touch* /*touch*/) {
    if (home_ && home_->tag() != kBusyTag && touchHits(home_))
        onHome();
    else if (language_ && language_->tag() != kBusyTag && touchHits(language_))
        onLanguage();

    for (int n = 1; n <= 2; ++n) {
        eng::Sprite* b = board(n);
        if (b && b->tag() != kBusyTag && touchHits(b)) {
            onBoard(n);
            break;
        }
    }
    return true;
}

void LevelScreen::onHome() {
    demoClass::QUORPromotion_HideMoreButton();
    unscheduleAllCallbacks();
    Touch_Disable();
    TapSound();
    home_->setTag(kBusyTag);
    const float mean = layoutMeanScale();
    home_->runAction(eng::Sequence::create(
        {eng::ScaleTo::create(0.1f, 1.1f * mean), eng::ScaleTo::create(0.1f, mean)}));
    scheduleOnce([this](float dt) { navigate_To_Home(dt); }, 0.3f, "navigate_To_Home");
}

void LevelScreen::onLanguage() {
    demoClass::QUORPromotion_HideMoreButton();
    TapSound();
    language_->setTag(kBusyTag);
    const float mean = layoutMeanScale();
    // Free again once the press has played, so it can be pressed again.
    language_->runAction(eng::Sequence::create({eng::ScaleTo::create(0.1f, 1.1f * mean),
                                                eng::ScaleTo::create(0.1f, mean), TagChange::create(1)}));
    if (auto popup = LanguageSelection::create()) addChild(popup, 10000, kLanguagePopupTag);
}

void LevelScreen::onBoard(int n) {
    eng::Sprite* b = board(n);
    demoClass::QUORPromotion_HideMoreButton();
    unscheduleAllCallbacks();
    Touch_Disable();
    Which_Level = n;
    if (particles_)
        particles_->ResetParticle(false, b->position() - eng::Vec2(0, kSparkleDrop * POSY), 0);
    b->setTag(kBusyTag);
    b->runAction(eng::Sequence::create({eng::ScaleTo::create(0.2f, 1.1f * POSX, 1.1f * POSY),
                                        eng::ScaleTo::create(0.2f, POSX, POSY),
                                        eng::Call::create([this] { navigate_To_Level(); })}));
}

// ---------------------------------------------------------------- leaving

void LevelScreen::navigate_To_Level(float /*dt*/) {
    if (Which_Level == 1) {
        replaceWithFade(Phase4::createScene());
    } else if (Which_Level == 2) {
        replaceWithFade(GirlMainView::createScene());
    }
}

void LevelScreen::navigate_To_Home(float /*dt*/) { replaceWithFade(MainScreen::createScene()); }

void LevelScreen::onBackKey() {
    if (eng::Node* popup = childByTag(kLanguagePopupTag)) {
        removeChild(popup);
        demoClass::QUORPromotion_ShowMoreButton();
        return;
    }
    stopAllActions();
    unscheduleAllCallbacks();
    eng::Audio::get().stopAllEffects();
    replaceWithFade(MainScreen::createScene());
}
