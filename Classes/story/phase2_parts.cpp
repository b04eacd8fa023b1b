#include "story/phase2_parts.h"

#include "engine/actions.h"
#include "engine/audio.h"
#include "engine/check.h"
#include "toolkit/HintAnimation.h"
#include "toolkit/ParticleSetup.h"
#include "toolkit/PopUpClass.h"
#include "toolkit/beats.h"
#include "toolkit/custom_actions.h"
#include "toolkit/helpers.h"
#include "toolkit/layout.h"

using Step = Phase2::Step;
using ItemGroup = Phase2::ItemGroup;

namespace {

constexpr float kSelectLock = 0.3f;
constexpr float kLineAfterGroupChange = 0.6f;

// Willion's and David's step changes: the group that arrives and what the
// top board then reads.
struct GroupChange {
    Step step;
    int arriving;
    const char* label;
};
constexpr GroupChange kGroupChanges[] = {{Step::Group2, 2, "Boxes"}, {Step::Group3, 3, "Cards"}};

}  // namespace

namespace phase2_parts {

eng::Label* label(eng::Node* parent, const std::string& text, float size, eng::Vec2 at, int z) {
    if (!parent) return nullptr;
    auto l = eng::Label::create(text, "Arial Rounded MT Bold", size);
    if (!l) return nullptr;
    l->setPosition(at);
    parent->addChild(l, z);
    return l.get();
}

eng::Label* centredLabel(eng::Node* parent, const std::string& text, float size, int z) {
    if (!parent) return nullptr;
    const eng::Size s = parent->contentSize();
    return label(parent, text, size, {s.width / 2, s.height / 2}, z);
}

eng::Sprite* centredChild(eng::Node* parent, const std::string& image, int z) {
    if (!parent) return nullptr;
    const eng::Size s = parent->contentSize();
    return createSprite(parent, image, s.width / 2, s.height / 2, z);
}

void addShadows(const std::vector<eng::Sprite*>& items, const char* pattern) {
    for (size_t i = 0; i < items.size(); ++i) centredChild(items[i], numbered(pattern, int(i + 1)), -1);
}

}  // namespace phase2_parts

// ---------------------------------------------------------------- items

const std::vector<eng::Sprite*>* Phase2::Workshop::items(int group) const {
    switch (group) {
        case 1: return &group1_;
        case 2: return &group2_;
        case 3: return &group3_;
        default: return nullptr;
    }
}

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

const ItemGroup* Phase2::Workshop::currentGroup() const {
    const std::span<const ItemGroup> groups = row_.groups;
    return itemGroup_ >= 1 && size_t(itemGroup_) <= groups.size() ? &groups[size_t(itemGroup_ - 1)] : nullptr;
}

bool Phase2::Workshop::chooseItem() {
    const ItemGroup* group = currentGroup();
    if (!group || !itemsOffered()) return false;
    const std::vector<eng::Sprite*>& list = *items(itemGroup_);
    for (size_t i = 0; i < list.size(); ++i) {
        eng::Sprite* s = list[i];
        if (!s || !frame_.touchHits(s) || frame_.moving(s)) continue;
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
    const bool isNew = !group.marksChoice || marked != int(index + 1);
    if (group.marksChoice) marked = int(index + 1);
    if (group.praise == ItemGroup::Praise::IfNew && isNew) frame_.appreciation_Vocal();
    for (size_t i = 0; i < list.size(); ++i) {
        if (!list[i]) continue;
        list[i]->setTexture(numbered(group.normal, int(i + 1)));
        if (group.marksChoice) list[i]->setOpacity(255);
        if (group.raisesChoice) list[i]->setLocalZOrder(1);
    }
    chosen->setTexture(numbered(group.highlighted, int(index + 1)));
    if (group.marksChoice) chosen->setOpacity(250);
    if (group.raisesChoice) chosen->setLocalZOrder(2);
    frame_.move(chosen, beat::seq({eng::ScaleTo::create(0.1f, 1.05f * POSX, 1.05f * POSY),
                                   eng::ScaleTo::create(0.1f, POSX, POSY)}));

    frame_.showNextForChoice();
    sparkle(frame_.particles(), chosen->position());
    if (HintAnimation* hint = frame_.hint()) hint->HideHint();
    *group.global = int(index + 1);
    if (group.praise == ItemGroup::Praise::Always) frame_.appreciation_Vocal();
    if (group.locksInput) frame_.lockTouches(kSelectLock);
}

void Phase2::Workshop::hintAtFirstItem() {
    const ItemGroup* group = currentGroup();
    eng::Sprite* first = group ? item(itemGroup_, 1) : nullptr;
    HintAnimation* hint = frame_.hint();
    if (first && hint) hint->BlinkHint(first->position() + design(group->hintOffset), -1);
}

// ---------------------------------------------------------------- groups

void GroupWorkshop::next() {
    switch (frame_.step()) {
        case Step::Group1: frame_.setStep(Step::Group2); break;
        case Step::Group2: frame_.setStep(Step::Group3); break;
        default: frame_.endWorkshop(); return;
    }
    frame_.AllItem_Effects();
}

void GroupWorkshop::stepChange() {
    frame_.nextForNewStep();
    for (const GroupChange& c : kGroupChanges)
        if (c.step == frame_.step()) changeGroup(c.arriving, c.label);
}

void GroupWorkshop::changeGroup(int arriving, const char* label) {
    const int leaving = itemGroup_;
    itemGroup_ = arriving;
    if (eng::Label* top = frame_.topLabel()) top->setString(label);
    eng::Audio::get().playEffect("pop up Window close.mp3");
    if (eng::Layer* out = groupLayer(leaving))
        out->runAction(eng::MoveTo::create(0.5f, {phase2_parts::kOffRight, 0}));
    if (eng::Layer* in = groupLayer(arriving))
        in->runAction(beat::seq(
            {beat::delay(0.2f), beat::spawn({eng::MoveTo::create(0.5f, {0, 0}),
                                             SoundAction::create("pop up Window open.mp3", 0.39f, 0)})}));
    if (PopUpClass* popup = frame_.popup())
        popup->runAction(beat::seq({beat::delay(kLineAfterGroupChange),
                                    beat::call([this, arriving] { frame_.speakLine(arriving - 1); })}));
}
