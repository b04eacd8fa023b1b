#include "story/Phase5.h"

#include <algorithm>

#include "base/globals.h"
#include "base/host_bridge.h"
#include "engine/actions.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/texture.h"
#include "menus/LevelScreen.h"
#include "skeleton/skeleton.h"
#include "toolkit/PopUpClass.h"
#include "toolkit/beats.h"
#include "toolkit/boys.h"
#include "toolkit/custom_actions.h"
#include "toolkit/helpers.h"
#include "toolkit/layout.h"
#include "toolkit/snapshot.h"
#include "toolkit/narrator.h"

namespace {

constexpr SceneFrameOptions kFrame{
    "Lovrelle : Phase5", TouchSwitchKind::WholeDispatch, BackKeyCreation::OnFirstEnable, true, true,
    "Tap Button.mp3"};

constexpr int kPopupZ = 100, kFrameZ = 100, kPhotoZ = -1;
constexpr int kFullOpacity = 255, kLockedOpacity = 253;

// The buttons wait below the screen and slide up when the talking is done.
constexpr float kButtonDrop = 500, kButtonsRise = 8.7f, kRiseTime = 0.5f;
// The winner waits this far to the left of his place and walks in.
constexpr float kWalkIn = 1000, kWalkTime = 1.0f;
constexpr float kBurstEvery = 0.3f;
constexpr float kButtonLock = 3.0f, kFlashIn = 0.1f;
constexpr float kFrameOpen = 0.3f, kFrameClose = 0.2f, kTouchOffForPhoto = 1.0f;
constexpr float kGalleryAfter = 0.5f, kPhotoFor = 2.0f;
constexpr eng::Vec2 kPhotoScale = {0.75f, 0.77f};
constexpr float kGirlX = -170;  // with half the edge shift

constexpr SpokenLine kChoice{"It was very tough, but I have choose one.",
                             "it was very tough, but i have chosen one.mp3",
                             0,
                             {558, 500}};
constexpr const char* kMemories = "lets create some beautiful memories.mp3";
constexpr float kMemoriesFor = 3.67f;
constexpr const char* kCameraClick = "Camera Click.mp3";

// Per winner (whichChar; slot 0: no boy). The greeting's voice is the name
// clip, 1.0 s after the bubble reopens.
struct Winner {
    float scale;
    eng::Vec2 at;  // where he stands once he has walked in
    SpokenLine greeting;
    SpokenLine reply;
};
constexpr Winner kWinners[] = {
    {1, {}, {.text = "", .popupAt = {558, 500}, .reopen = true}, {}},
    {1.1f,
     {450, -330},
     {.text = "Willion!", .voice = "willion.mp3", .popupAt = {558, 500}, .voiceDelay = 1.0f, .reopen = true},
     {"Great..I would have chosen myself too!",
      "Great ...i would have chosen myself too.mp3",
      0,
      {401, 500}}},
    {0.85f,
     {380, -250},
     {.text = "David!", .voice = "david.mp3", .popupAt = {558, 500}, .voiceDelay = 1.0f, .reopen = true},
     {"Hey! Thank you for choosing me!", "hey thank you for choosing me.mp3", 0, {401, 500}}},
    {1.0f,
     {435, -180},
     {.text = "jack!", .voice = "jack.mp3", .popupAt = {558, 500}, .voiceDelay = 1.0f, .reopen = true},
     {"Hey! Thanks for choosing me!", "hey thanks for chooseing me.mp3", 0, {401, 500}}},
};

// What she wears, over the figure in this order: a garment numbered by its
// global, worn only while its flag is set (no flag: always).
struct Garment {
    eng::Sprite* Phase5::*member;
    const char* pattern;
    const int* number;
    const int* worn;
    eng::Vec2 at;
};

}  // namespace

struct Phase5::Layout {
    static constexpr Place<Phase5> kScene[] = {
        {&Phase5::background_, "Phase5_BG.png", {512, 384}},
        {.member = &Phase5::share_,
         .image = "Setting_Share.png",
         .at = {70, 85 - kButtonDrop},
         .edge = Edge::Left,
         .meanScale = true},
        {.member = &Phase5::home_,
         .image = "Setting_Level.png",
         .at = {190, 85 - kButtonDrop},
         .edge = Edge::Left,
         .meanScale = true},
        {.member = &Phase5::camera_,
         .image = "Setting_Camera.png",
         .at = {70, 210 - kButtonDrop},
         .edge = Edge::Left,
         .meanScale = true},
    };
    static constexpr Garment kOutfit[] = {
        {&Phase5::top_, "Phase4_Top%d.png", &TopNo, nullptr, {822, 411}},
        {&Phase5::bottom_, "Phase4_Bottom%d.png", &BottomNo, nullptr, {821, 186}},
        {&Phase5::dress_, "Phase4_Dress%d.png", &DressNo, &WhichDress, {811, 280}},
        {&Phase5::jacket_, "Phase4_Jacket%d.png", &JacketNo, &WhichJacket, {831, 267}},
    };
    static constexpr Place<Phase5> kFlash[] = {
        {&Phase5::flash_, "Phs5_Flash.png", {512, 384}, 10},
    };
};

// ---------------------------------------------------------------- creation

eng::Ptr<eng::Scene> Phase5::createScene() { return sceneWithLayer<Phase5>(); }

bool Phase5::init() {
    if (!beginCreation(kFrame)) return false;
    Is_Girl_Main_View = true;
    boy_ = (whichChar >= 1 && whichChar <= 3) ? whichChar : 0;

    narrator_.addBubble(kPopupZ, Backdrop::None);

    buildLayout(*this, Layout::kScene);
    fullScreenBackground(background_, 1);  // drawn wide
    for (eng::Sprite* b : {share_, home_, camera_}) {
        if (!b) continue;
        b->runAction(
            beat::seq({beat::delay(kButtonsRise), eng::MoveBy::create(kRiseTime, {0, kButtonDrop * POSY})}));
    }

    buildWinner();
    startPopupTimeline();
    startWinnerTimeline();
    buildGirl();

    buildLayout(*this, Layout::kFlash);
    if (flash_) {
        flash_->setScale(1.5f * POSX, POSY);
        flash_->setOpacity(0);
    }

    finishCreation();  // Start_Vocal (nothing), back key after 2.0 s, touch, layer scale
    schedule([this](float) { char_Random_Anim(); }, "char_Random_Anim", kBurstEvery);
    return true;
}

void Phase5::buildWinner() {
    const Winner& w = kWinners[boy_];
    auto boy = createBoy(boy_);  // none for slot 0
    if (!boy) return;
    addChild(boy);
    boy->setScale(w.scale);
    boy->setPosition(design(w.at.x - kWalkIn, w.at.y));
    winner_ = boy.get();
}

void Phase5::buildGirl() {
    auto girl = GirlFigure::create();
    girl->setPosition(design(kGirlX, 0, Edge::HalfRight));
    markEdge(girl.get(), Edge::HalfRight);
    addChild(girl);
    girl_ = girl.get();

    for (const Garment& g : Layout::kOutfit) {
        if (g.worn && *g.worn == 0) continue;
        this->*g.member = createSprite(girl_, numbered(g.pattern, *g.number), design(g.at));
    }
    // A dress is all she wears below the jacket.
    if (dress_) {
        if (top_) top_->setVisible(false);
        if (bottom_) bottom_->setVisible(false);
    }
    girl_->startBlinking();
}

// The girl announces her choice and calls the winner by his name.
void Phase5::startPopupTimeline() {
    PopUpClass* popup = narrator_.popup();
    if (!popup) return;
    // She is a figure of sprites: no lips to move.
    const Winner* w = &kWinners[boy_];
    popup->runAction(beat::at({
        {0.2f, [this] { narrator_.say(kChoice); }},
        {3.61f, [this, w] { narrator_.say(w->greeting); }},
        {5.31f, [this] { narrator_.closeBubble(); }},
    }));
}

// He walks in, answers, and she says what they will do now; he is busy with
// this until his idle bursts begin at 13.77 s.
void Phase5::startWinnerTimeline() {
    if (!winner_) return;
    const Winner* w = &kWinners[boy_];
    burstHold_.start(winner_, beat::at({
                                  {5.9f, eng::MoveBy::create(kWalkTime, {kWalkIn * POSX, 0})},
                                  {6.9f,
                                   [this, w] {
                                       narrator_.say({winner_, LipForm::Loop}, w->reply);
                                   }},
                                  {10.1f,
                                   [this] {
                                       narrator_.closeBubble();
                                       winner_->clearTracks();  // his lips stop with his line
                                   }},
                                  {10.1f, SoundAction::create(kMemories, kMemoriesFor, 0)},
                              }));
}

void Phase5::char_Random_Anim() {
    if (winner_) CharacterCycle::char_Random_Anim(winner_, boy_, burstHold_);
}

// ---------------------------------------------------------------- touches

bool Phase5::usable(const eng::Sprite* button) { return !lockOf(button).running() && touchHits(button); }

Cooldown& Phase5::lockOf(const eng::Sprite* button) { return button == share_ ? shareLock_ : cameraLock_; }

bool Phase5::onTouchBegan(eng::Touch* /*touch*/) {
    if (photoShown_) return false;
    if (home_ && !isBusy(home_) && touchHits(home_)) onHome();
    else if (usable(share_)) onShare();
    else if (usable(camera_)) onCamera();
    return true;
}

void Phase5::onHome() {
    if (winner_) winner_->stopAllActions();  // no line of his starts after this
    // The level screen follows the button's pulse (0.1 s up, 0.1 s back).
    pressToLeave(home_, &LevelScreen::createScene, Leave{.delay = 0.2f});
}

void Phase5::onBackKey() {
    if (winner_) winner_->stopAllActions();
    leaveScene(&LevelScreen::createScene);
}

bool Phase5::capture(eng::Sprite* button, const char* file) {
    pressButton(button, {}, Pulse{.markBusy = false});
    // Locked for a moment, and shown so in the dumps: a shade below full
    // opacity (not to be seen) for the length of the lock.
    button->setOpacity(kLockedOpacity);
    lockOf(button).start(button, beat::seq({beat::delay(kButtonLock), eng::FadeTo::create(0, kFullOpacity)}));
    // The photo frame reads the new file, not a copy kept from the last one.
    eng::TextureCache::get().removeUnused();
    return saveSnapshot(this, file, {share_, home_, camera_});
}

void Phase5::onShare() {
    Tap_Sound();
    if (capture(share_, kSnapshotFile)) demoClass::Open_Share_Sheet();
    else eng::log("Snapshot could not be saved; nothing to share");
}

void Phase5::onCamera() {
    eng::Audio::get().playEffect(kCameraClick);
    const bool saved = capture(camera_, kPhotoFile);
    if (flash_)
        flash_->runAction(beat::seq(
            {eng::FadeTo::create(kFlashIn, kFullOpacity), beat::call([this] { flash_->setOpacity(0); })}));
    if (saved) create_Photo_Layer();
    else eng::log("Photo could not be saved; nothing to show or keep");
}

// The photo holds the screen as a person saw it, in the window's pixels:
// drawn under the layer as it is, the layer's squeeze and the screen's
// stretch would distort it. It is drawn with its own proportions on the
// screen (a photo pixel as wide as it is tall there), filling the frame's
// window (kPhotoScale: 0.75 of the layer's width, 0.77 of the screen's
// height) and cut to the middle of what overflows it. The saved file is
// not touched.
void Phase5::fitPhotoInFrame() {
    const eng::Size px = photo_->contentSize();
    const eng::Size win = eng::Director::get().winSize();
    const eng::Size frame = eng::Director::get().frameSize();
    const float squeeze = scaleX() != 0 ? scaleX() : 1.0f, squeezeY = scaleY() != 0 ? scaleY() : 1.0f;
    if (px.width <= 0 || px.height <= 0 || frame.width <= 0 || frame.height <= 0) return;
    // The frame's window in screen pixels, and screen pixels per photo pixel.
    const float windowW = kPhotoScale.x * squeeze * frame.width,
                windowH = kPhotoScale.y * squeezeY * frame.height;
    const float unit = std::max(windowW / px.width, windowH / px.height);
    const float shownW = std::min(px.width, windowW / unit), shownH = std::min(px.height, windowH / unit);
    photo_->setTextureRect(eng::Rect((px.width - shownW) / 2, (px.height - shownH) / 2, shownW, shownH));
    photo_->setScale(unit * win.width / (frame.width * squeeze),
                     unit * win.height / (frame.height * squeezeY));
}

void Phase5::create_Photo_Layer() {
    photoShown_ = true;
    frame_ = createSprite(this, "Phs5_Frame.png", design(512, 384), kFrameZ);
    if (frame_) {
        frame_->setScale(0);
        const eng::Size box = frame_->contentSize();
        photo_ = createSprite(frame_, eng::Files::get().writablePath() + kPhotoFile, box.width / 2,
                              box.height / 2, kPhotoZ);
        if (photo_) fitPhotoInFrame();
    }

    lockTouches(kTouchOffForPhoto);

    auto done = [this] {
        photoShown_ = false;
        frame_ = nullptr;
        photo_ = nullptr;
    };
    if (!frame_) {
        demoClass::saveToGallry(kPhotoFile);
        done();
        return;
    }
    frame_->runAction(eng::ScaleTo::create(kFrameOpen, POSX, POSY));
    frame_->runAction(
        beat::seq({beat::delay(kGalleryAfter), beat::call([] { demoClass::saveToGallry(kPhotoFile); }),
                   beat::delay(kPhotoFor), eng::ScaleTo::create(kFrameClose, 0), beat::call(done),
                   eng::RemoveSelf::create()}));
}
