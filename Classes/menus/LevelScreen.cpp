/*
 * Builds the level menu and turns touches into scene changes. init places the sprites from the
 * Layout tables, shifts the two boards sideways and starts the actions that slide them back, swing
 * them and throb the buttons. A touched board stores its number in Which_Level and plays its
 * press, and navigate_To_Level picks the scene when the press ends. Home leaves for the main
 * screen after a short delay, while the language button lays a popup over this screen, which the
 * back key closes before it will leave.
 */
#include "menus/LevelScreen.h"

#include "base/globals.h"
#include "base/host_bridge.h"
#include "base/localisation.h"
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
#include "story/GirlMainView.h"
#include "toolkit/ParticleSetup.h"
#include "toolkit/beats.h"
#include "toolkit/helpers.h"
#include "toolkit/layout.h"

namespace {

constexpr SceneFrameOptions kFrame{"Lovrelle : LevelScreen", TouchSwitchKind::WholeDispatch,
                                   BackKeyCreation::AtCreation};

constexpr int kButtonZ = 100;
constexpr eng::Vec2 kHeadingAt = {512, 655};
constexpr float kHeadingDrop = 20;
constexpr float kHeadingFont = 40, kHeadingWidth = 200;
constexpr float kSparkleDrop = 100;
// Each board slides in from this far (window units) beside its resting place.
constexpr float kBoardSlideFrom[2] = {-1000, 1000};

}  // namespace

// ---------------------------------------------------------------- layout

struct LevelScreen::Layout {
    using P = Place<LevelScreen>;
    static constexpr P kScreen[] = {
        {&LevelScreen::background_, "LS_BG.png", {512, 384}},
        {&LevelScreen::headingBoard_, "LS_Choose_Level_Back.png", kHeadingAt},
    };
    // The boards hang from their top edge.
    static constexpr P kBoards[] = {
        {.member = &LevelScreen::boards_,
         .image = "LS_Choose_Level_Board1.png",
         .at = {260, 570},
         .anchor = {0.5f, 1.0f}},
        {.member = &LevelScreen::boards_,
         .image = "LS_Choose_Level_Board2.png",
         .at = {720, 550},
         .anchor = {0.5f, 1.0f}},
    };
    // meanScale has to agree with throbButton and buttonPress, which take layoutMeanScale() as the
    // rest size; otherwise the buttons would change size at their first throb.
    static constexpr P kButtons[] = {
        {.member = &LevelScreen::home_,
         .image = "Setting_Prev.png",
         .at = {60, 710},
         .z = kButtonZ,
         .edge = Edge::Left,
         .meanScale = true},
        {.member = &LevelScreen::language_,
         .image = "Setting_Multi.png",
         .at = {175, 710},
         .z = kButtonZ,
         .edge = Edge::Left,
         .meanScale = true},
    };
};

namespace {

// Drawn once per element: how long it rests between two swings (2 to 5 s).
float swingPause() { return float(double(eng::randomU32()) * 3.0 / 4294967295.0 + 2.0); }

// One round lasts the pause plus 0.8 s: to -10 degrees, across to 10 and back to 0. The board
// turns about the top-edge anchor set in kBoards, so it swings like a hanging sign. The caller
// draws the pause once, so a board keeps its own rhythm and the two seldom move in step.
beat::Step swingBoard(float pause) {
    return beat::forever(beat::seq({beat::delay(pause), eng::RotateTo::create(0.2f, -10),
                                    eng::RotateTo::create(0.4f, 10), eng::RotateTo::create(0.2f, 0)}));
}

// Both steps scale to absolute sizes, so each round ends exactly at the mean scale and repeated
// rounds cannot drift.
beat::Step throbButton(float pause) {
    const float mean = layoutMeanScale();
    return beat::forever(beat::seq(
        {beat::delay(pause), eng::ScaleTo::create(0.2f, 1.1f * mean), eng::ScaleTo::create(0.2f, mean)}));
}

// The round buttons throb on their own; a press pulses around their rest.
Pulse buttonPress() { return Pulse{0.1f, 1.1f, true, layoutMeanScale()}; }

}  // namespace

// ---------------------------------------------------------------- creation

eng::Ptr<eng::Scene> LevelScreen::createScene() { return sceneWithLayer<LevelScreen>(); }

bool LevelScreen::init() {
    if (!beginCreation(kFrame)) return false;
    eng::log("Enter1");

    isMainScreen = false;
    resetStoryLevel();
    eng::log("Enter2");

    particles_ = ParticleSetup::addTo(this);
    eng::log("Enter3");

    buildLayout(*this, Layout::kScreen);
    eng::log("Enter4");

    buildHeading();
    eng::log("Enter5");

    buildLayout(*this, Layout::kBoards);
    // Board 1 starts 1000 units left of its layout position and board 2 1000 units right. The
    // MoveBy below takes the same amount back, so changing kBoardSlideFrom needs no other edit.
    for (size_t i = 0; i < boards_.size(); ++i)
        if (boards_[i]) boards_[i]->setPosition(boards_[i]->position() + eng::Vec2(kBoardSlideFrom[i], 0));
    buildLayout(*this, Layout::kButtons);
    eng::log("Enter6");

    eng::Sprite* buttons[2] = {home_, language_};
    for (int i = 0; i < 2; ++i) {
        if (eng::Sprite* b = board(i + 1)) {
            // Swing and slide can run together because one changes only the rotation and the other
            // only the position.
            b->runAction(swingBoard(swingPause()));
            b->runAction(beat::seq({beat::delay(0.2f), eng::MoveBy::create(0.5f, {-kBoardSlideFrom[i], 0})}));
        }
        if (buttons[i]) buttons[i]->runAction(throbButton(swingPause()));
    }
    eng::log("Enter7");

    finishCreation();
    if (background_) fullScreenBackground(background_);
    eng::log("Enter8");
    return true;
}

// Every visit to the story level starts with no boy done and no gift chosen.
void LevelScreen::resetStoryLevel() {
    // Boys are numbered from 1, so entry 0 is left alone.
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

// English uses a ready-made picture and the other languages a text label, both as children of the
// heading board. Without the board there is no heading, and heading_ is not set here.
void LevelScreen::buildHeading() {
    if (!headingBoard_) return;
    const eng::Size board = headingBoard_->contentSize();
    // The position is in the board's own units, as the heading is its child: a board of 400 x 100
    // puts it at (200, 30).
    const eng::Vec2 at(board.width / 2, board.height / 2 - kHeadingDrop);
    if (LanguageID == kEnglishLanguageId) {
        heading_ = createSprite(headingBoard_, "LS_Choose_Levels.png", at);
        return;
    }
    auto label = eng::Label::create(QuorMultiLanguageString("Choose Level"), kLabelFont, kHeadingFont);
    if (!label) return;
    label->setTextColor({0, 0, 0, 255});
    label->setPosition(at);
    headingBoard_->addChild(label);
    // wrapText measures the label, so the text and font must be set by now. A label 250 wide at
    // size 40 gets 200 / 250 * 40 = 32, while one of 200 or less keeps 40. The height is not used,
    // hence the 0.
    wrapText(label.get(), {kHeadingWidth, 0});
    heading_ = label.get();
}

void LevelScreen::Start_Vocal(float /*dt*/) { demoClass::QUORPromotion_ShowMoreButton(); }

// ---------------------------------------------------------------- touches

bool LevelScreen::onTouchBegan(eng::Touch* /*touch*/) {
    // A busy button is passed over, so a press that is still playing is not started again. Home is
    // tested first and wins if both are hit.
    if (!isBusy(home_) && touchHits(home_)) onHome();
    else if (!isBusy(language_) && touchHits(language_)) onLanguage();

    // The break lets one touch start only one board; where the two overlap, board 1 wins.
    for (int n = 1; n <= 2; ++n) {
        if (!isBusy(board(n)) && touchHits(board(n))) {
            onBoard(n);
            break;
        }
    }
    return true;
}

void LevelScreen::onHome() {
    demoClass::QUORPromotion_HideMoreButton();
    // The 0.3 s delay leaves time for the press to show, and stopEffects is false so that leaving
    // does not cut off the tap sound.
    leaveScene(&MainScreen::createScene, Leave{.delay = 0.3f, .stopEffects = false});
    TapSound();
    pressButton(home_, {}, buttonPress());
}

void LevelScreen::onLanguage() {
    demoClass::QUORPromotion_HideMoreButton();
    TapSound();
    // Free again once the press has played, so it can be pressed again.
    pressButton(
        language_, [this] { freeButton(language_, 1); }, buttonPress());
    // The z-order of 10000 puts the popup above the buttons at 100. popup_ is kept because
    // onBackKey removes the layer through it.
    if (auto popup = LanguageSelection::create()) {
        addChild(popup, 10000, kLanguagePopupTag);
        popup_ = popup;
    }
}

void LevelScreen::onBoard(int n) {
    eng::Sprite* b = board(n);
    demoClass::QUORPromotion_HideMoreButton();
    unscheduleAllCallbacks();
    // Touches go off before the press starts, so a second touch cannot change Which_Level while it
    // plays.
    stopTouches();
    // navigate_To_Level reads this when the press ends, so it is set before pressButton.
    Which_Level = n;
    // A board's position is its top edge, so the sparkle is moved down 100 design units to land on
    // the board itself.
    sparkle(particles_, b->position() - eng::Vec2(0, kSparkleDrop * POSY));
    pressButton(
        b, [this] { navigate_To_Level(); }, Pulse{0.2f, 1.1f});
}

// ---------------------------------------------------------------- leaving

void LevelScreen::navigate_To_Level(float /*dt*/) {
    // The press has switched the touches off already.
    constexpr Leave kAfterPress{.stopEffects = false, .stopTouches = false};
    // onBoard passes only 1 or 2. Any other value leads nowhere, so a new board needs a branch
    // here too.
    if (Which_Level == 1) {
        leaveScene(&Phase4::createScene, kAfterPress);
    } else if (Which_Level == 2) {
        leaveScene(&GirlMainView::createScene, kAfterPress);
    }
}

void LevelScreen::onBackKey() {
    // This removes the popup without its own removeFromParentTHIS, so the host's button is shown
    // again here. The return keeps the player on this screen; a second back key then leaves it.
    if (popupOpen()) {
        removeChild(popup_.get());
        popup_ = nullptr;
        demoClass::QUORPromotion_ShowMoreButton();
        return;
    }
    leaveScene(&MainScreen::createScene, Leave{.stopTouches = false});
}
