// The gift workshop: one boy (Which_Char) stands on the left and prepares
// his gift with the child's help. Each step opens with his spoken
// instruction in a bubble; Next (or the back key) closes it and a blinking
// hand points at the first item; a touched item is highlighted, sparkles,
// is stored in its gift global and shows Next; Next slides the next group
// in. After the last step the boy is marked done and the game goes back to
// the boy selection, or on to the judging once all three are done.
//
// Willion (1) picks a dress, a size and a bag, David (2) a flavour, a box
// and a card, each group on a layer of its own that slides in from the
// left. Jack (3) browses portraits, draws the chosen one by wiping a cover
// sheet away with a pencil, then browses frames and picks a wrapping paper.
//
// Phase2 is the frame every workshop shares: the boy, his bubble, the top
// board, Next and the level button, the praise and the way out. It holds
// the boy's workshop (Phase2::Workshop), an object of its own for each boy
// (story/Phase2_Willion.h, Phase2_David.h, Phase2_Jack.h), which builds his
// scenery and items and answers his touches and his Next.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/label.h"
#include "engine/menu.h"
#include "engine/sprite.h"
#include "skeleton/skeleton.h"
#include "toolkit/cooldown.h"
#include "toolkit/narrator.h"
#include "toolkit/scene_frame.h"
#include "toolkit/step_button.h"

class HintAnimation;
class ParticleSetup;
class PopUpClass;

class Phase2 : public SceneFrame {
public:
    static eng::Ptr<eng::Scene> createScene();
    ~Phase2() override;
    bool init() override;
    const char* sceneName() const override { return "Phase2"; }

    // How far the workshop has come.
    enum class Step {
        // Willion and David: one step per group of items.
        Group1,
        Group2,
        Group3,
        // Jack: his intro, the portraits, the drawing, the frames, the
        // wrapping papers.
        Intro,
        Portraits,
        Drawing,
        Frames,
        Wrapping,
    };

    // One group of items and how a touch chooses among them.
    struct ItemGroup;
    // One boy's workshop.
    class Workshop;

    void onClickNext();
    void onClickHome();
    void showNextButton();
    void hideNextButton();
    // The step change, after Next has advanced the step.
    void AllItem_Effects();
    // Praise: heard on every second call only.
    void appreciation_Vocal();
    void char_Random_Anim(float dt);

    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchMoved(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;
    void onBackKey() override;

    // What the workshops use of the frame.
    Step step() const { return steps_.step(); }
    void setStep(Step step) { steps_.setStep(step); }
    // The boy says line `n` of his workshop.
    void speakLine(int n);
    // An item was chosen: Next shows, or spins when it is already shown.
    void showNextForChoice();
    // A new step: the next choice shows Next again.
    void nextForNewStep() { isNextShown_ = false; }
    // The boy is done; on to the boy selection or the judging.
    void endWorkshop();
    // A layer at x (window units) for a group of items.
    eng::Layer* addGroupLayer(float x);
    // The workshop's background at the window's centre, under everything.
    void addBackground(const char* image);

    // For tests and tools that look at the scene.
    int boy() const { return boyNumber_; }
    Workshop* workshop() const { return workshop_.get(); }
    int praiseCount() const { return praiseCount_; }
    eng::Sprite* background() const { return background_; }
    eng::Sprite* topBoard() const { return topBoard_; }
    eng::Label* topLabel() const { return topLabel_; }
    eng::Sprite* backPart() const { return backPart_; }
    skel::SkeletonNode* boySkeleton() const { return boy_; }
    eng::MenuItemImage* nextItem() const { return nextItem_; }
    eng::Menu* nextMenu() const { return nextMenu_; }
    eng::MenuItemImage* homeItem() const { return homeItem_; }
    eng::Menu* homeMenu() const { return homeMenu_; }
    PopUpClass* popup() const { return narrator_.popup(); }
    HintAnimation* hint() const { return hint_; }
    ParticleSetup* particles() const { return particles_; }

private:
    void closePopupForStep();
    // Next with no bubble open, as the boy's workshop goes on.
    void nextStep();

    int boyNumber_ = 3;
    std::unique_ptr<Workshop> workshop_;
    Narrator narrator_{this};
    unsigned int voiceId_ = 0;
    int praiseCount_ = 0;
    StepButton<Step> steps_{Step::Group1};  // on Next
    bool isNextShown_ = false;
    bool hasSpunNext_ = false;
    Cooldown burstHold_;  // the boy's idle bursts wait while it runs

    HintAnimation* hint_ = nullptr;
    ParticleSetup* particles_ = nullptr;
    eng::Sprite* background_ = nullptr;
    eng::Sprite* backPart_ = nullptr;
    eng::Sprite* topBoard_ = nullptr;
    eng::Label* topLabel_ = nullptr;
    skel::SkeletonNode* boy_ = nullptr;
    eng::MenuItemImage* nextItem_ = nullptr;
    eng::Menu* nextMenu_ = nullptr;
    eng::MenuItemImage* homeItem_ = nullptr;
    eng::Menu* homeMenu_ = nullptr;
};

// How one group of items answers a touch and what a choice stores.
struct Phase2::ItemGroup {
    enum class Praise { IfNew, Always };
    const char* normal;  // image pattern, %d = index
    const char* highlighted;
    int* global;                    // the gift global the index goes to
    Praise praise = Praise::IfNew;  // IfNew: only an item not already chosen; Always: after storing
    bool marksChoice = true;        // opacity 250 marks the chosen item
    bool raisesChoice = false;      // the chosen item comes to the front (z 2, others 1)
    bool locksInput = true;         // 0.3 s
    // Hit column around the item's position: offset of its origin (window
    // units) and size (design units); zero size means the bounding box only.
    eng::Vec2 columnFrom = {};
    eng::Vec2 columnSize = {};
    eng::Vec2 hintOffset = {};  // design units
};

// One boy's workshop: where he stands, what he says, his groups of items
// and how a touch chooses among them; each boy's class builds his scenery
// and answers his own touches and his Next.
class Phase2::Workshop {
public:
    // What describes a boy's workshop (story/phase2_parts.h).
    struct Row;

    Workshop(Phase2& frame, const Row& row) : frame_(frame), row_(row) {}
    virtual ~Workshop() = default;
    Workshop(const Workshop&) = delete;
    Workshop& operator=(const Workshop&) = delete;

    const Row& row() const { return row_; }
    // His scenery and items.
    virtual void build() = 0;
    // His own touches before the items; true when taken.
    virtual bool touchBegan() { return false; }
    virtual void touchMoved() {}
    virtual void touchEnded() {}
    // Next with no bubble open.
    virtual void next() = 0;
    // The step change (AllItem_Effects).
    virtual void stepChange() = 0;

    // A touch on an item of the current group chooses it; false when none.
    bool chooseItem();
    void hintAtFirstItem();

    int itemGroup() const { return itemGroup_; }
    // Items of group 1..3, index from 1 (Jack: wrapping papers are group 1).
    eng::Sprite* item(int group, int index) const;
    eng::Layer* groupLayer(int group) const;

protected:
    // Whether the items answer a touch now.
    virtual bool itemsOffered() const { return true; }
    const std::vector<eng::Sprite*>* items(int group) const;

    Phase2& frame_;
    int itemGroup_ = 1;
    // The three groups' layers and items (Jack: his layer and his papers).
    eng::Layer* groupLayer1_ = nullptr;
    eng::Layer* groupLayer2_ = nullptr;
    eng::Layer* groupLayer3_ = nullptr;
    std::vector<eng::Sprite*> group1_, group2_, group3_;

private:
    const ItemGroup* currentGroup() const;
    void select(const ItemGroup& group, size_t index);

    const Row& row_;
    // The item each group marks as chosen (from 1; 0 none), shown as
    // opacity 250 on it.
    std::array<int, 3> markedChoice_{};
};

// Willion's and David's workshops: three groups of items, each on a layer
// that slides in at its step, each step with its own line.
class GroupWorkshop : public Phase2::Workshop {
public:
    using Workshop::Workshop;
    void next() override;
    void stepChange() override;
    // Labels on the items (size buttons, flavour boards), in index order.
    const std::vector<eng::Label*>& itemLabels() const { return itemLabels_; }

protected:
    std::vector<eng::Label*> itemLabels_;

private:
    void changeGroup(int arriving, const char* label);
};
