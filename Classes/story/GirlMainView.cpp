/*
 * Plays a story scene in four steps, with Next as the one control that moves it on. A press hides
 * Next and hands the current step to onStep, which starts that step's animation and sets the
 * following step; the last one leaves for FacebookView. The inbox and the boys' pages are two
 * layers built at creation with scale zero, so the later steps only animate nodes that already
 * exist. Each animation is also responsible for bringing Next back when the player may go on. One
 * narrator serves all steps, so a step silences the previous line before it shows something new.
 */
#include "story/GirlMainView.h"

#include "base/globals.h"
#include "engine/actions.h"
#include "engine/audio.h"
#include "engine/label.h"
#include "engine_ext/skeleton_cache.h"
#include "menus/LevelScreen.h"
#include "skeleton/skeleton.h"
#include "story/FacebookView.h"
#include "toolkit/HintAnimation.h"
#include "toolkit/ParticleSetup.h"
#include "toolkit/beats.h"
#include "toolkit/boys.h"
#include "toolkit/helpers.h"
#include "toolkit/layout.h"
#include "toolkit/narrator.h"

// Tables are split where something else must be built between them: the girl, the popup or a
// parent layer.
struct GirlMainView::Layout {
    using S = GirlMainView;
    // The room, before the girl.
    static constexpr Place<S> kRoom[] = {
        {&S::background_, "GitlMain_BG.png", {512, 384}},
        {{}, "GitlMain_chair.png", {688, 159}},
        {{}, "character_shadow.png", {291, 101}},
    };
    // After the popup.
    static constexpr Place<S> kButtons[] = {
        {.member = &S::next_,
         .image = "Setting_Next.png",
         .at = {87, 77},
         .z = 99,
         .edge = Edge::Left,
         .first = First::ScaleZero},
        {.member = &S::level_,
         .image = "Setting_Level.png",
         .at = {938, 77},
         .z = 500,
         .edge = Edge::Right,
         .first = First::ScaleZero},
    };
    // The rows hang on inbox_, so that layer must exist before this table is built. The order of
    // the three messages_ rows is the order in which they appear, and the last one brings Next
    // back.
    static constexpr Place<S> kInbox[] = {
        {.member = &S::inboxBackdrop_,
         .image = "PopUp_Bg.png",
         .at = {512, 384},
         .parent = &S::inbox_,
         .first = First::Hidden,
         .cover = true},
        {.member = &S::inboxPage_,
         .image = "GitlMain_faceBookselect.png",
         .at = {516, 376},
         .parent = &S::inbox_},
        {.member = &S::messagePanel_,
         .image = "facebook_msgback.png",
         .at = {748, 617},
         .parent = &S::inbox_,
         .anchor = {0.73f, 1},
         .first = First::ScaleZero},
        {.member = &S::messages_,
         .image = "facebook_msg_1.png",
         .at = {848, 571},
         .parent = &S::inbox_,
         .anchor = {1, 1},
         .first = First::ScaleZero},
        {.member = &S::messages_,
         .image = "facebook_msg_2.png",
         .at = {848, 411},
         .parent = &S::inbox_,
         .anchor = {1, 1},
         .first = First::ScaleZero},
        {.member = &S::messages_,
         .image = "facebook_msg_3.png",
         .at = {848, 275},
         .parent = &S::inbox_,
         .anchor = {1, 1},
         .first = First::ScaleZero},
        {.member = &S::icon_, .image = "msg-icon.png", .at = {770, 616}, .parent = &S::inbox_},
    };
    // The pages wait outside their final places and slide in from the left, from below and from
    // the right. Their order must match kBoys, because page and boy are paired by index.
    static constexpr Place<S> kPages[] = {
        {.member = &S::pagesBackdrop_,
         .image = "PopUp_Bg.png",
         .at = {512, 384},
         .parent = &S::characters_,
         .first = First::Hidden,
         .cover = true},
        {.member = &S::pages_, .image = "character_BG_1.png", .at = {0, 384}, .parent = &S::characters_},
        {.member = &S::pages_, .image = "character_BG_2.png", .at = {512, -384}, .parent = &S::characters_},
        {.member = &S::pages_, .image = "character_BG_3.png", .at = {1300, 384}, .parent = &S::characters_},
    };
    // This row names no parent, so the invitation belongs to the scene and not to the characters
    // layer. It neither scales with that layer nor lies under it.
    static constexpr Place<S> kInvitation[] = {
        {.member = &S::invitation_,
         .image = "GirlMainView_facebook PopUp.png",
         .at = {513, 108},
         .z = 500,
         .first = First::ScaleZero},
    };
};

namespace {

constexpr SceneFrameOptions kFrame{"Lovrelle : GirlMainView", TouchSwitchKind::OwnListener,
                                   BackKeyCreation::AtCreation};

// Draw order in the scene: both layers 10, bubble 50, Next 99, Level and the invitation 500,
// particles 1000. Bubble and buttons thus stay above an open layer. kHintZ counts only among the
// inbox's own children.
constexpr int kPopupZ = 50;
constexpr int kParticlesZ = 1000;
constexpr int kLayersZ = 10;
constexpr int kHintZ = 1000;
constexpr float kButtonsAfter = 2.0f;
constexpr eng::Vec2 kBubbleAt = {549, 428};
constexpr eng::Vec2 kHintAt = {822, 560};
constexpr float kTurn = 1.0f;  // the inbox's spin in and out

const char* const kInvitationText = "Let me visit her facebook page and find out everything about her.";
constexpr eng::Color4B kInvitationColour{115, 66, 188, 255};

constexpr SpokenLine kOpening{.text =
                                  "Valentine's day is about to come and I'm still single!! Let's see if i "
                                  "can find someone interesting in my inbox.",
                              .popupAt = kBubbleAt};
// Kept apart from kOpening because the bubble opens during creation, while the voice waits for
// Start_Vocal.
constexpr SpokenLine kOpeningVoice{.voice = "Valentine's day is about.mp3", .lipSync = 7.09f};
constexpr SpokenLine kDecision{.text = "Let me give them a chance..I will go out with the best one.",
                               .voice = "Let me give them a chance.mp3",
                               .lipSync = 3.18f,
                               .popupAt = kBubbleAt};
// Has no text: the words stand on the invitation itself, in kInvitationText.
constexpr SpokenLine kInvitationVoice{.voice = "let me visit her facebook page.mp3", .voiceDelay = 0.6f};

// The three boys in the story's order.
struct BoyRow {
    eng::Vec2 at;  // on his page
    float scale;
    // Inclusive index into boyList_: 9 allows all ten names, while 6 stops at "Right" and leaves
    // out the two smiles and "Random".
    int lastIndex;  // of the boys' list, for his picker
    // Used both to schedule the boy's picker and to name it when he speaks, so both places must
    // take it from here.
    const char* pickerKey;
    float pageAt;  // when his page starts sliding in
    eng::Vec2 pageTo;
    SpokenLine line;
};
// The second and third pickerRestart, 4.6 and 3.7, equal the gaps in presentBoys' timeline from
// 4.7 to 9.3 and from 9.3 to 13.0. Change them together.
constexpr BoyRow kBoys[3] = {
    {{401, -350},
     1.0f,
     9,
     "CHARACTER1",
     0,
     {375, 384},
     {.text = "I wanna win her heart. Is there anyway?",
      .voice = "I wanna win her heart, is there any way.mp3",
      .popupAt = {166, 352},
      .bubbleScale = {-1, 1},
      .voiceDelay = 0.8f,
      .pickerRestart = 3.8f,
      .reopen = true,
      .stopEffects = true}},
    {{450, -430},
     0.9f,
     6,
     "CHARACTER2",
     0.5f,
     {512, 384},
     {.text = "I have the best dressing sense and smile. May be there is a chance.",
      .voice = "I have the best dressing sense.mp3",
      .popupAt = {497, 357},
      .bubbleScale = {-1, 1},
      .voiceDelay = 0.6f,
      .pickerRestart = 4.6f,
      .reopen = true}},
    {{880, -300},
     1.0f,
     6,
     "CHARACTER3",
     1.0f,
     {649, 384},
     {.text = "OOhh!! She said yes..it's crazy, what to do?",
      .voice = "oh she said yes its crazy  what to do.mp3",
      .popupAt = {881, 318},
      .bubbleScale = {1, 1},
      .voiceDelay = 0.6f,
      .pickerRestart = 3.7f,
      .reopen = true}},
};
// With starts at 0, 0.5 and 1 second, each page sets off as the one before it arrives. The third
// is in place at 1.5 seconds, just when the first boy speaks.
constexpr float kPageSlide = 0.5f;

// One of the scene's two layers, waiting at scale 0.
eng::Layer* addHiddenLayer(eng::Node* scene) {
    // The parent keeps the layer alive after this function ends; the caller gets a plain pointer
    // that it does not own.
    auto layer = eng::Layer::create();
    layer->setScale(0);
    scene->addChild(layer, kLayersZ);
    return layer.get();
}

}  // namespace

// ---------------------------------------------------------------- creation

eng::Ptr<eng::Scene> GirlMainView::createScene() { return sceneWithLayer<GirlMainView>(); }

bool GirlMainView::init() {
    if (!beginCreation(kFrame)) return false;
    Is_Girl_Main_View = true;
    buildRoom();
    // buildRoom creates next_, so the steps can be attached only after it.
    steps_.attach(next_, [this](Step step) { onStep(step); });

    createFaceBookLayer();
    createCharacterLayer();

    finishCreation();
    fullScreenBackground(background_);
    return true;
}

void GirlMainView::buildRoom() {
    girlList_ = {"Happy_EB", "Happy",      "Idle_EB", "Idle",    "Laugh_EB",    "Laugh",
                 "Left",     "Lookaround", "Right",   "Thiking", "Watch_in_tab"};
    buildLayout(*this, Layout::kRoom);
    if (auto girl = createCachedSkeleton("phase-1 -ani.json", "phase-1 -ani.atlas", 1.0f)) {
        girl->setPosition(design(572, -5));
        girl->setAnimation(0, "Idle", true);
        addChild(girl);
        girl_ = girl.get();
    }
    narrator_.cycle().setMainCharacter(girl_, girlList_);
    narrator_.cycle().schedulePicker(kMainPickerKey, girl_, girlList_, int(girlList_.size()) - 1);

    // No backdrop: it would swallow the taps meant for Next.
    narrator_.addBubble(kPopupZ, Backdrop::None);
    // Needs the bubble added just above. The text shows without sound until Start_Vocal.
    narrator_.say(kOpening);

    buildLayout(*this, Layout::kButtons);
    particles_ = ParticleSetup::addTo(this, kParticlesZ);

    // Both buttons are built at scale zero and appear at once, without growing, two seconds after
    // creation.
    runAction(beat::seq({beat::delay(kButtonsAfter), beat::call([this] {
                             const float mean = layoutMeanScale();
                             for (eng::Sprite* b : {next_, level_})
                                 if (b) b->setScale(mean);
                         })}));
}

void GirlMainView::createFaceBookLayer() {
    // The layer comes first because the table's rows take it as their parent.
    inbox_ = addHiddenLayer(this);
    buildLayout(*this, Layout::kInbox);
    if (auto hint = HintAnimation::create()) {
        inbox_->addChild(hint, kHintZ);
        hint_ = hint.get();
    }
}

void GirlMainView::createCharacterLayer() {
    characters_ = addHiddenLayer(this);
    buildLayout(*this, Layout::kPages);

    for (int i = 0; i < 3; ++i) {
        const BoyRow& b = kBoys[i];
        eng::Sprite* page = i < int(pages_.size()) ? pages_[size_t(i)] : nullptr;
        // Boys are numbered from 1, while kBoys, pages_ and boys_ count from 0.
        auto boy = createBoy(i + 1);
        // A boy without a page is not added, and his entry in boys_ is not set.
        if (!page || !boy) continue;
        boy->setPosition(design(b.at));
        // A scale of 1 leaves the size that createBoy gave him; the second boy gets 0.9 of POSX
        // and POSY.
        if (b.scale != 1) boy->setScale(b.scale * POSX, b.scale * POSY);
        // As a child of the page he slides in with it, and his position is measured in the page's
        // space.
        page->addChild(boy);
        boys_[i] = boy.get();
    }

    buildLayout(*this, Layout::kInvitation);
    if (invitation_) {
        const eng::Size box = invitation_->contentSize();
        if (auto label = eng::Label::create(kInvitationText, kLabelFont, 50)) {
            label->setPosition(box.width / 2, box.height / 2 - 20);
            // Font size 50 is only the upper limit: the text shrinks until it fits the 560 by 97
            // box.
            label->setOverflow(eng::Overflow::Shrink);
            label->setBox(eng::Size(560, 97));
            label->setTextColor(kInvitationColour);
            invitation_->addChild(label);
        }
    }

    // The order matters: the last three names are for the first boy alone, and the other two are
    // kept from them by their lastIndex.
    boyList_ = {"Happy_EB",   "Happy", "Idle_EB",       "Idle",       "Left",
                "Lookaround", "Right", "Idle_Smile_EB", "Idle_Smile", "Random"};
    // The pickers are scheduled while the layer is still hidden; boyPicker ignores their calls
    // until pagesShown_ is set.
    narrator_.cycle().schedulePicker(kBoys[0].pickerKey, [this] { character1(); });
    narrator_.cycle().schedulePicker(kBoys[1].pickerKey, [this] { character2(); });
    narrator_.cycle().schedulePicker(kBoys[2].pickerKey, [this] { character3(); });
}

void GirlMainView::boyPicker(int n, int lastIndex) {
    // The boys keep their first pose until their pages are shown.
    if (!pagesShown_) return;
    narrator_.cycle().AnimationExpression(boys_[n - 1], boyList_, lastIndex);
}

void GirlMainView::character1() { boyPicker(1, kBoys[0].lastIndex); }
void GirlMainView::character2() { boyPicker(2, kBoys[1].lastIndex); }
void GirlMainView::character3() { boyPicker(3, kBoys[2].lastIndex); }

void GirlMainView::Start_Vocal(float /*dt*/) {
    // Speaks the words already standing in the bubble and moves the girl's lips for 7.09 seconds,
    // while the music starts to loop.
    narrator_.say({girl_, LipForm::Picker}, kOpeningVoice);
    eng::Audio::get().playMusic("level screen.mp3", true);
}

// ---------------------------------------------------------------- touches

bool GirlMainView::onTouchBegan(eng::Touch* /*touch*/) {
    // Level is tested first, so it works in every step. In the Inbox step a touch that hits
    // neither button can only open the messages and gives no particle tap.
    if (touchHits(level_) && !moving(level_)) {
        onLevel();
    } else if (steps_.takes(*this)) {
        onNext();
    } else if (steps_.step() == Step::Inbox) {
        // The area is measured on the page and not on the icon, which blinks. openMessages marks
        // the icon busy, so this succeeds once.
        if (touchInRect(inboxPage_, kIconArea) && icon_ && !isBusy(icon_)) openMessages();
    } else if (particles_) {
        particles_->tapResetParticle(touchPoint);
    }
    return true;
}

void GirlMainView::onLevel() {
    sparkle(particles_, touchPoint);
    pressToLeave(level_, &LevelScreen::createScene, {}, Pulse{0.5f, 1.1f, false});
}

void GirlMainView::onNext() {
    sparkle(particles_, touchPoint);
    TapSound();
    // Every step but the last must bring Next back: after Opening openMessages does it, after
    // Inbox girlDecides, and after Decision the timeline in presentBoys.
    steps_.hide();
    steps_.press();
}

// The argument is the step in which Next was pressed. A press in Opening, for example, opens the
// inbox and sets Inbox, and from then on the icon takes touches.
void GirlMainView::onStep(Step step) {
    switch (step) {
        case Step::Opening:
            openInbox();
            steps_.setStep(Step::Inbox);
            break;
        case Step::Inbox:
            closeInbox();
            steps_.setStep(Step::Decision);
            break;
        case Step::Decision:
            presentBoys();
            steps_.setStep(Step::Boys);
            break;
        case Step::Boys:
            // No further step is set, since the scene is being left.
            leaveScene(&FacebookView::createScene);
            TapSound();
            break;
    }
}

void GirlMainView::openInbox() {
    if (hint_) hint_->BlinkHint(design(kHintAt), 1.0f, -1);
    // Next can be pressed after two seconds, while the opening line's lip movement lasts 7.09, so
    // voice and bubble may still be active.
    narrator_.cycle().stopVoice();
    narrator_.closeBubble();
    // The backdrop is a child of the inbox and would turn and grow with it, so it is shown only
    // when the spin has ended.
    inbox_->runAction(
        beat::seq({beat::spawn({eng::RotateBy::create(kTurn, 360), eng::ScaleTo::create(kTurn, POSX, POSY)}),
                   beat::call([this] {
                       if (inboxBackdrop_) inboxBackdrop_->setVisible(true);
                   })}));
    if (icon_) icon_->runAction(beat::blinking(0.5f));
}

// Uses icon_ without a test; onTouchBegan checks it before the call.
void GirlMainView::openMessages() {
    if (hint_) {
        hint_->stopAllActions();
        hint_->HideHint();
    }
    sparkle(particles_, touchPoint);
    TapSound();
    // The blinking must stop before the icon is hidden, or its next change could show the icon
    // again.
    icon_->stopAllActions();
    icon_->setVisible(false);
    markBusy(icon_);  // once only

    if (messagePanel_) messagePanel_->runAction(eng::ScaleTo::create(1.0f, POSX, POSY));
    for (size_t i = 0; i < messages_.size(); ++i) {
        eng::Sprite* m = messages_[i];
        const bool last = i + 1 == messages_.size();
        // Message i waits i + 1 seconds and grows for one. The three start at 1, 2 and 3 seconds,
        // after the panel's own second, and Next returns at 4.
        m->runAction(beat::seq(
            {beat::delay(float(i + 1)), eng::ScaleTo::create(1.0f, POSX, POSY), beat::call([this, last] {
                 if (last && next_) next_->setScale(layoutMeanScale());
             })}));
    }
}

void GirlMainView::closeInbox() {
    // The opening in reverse: the backdrop goes first so that it does not spin along, and the girl
    // speaks only when the layer has shrunk to nothing.
    inbox_->runAction(
        beat::seq({beat::call([this] {
                       if (inboxBackdrop_) inboxBackdrop_->setVisible(false);
                   }),
                   beat::spawn({eng::RotateBy::create(kTurn, 360), eng::ScaleTo::create(kTurn, 0)}),
                   beat::call([this] { girlDecides(); })}));
}

void GirlMainView::girlDecides() {
    // Next comes back as the line begins, not when it ends. That is why presentBoys stops the
    // voice and closes the bubble first.
    steps_.show();
    narrator_.say({girl_, LipForm::Picker}, kDecision);
}

void GirlMainView::presentBoys() {
    narrator_.cycle().stopVoice();
    narrator_.closeBubble();
    // Puts all three into the same looping pose before the pages show, whatever they played
    // before.
    for (skel::SkeletonNode* boy : boys_)
        if (boy) boy->setAnimation(0, "Idle", true);
    // A duration of 0 shows the layer at once, as the pages bring the movement. Setting
    // pagesShown_ then lets the boys' pickers change their faces.
    characters_->runAction(beat::seq({eng::ScaleTo::create(0, POSX, POSY), beat::call([this] {
                                          pagesShown_ = true;
                                          if (pagesBackdrop_) pagesBackdrop_->setVisible(true);
                                      })}));
    // The limit of 3 is the size of kBoys, which is read with the same index.
    for (size_t i = 0; i < pages_.size() && i < 3; ++i)
        pages_[i]->runAction(beat::seq(
            {beat::delay(kBoys[i].pageAt), eng::MoveTo::create(kPageSlide, design(kBoys[i].pageTo))}));

    // Next runs this throughout, so it cannot be tapped before it is back.
    steps_.run(beat::at({
        {1.5f, [this] { boySpeaks(1); }},
        {4.7f, [this] { boySpeaks(2); }},
        {9.3f, [this] { boySpeaks(3); }},
        {13.0f, [this] { invite(); }},
        {16.0f, eng::ScaleTo::create(0.5f, POSX, POSY)},
    }));
}

// Takes the boy's number from 1 to 3. The timeline calls it at 1.5, 4.7 and 9.3 seconds, and each
// line reopens the one shared bubble.
void GirlMainView::boySpeaks(int n) {
    const BoyRow& b = kBoys[n - 1];
    narrator_.say({boys_[n - 1], LipForm::Loop, b.pickerKey}, b.line);
}

void GirlMainView::invite() {
    // Starts at 13.0 seconds in the timeline and is full size at 13.8; Next begins to grow at
    // 16.0.
    if (invitation_) invitation_->runAction(eng::ScaleTo::create(0.8f, POSX, POSY));
    // Takes away the third boy's words before the girl speaks, as her line has no bubble of its
    // own.
    narrator_.closeBubble();
    narrator_.say({girl_, LipForm::Loop}, kInvitationVoice);
}

// ---------------------------------------------------------------- back key

void GirlMainView::onBackKey() { leaveOnBackKey(&LevelScreen::createScene); }
