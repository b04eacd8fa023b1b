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
// This file and Phase2.cpp are the frame every workshop shares; what is
// each boy's own is his Workshop row (story/phase2_parts.h) in his file,
// Phase2_Willion.cpp, Phase2_David.cpp and Phase2_Jack.cpp.
#pragma once

#include <array>
#include <vector>

#include "engine/label.h"
#include "engine/menu.h"
#include "engine/render_texture.h"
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

    void createChar1();
    void createChar2();
    void createChar3();

    void onClickNext();
    void onClickHome();
    void showNextButton();
    void hideNextButton();
    // The step change, after onClickNext has advanced the step.
    void AllItem_Effects();
    // Praise: heard on every second call only.
    void appreciation_Vocal();
    void char_Random_Anim(float dt);

    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchMoved(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;
    void onBackKey() override;

    // For tests and tools that look at the scene.
    int boy() const { return boyNumber_; }
    Step step() const { return steps_.step(); }
    int itemGroup() const { return itemGroup_; }
    int praiseCount() const { return praiseCount_; }
    // Items of group 1..3, index from 1 (Jack: wrapping papers are group 1).
    eng::Sprite* item(int group, int index) const;
    eng::Layer* groupLayer(int group) const;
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
    eng::Label* sizeTitle() const { return sizeTitle_; }
    const std::vector<eng::Label*>& itemLabels() const { return itemLabels_; }
    // Jack's workshop.
    eng::Sprite* portrait() const { return portrait_; }
    eng::Sprite* coverPaper() const { return cover_; }
    eng::Sprite* paperArea() const { return paperArea_; }
    eng::Sprite* frame() const { return frame_; }
    eng::Sprite* nextArrow() const { return nextArrow_; }
    eng::Sprite* prevArrow() const { return prevArrow_; }
    eng::Sprite* pencil() const { return pencil_; }
    eng::Sprite* pencilShadow() const { return pencilShadow_; }
    eng::Sprite* eraser() const { return eraser_; }
    eng::RenderTexture* drawingSurface() const { return surface_; }
    eng::Sprite* marker(int m) const;  // 1..30
    int floorCounter() const { return floorCounter_; }
    int arrowPressCount() const { return arrowPressCount_; }
    bool isDrawing() const { return isDrawing_; }

    // One group of items and how a touch chooses among them.
    struct ItemGroup;
    // One boy's workshop, and the three.
    struct Workshop;
    static const Workshop kWillion, kDavid, kJack;
    struct WillionLayout;
    struct DavidLayout;
    struct JackLayout;

private:
    const ItemGroup* currentGroup() const;
    const std::vector<eng::Sprite*>* items(int group) const;
    bool chooseItem();
    void select(const ItemGroup& group, size_t index);
    void speakLine(int n);
    void closePopupForStep();
    void hintAtFirstItem();
    // Next with no bubble open, as the boy's workshop goes on.
    void nextStep();
    // Willion's and David's Next and step change: the next group of items.
    void nextGroup();
    void groupStepChange();
    void changeGroup(int arriving, const char* label);
    void endWorkshop();
    eng::Layer* addGroupLayer(float x);
    // The workshop's background at the window's centre, under everything.
    void addBackground(const char* image);

    // Jack's workshop.
    bool jackTouchBegan();
    void jackNext();
    bool pressArrow(eng::Sprite* arrow, int direction);
    void startDrawing();
    void jackStepChange();
    void stampEraser(int times);
    void drawingSound();
    void countProgress();
    void completeDrawing();
    void parkPencil();
    void wigglePencil();

    int boyNumber_ = 3;
    const Workshop* workshop_ = nullptr;
    Narrator narrator_{this};
    unsigned int voiceId_ = 0;
    unsigned int drawingSoundId_ = 0;
    int praiseCount_ = 0;
    StepButton<Step> steps_{Step::Group1};  // on Next
    int itemGroup_ = 1;
    // The item each group marks as chosen (from 1; 0 none), shown as
    // opacity 250 on it.
    std::array<int, 3> markedChoice_{};
    bool isNextShown_ = false;
    bool hasSpunNext_ = false;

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

    // The three groups' layers and items (Jack: his layer and his papers).
    eng::Layer* groupLayer1_ = nullptr;
    eng::Layer* groupLayer2_ = nullptr;
    eng::Layer* groupLayer3_ = nullptr;
    std::vector<eng::Sprite*> group1_, group2_, group3_;
    // Labels on the items (size buttons, flavour boards), in index order.
    std::vector<eng::Label*> itemLabels_;

    // Willion's panels: the backdrop of the last one made, the size title.
    eng::Sprite* panelBackdrop_ = nullptr;
    eng::Label* sizeTitle_ = nullptr;

    // Jack's drawing.
    eng::Sprite* paperArea_ = nullptr;
    eng::Sprite* cover_ = nullptr;
    eng::Sprite* portrait_ = nullptr;
    eng::Sprite* frame_ = nullptr;
    eng::Sprite* nextArrow_ = nullptr;
    eng::Sprite* prevArrow_ = nullptr;
    eng::Sprite* pencil_ = nullptr;
    eng::Sprite* pencilShadow_ = nullptr;
    eng::Sprite* eraser_ = nullptr;
    eng::RenderTexture* surface_ = nullptr;
    std::vector<eng::Sprite*> markers_;
    std::vector<bool> markerTaken_;  // by the pencil's tip; shown as opacity 250
    bool pencilOut_ = false;         // the pencil answers a touch; shown at full opacity
    Cooldown praiseHold_;            // the halfway praise, once per hold
    Cooldown sketchSoundHold_;       // the sketching sound restarts after it
    bool isDrawing_ = false;
    int floorCounter_ = 0;
    int arrowPressCount_ = 0;
    eng::Vec2 tip_, lastTip_;
};

// How one group of items answers a touch and what a choice stores.
struct Phase2::ItemGroup {
    enum class Praise { IfNew, Always };
    std::vector<eng::Sprite*> Phase2::*items;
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
