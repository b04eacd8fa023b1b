/*
 * Runs the gift workshop scene: the frame sets up the boy, his bubble, the board and the buttons,
 * while a per-boy Workshop supplies the items and the order of steps. A touch goes first to the
 * workshop's own handler, then to its current item group, and a choice comes back to the frame as
 * a sparkle, a stored index and a visible Next. Pressing Next closes an open bubble, or else goes
 * through steps_ to the workshop's next(). Both sides read the step held in steps_, so it must be
 * set before stepChange() runs.
 */
#include "story/Phase2.h"

#include <span>

#include "base/globals.h"
#include "engine/actions.h"
#include "engine/audio.h"
#include "engine/check.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine_ext/label_fit.h"
#include "menus/LevelScreen.h"
#include "story/phase2_parts.h"
#include "toolkit/HintAnimation.h"
#include "toolkit/ParticleSetup.h"
#include "toolkit/PopUpClass.h"
#include "toolkit/beats.h"
#include "toolkit/boys.h"
#include "toolkit/custom_actions.h"
#include "toolkit/helpers.h"
#include "toolkit/layout.h"
#include "toolkit/narrator.h"

#include "story/Phase2_Character_Select.h"
#include "story/Phase2_David.h"
#include "story/Phase2_Jack.h"
#include "story/Phase2_Willion.h"
#include "story/ShowGift.h"

using Step = Phase2::Step;

namespace {

constexpr SceneFrameOptions kFrame{"Lovrelle : Phase2", TouchSwitchKind::WholeDispatch,
                                   BackKeyCreation::AtCreation, /*hidePromotion=*/false};

// The frame's parts (100) stand in front of the bubble (50), so Next is not covered by it. Group
// layers are added at the default z and lie behind the bubble's backdrop.
constexpr int kPopupZ = 50, kHintZ = 1000, kParticlesZ = 2000, kFrameZ = 100;
constexpr float kFirstLineAfter = 0.5f, kIdleEvery = 0.3f;
// kPopupLock equals kAfterClose, so touches stay locked until the hint or second line that follows
// a closed bubble is due.
constexpr float kSelectLock = 0.3f, kPopupLock = 0.5f, kAfterClose = 0.5f;
constexpr float kLineAfterGroupChange = 0.6f;

// Willion's and David's step changes: the group that arrives and what the
// top board then reads.
struct GroupChange {
    Step step;
    int arriving;
    const char* label;
};
// Group1 has no entry because it is the starting group and never arrives through a step change.
constexpr GroupChange kGroupChanges[] = {{Step::Group2, 2, "Boxes"}, {Step::Group3, 3, "Cards"}};

// The draw in appreciation_Vocal() uses a literal 5, which must change together with this array's
// size.
const char* const kPraise[5] = {"Awesome.mp3", "Good.mp3", "Great.mp3", "Nice.mp3", "Lovely.mp3"};

// The workshop of boy 1 (Willion), 2 (David) or 3 (Jack).
std::unique_ptr<Phase2::Workshop> workshopOf(int boy, Phase2& frame) {
    switch (boy) {
        case 1: return std::make_unique<WillionWorkshop>(frame);
        case 2: return std::make_unique<DavidWorkshop>(frame);
        default: return std::make_unique<JackWorkshop>(frame);
    }
}

}  // namespace

// ---------------------------------------------------------------- creation

eng::Ptr<eng::Scene> Phase2::createScene() { return sceneWithLayer<Phase2>(); }

// Defined here, where Workshop is a complete type, because the unique_ptr needs one to delete it.
Phase2::~Phase2() = default;

bool Phase2::init() {
    if (!beginCreation(kFrame)) return false;
    // Any value other than 1 or 2 counts as boy 3, so the image names, the workshop and the done
    // flag agree on a number from 1 to 3.
    boyNumber_ = (Which_Char == 1 || Which_Char == 2) ? Which_Char : 3;
    workshop_ = workshopOf(boyNumber_, *this);
    const Workshop::Row& row = workshop_->row();
    steps_.setStep(row.first);
    isNextShown_ = false;

    // The bubble's backdrop holds the items off while the boy speaks.
    narrator_.addBubble(kPopupZ, Backdrop::Swallows);
    if (auto h = HintAnimation::create()) {
        addChild(h, kHintZ);
        hint_ = h.get();
    }
    particles_ = ParticleSetup::addTo(this, kParticlesZ);

    topBoard_ = buildPlace(this, "Phs2_Boy2_Top_Board.png", {512, 705}, kFrameZ, {0.5f, 0.5f}, Edge::None,
                           First::Shown, 1);
    const eng::Size board = topBoard_->contentSize();
    topLabel_ = phase2_parts::label(topBoard_, "Chocolate", 50, {board.width / 2, board.height / 2 - 20});
    wrapText(topLabel_, {250, 0});
    backPart_ = buildPlace(this, numbered("Phs2_Boy%d_Back_Part.png", boyNumber_).c_str(), {165, 125},
                           kFrameZ, {0.5f, 0.5f}, Edge::Left, First::Shown, 1);

    // If no skeleton can be created, boy_ stays null, which is why the praise and the bubble
    // closing test it before use.
    if (auto boy = createBoy(boyNumber_)) {
        boy->setPosition(design(row.at, Edge::Left));
        markEdge(boy.get(), Edge::Left);
        boy->setScale(row.scale * POSX, row.scale * POSY);
        addChild(boy, kFrameZ);
        boy_ = boy.get();
    }

    const float mean = layoutMeanScale();
    // The menu carries position, visibility and enabled state, while the item carries scale and
    // rotation. That is why showing and hiding Next act on nextMenu_ but spins act on nextItem_.
    auto button = [&](const char* image, eng::Vec2 at, eng::MenuItemImage::Handler onClick,
                      eng::Menu*& menu) {
        auto item = eng::MenuItemImage::create(image, image, std::move(onClick));
        auto m = eng::Menu::create({item.get()});
        if (!item || !m) return static_cast<eng::MenuItemImage*>(nullptr);
        item->setScale(mean);
        m->setPosition(at);
        markEdge(m.get(), Edge::Right);
        addChild(m, kFrameZ);
        menu = m.get();
        return item.get();
    };
    nextItem_ = button(
        "Setting_Done.png", design(800, 70, Edge::Right), [this](eng::MenuItemImage*) { onClickNext(); },
        nextMenu_);
    homeItem_ = button(
        "Setting_Level.png", design(920, 70, Edge::Right), [this](eng::MenuItemImage*) { onClickHome(); },
        homeMenu_);

    steps_.attach(nextItem_, [this](Step) { nextStep(); });

    finishCreation();  // Start_Vocal (silent here), back key after 2.0 s, touch, wide layout

    // Built after the frame's own members are set, so build() can already use the board, its
    // label, the hint, the particles and the first step.
    workshop_->build();
    narrator_.popup()->runAction(
        beat::seq({beat::delay(kFirstLineAfter), beat::call([this] { speakLine(0); })}));
    schedule([this](float dt) { char_Random_Anim(dt); }, "char_Random_Anim", kIdleEvery);
    return true;
}

// The frame holds the layer as its child, so callers keep a plain pointer and must not delete it.
// Returns null if no layer could be created.
eng::Layer* Phase2::addGroupLayer(float x) {
    auto layer = eng::Layer::create();
    if (!layer) return nullptr;
    layer->setPosition(x, 0);
    addChild(layer);
    return layer.get();
}

void Phase2::addBackground(const char* image) {
    const eng::Size win = eng::Director::get().winSize();
    background_ = createSprite(this, image, win.width / 2, win.height / 2, 0);
    fullScreenBackground(background_, 1);  // drawn wide
}

// ---------------------------------------------------------------- items

const std::vector<eng::Sprite*>* Phase2::Workshop::items(int group) const {
    switch (group) {
        case 1: return &group1_;
        case 2: return &group2_;
        case 3: return &group3_;
        default: return nullptr;
    }
}

// Indices count from 1 as in the image names: item(1, 1) is group1_[0]. An unknown group, index 0
// or an index past the end gives null.
eng::Sprite* Phase2::Workshop::item(int group, int index) const {
    const std::vector<eng::Sprite*>* list = items(group);
    if (!list || index < 1 || index > int(list->size())) return nullptr;
    return (*list)[size_t(index - 1)];
}

eng::Layer* Phase2::Workshop::groupLayer(int group) const {
    switch (group) {
        case 1: return groupLayer1_;
        case 2: return groupLayer2_;
        case 3: return groupLayer3_;
        default: return nullptr;
    }
}

// Null when the row describes fewer groups than itemGroup_ asks for; chooseItem() and
// hintAtFirstItem() then do nothing.
const Phase2::ItemGroup* Phase2::Workshop::currentGroup() const {
    const std::span<const ItemGroup> groups = row_.groups;
    return itemGroup_ >= 1 && size_t(itemGroup_) <= groups.size() ? &groups[size_t(itemGroup_ - 1)] : nullptr;
}

bool Phase2::Workshop::chooseItem() {
    const ItemGroup* group = currentGroup();
    if (!group || !itemsOffered()) return false;
    const std::vector<eng::Sprite*>& list = *items(itemGroup_);
    // The first match in list order wins where items overlap, whatever their z. An item that is
    // still moving is passed over.
    for (size_t i = 0; i < list.size(); ++i) {
        eng::Sprite* s = list[i];
        if (!frame_.touchHits(s) || frame_.moving(s)) continue;
        // The column narrows the hit further: the touch must lie in both the item and the column.
        // Its offset is added unscaled, but its size is scaled by POSX and POSY.
        if (group->columnSize.x > 0) {
            const eng::Vec2 at = s->position();
            const eng::Rect column(at.x + group->columnFrom.x, at.y + group->columnFrom.y,
                                   group->columnSize.x * POSX, group->columnSize.y * POSY);
            if (!frame_.touchInRect(s->parent(), column)) continue;
        }
        select(*group, i);
        return true;
    }
    return false;
}

void Phase2::Workshop::select(const ItemGroup& group, size_t index) {
    const std::vector<eng::Sprite*>& list = *items(itemGroup_);
    eng::Sprite* chosen = list[index];
    ENG_CHECK(itemGroup_ >= 1 && size_t(itemGroup_) <= markedChoice_.size());
    int& marked = markedChoice_[size_t(itemGroup_ - 1)];
    // Must be worked out before the mark is overwritten. With mark 2, touching index 1 (item 2) is
    // not new, while index 0 is. A group that keeps no marks counts every choice as new.
    const bool isNew = !group.marksChoice || marked != int(index + 1);
    if (group.marksChoice) marked = int(index + 1);
    if (group.praise == ItemGroup::Praise::IfNew && isNew) frame_.appreciation_Vocal();
    // All items go back to their normal look first, so the previous choice loses its highlight
    // without being looked up.
    for (size_t i = 0; i < list.size(); ++i) {
        list[i]->setTexture(numbered(group.normal, int(i + 1)));
        if (group.marksChoice) list[i]->setOpacity(255);
        if (group.raisesChoice) list[i]->setLocalZOrder(1);
    }
    chosen->setTexture(numbered(group.highlighted, int(index + 1)));
    if (group.marksChoice) chosen->setOpacity(250);
    if (group.raisesChoice) chosen->setLocalZOrder(2);
    // The pulse ends on the absolute scale POSX by POSY, so repeated choices cannot make the item
    // grow.
    frame_.move(chosen, beat::seq({eng::ScaleTo::create(0.1f, 1.05f * POSX, 1.05f * POSY),
                                   eng::ScaleTo::create(0.1f, POSX, POSY)}));

    frame_.showNextForChoice();
    sparkle(frame_.particles(), chosen->position());
    frame_.hint()->HideHint();
    *group.global = int(index + 1);
    if (group.praise == ItemGroup::Praise::Always) frame_.appreciation_Vocal();
    if (group.locksInput) frame_.lockTouches(kSelectLock);
}

void Phase2::Workshop::hintAtFirstItem() {
    const ItemGroup* group = currentGroup();
    if (!group) return;
    // The item's position is relative to its layer while the hint is a child of the frame, so the
    // two agree when the layer rests at 0, 0.
    frame_.hint()->BlinkHint(item(itemGroup_, 1)->position() + design(group->hintOffset), -1);
}

// ---------------------------------------------------------------- groups

void GroupWorkshop::next() {
    // The step is set before AllItem_Effects(), which comes back to stepChange() and picks the
    // arriving group from it. After Group3 the workshop ends with no step change.
    switch (frame_.step()) {
        case Step::Group1: frame_.setStep(Step::Group2); break;
        case Step::Group2: frame_.setStep(Step::Group3); break;
        default: frame_.endWorkshop(); return;
    }
    frame_.AllItem_Effects();
}

void GroupWorkshop::stepChange() {
    // Without this reset the first choice in the new group would merely spin Next, which the last
    // press left disabled and hidden.
    frame_.nextForNewStep();
    for (const GroupChange& c : kGroupChanges)
        if (c.step == frame_.step()) changeGroup(c.arriving, c.label);
}

void GroupWorkshop::changeGroup(int arriving, const char* label) {
    // Read before itemGroup_ is overwritten, since the leaving layer is still needed below.
    // Touches are matched against the arriving group from here on, even while it slides.
    const int leaving = itemGroup_;
    itemGroup_ = arriving;
    frame_.topLabel()->setString(label);
    eng::Audio::get().playEffect("pop up Window close.mp3");
    groupLayer(leaving)->runAction(eng::MoveTo::create(0.5f, {phase2_parts::kOffRight, 0}));
    // The arriving layer starts 0.2 s late and rests at 0.7 s; the line, due at 0.6 s, begins just
    // before that.
    groupLayer(arriving)->runAction(beat::seq(
        {beat::delay(0.2f), beat::spawn({eng::MoveTo::create(0.5f, {0, 0}),
                                         SoundAction::create("pop up Window open.mp3", 0.39f, 0)})}));
    frame_.popup()->runAction(beat::seq({beat::delay(kLineAfterGroupChange),
                                         beat::call([this, arriving] { frame_.speakLine(arriving - 1); })}));
}

// ---------------------------------------------------------------- speaking

void Phase2::speakLine(int n) {
    const phase2_parts::WorkshopLine& line = workshop_->row().lines[size_t(n)];
    if (line.next == phase2_parts::NextOnLine::BeforeBubble) showNextButton();
    const unsigned int id = narrator_.say({boy_, LipForm::Burst, nullptr, &burstHold_}, line.said);
    // closePopupForStep() stops the voice stored here; a line without keepsVoice leaves the
    // earlier id in place.
    if (line.keepsVoice) voiceId_ = id;
    if (line.next == phase2_parts::NextOnLine::AfterVoice) showNextButton();
}

void Phase2::char_Random_Anim(float /*dt*/) {
    CharacterCycle::char_Random_Anim(boy_, boyNumber_, burstHold_);
}

void Phase2::appreciation_Vocal() {
    // Calls 1, 3 and 5 stay silent while 2 and 4 praise. The count runs across groups and is not
    // reset at a step change.
    if (++praiseCount_ % 2 == 1) return;
    if (boy_) {
        // Running actions and tracks are cleared so the reaction does not mix with speech or an
        // idle burst; the hold then lasts as long as the reaction.
        boy_->stopAllActions();
        boy_->clearTracks();
        const char* reaction = eng::randomU32() % 2 == 0 ? "Laugh" : "Happy_EB";
        boy_->addAnimation(1, reaction, false, 0);
        burstHold_.start(boy_, beat::delay(GetAnimationDuration(boy_, reaction)));
    }
    eng::Audio::get().playEffect(kPraise[eng::randomU32() % 5]);
}

// ---------------------------------------------------------------- touches

bool Phase2::onTouchBegan(eng::Touch* /*touch*/) {
    // The workshop's own touches come first, then the items; the tap particles appear when neither
    // took the touch.
    if (workshop_->touchBegan()) return true;
    if (!workshop_->chooseItem()) particles_->tapResetParticle(touchPoint);
    return true;
}

void Phase2::onTouchMoved(eng::Touch* /*touch*/) { workshop_->touchMoved(); }

void Phase2::onTouchEnded(eng::Touch* /*touch*/) { workshop_->touchEnded(); }

void Phase2::onBackKey() {
    // With no bubble open the back key does nothing, so it does not leave the workshop.
    if (Is_Popup_Open) closePopupForStep();
}

// ---------------------------------------------------------------- Next

void Phase2::showNextButton() {
    nextItem_->stopAllActions();
    // An interrupted spin would leave the button tilted: stopped at 90 degrees, a further turn of
    // 360 would end at 450.
    nextItem_->setRotation(0);
    if (!hasSpunNext_) {
        nextItem_->runAction(eng::RotateBy::create(0.3f, 360));
        hasSpunNext_ = true;
    }
    nextMenu_->setVisible(true);
    nextMenu_->setEnabled(true);
}

// The first choice of a step makes Next visible and enabled; later ones just spin it, as it is
// already there.
void Phase2::showNextForChoice() {
    if (!isNextShown_) {
        showNextButton();
        isNextShown_ = true;
    } else {
        nextItem_->stopAllActions();
        nextItem_->setRotation(0);
        nextItem_->runAction(eng::RotateBy::create(0.3f, 360));
    }
}

void Phase2::hideNextButton() { nextMenu_->setVisible(false); }

void Phase2::onClickNext() {
    TapSound();
    // Disabled at once so that a second click during the pulse cannot advance another step;
    // showNextButton() enables it again.
    nextMenu_->setEnabled(false);
    pressButton(
        nextItem_, [this] { hideNextButton(); }, Pulse{0.1f, 1.1f, false});

    if (Is_Popup_Open) closePopupForStep();
    else steps_.press();
}

// Next or the back key with a bubble open: the bubble closes, the voice
// stops, and what the step gives follows half a second later.
void Phase2::closePopupForStep() {
    if (boy_) boy_->stopAllActions();
    narrator_.closeBubble();
    eng::Audio::get().stopEffect(int(voiceId_));

    for (const phase2_parts::PopupClosing& c : workshop_->row().closings) {
        if (c.step != steps_.step()) continue;
        if (c.then == phase2_parts::AfterClose::SecondLine) {
            // The step moves to Portraits at once, though the second line is spoken half a second
            // later.
            steps_.setStep(Step::Portraits);
            scheduleOnce([this](float) { speakLine(1); }, kAfterClose, "PopupClosed");
        } else {
            scheduleOnce([this](float) { workshop_->hintAtFirstItem(); }, kAfterClose, "PopupClosed");
        }
        // Needed because setStep() above may have changed the step being compared: a later entry
        // for Portraits would otherwise match in the same pass.
        break;
    }
    lockTouches(kPopupLock);
}

// ---------------------------------------------------------------- step changes

void Phase2::nextStep() { workshop_->next(); }

void Phase2::AllItem_Effects() { workshop_->stepChange(); }

// ---------------------------------------------------------------- leaving

void Phase2::endWorkshop() {
    // Set before the test so this boy counts: with 1 and 3 already done, finishing 2 leads to
    // ShowGift.
    Is_Phase2_Char_Done[boyNumber_] = true;
    const bool allDone = Is_Phase2_Char_Done[1] && Is_Phase2_Char_Done[2] && Is_Phase2_Char_Done[3];
    leaveScene(allDone ? SceneFactory(&ShowGift::createScene) : &Phase2_Character_Select::createScene,
               Leave{.delay = 0.5f, .stopEffects = false});
}

// Leaves the boy's done flag as it was, so going home does not count as finishing his gift.
void Phase2::onClickHome() {
    // The level screen follows the button's pulse (0.1 s up, 0.1 s back).
    pressToLeave(homeItem_, &LevelScreen::createScene, Leave{.delay = 0.2f}, Pulse{0.1f, 1.1f, false});
}
