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
#pragma once

#include <vector>

#include "engine/label.h"
#include "engine/menu.h"
#include "engine/render_texture.h"
#include "engine/sprite.h"
#include "skeleton/skeleton.h"
#include "toolkit/character_cycle.h"
#include "toolkit/scene_frame.h"

class HintAnimation;
class ParticleSetup;
class PopUpClass;

class Phase2 : public SceneFrame {
public:
    static eng::Ptr<eng::Scene> createScene();
    bool init() override;
    const char* sceneName() const override { return "Phase2"; }

    // How far the workshop has come. Willion and David: one step per group;
    // Jack: intro, portraits, drawing, frames, wrapping papers.
    enum class Step {
        Group1 = 0, Group2 = 1, Group3 = 2,
        Intro = 0, Portraits = 1, Drawing = 2, Frames = 3, Wrapping = 4,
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
    void lipsingAnim(float seconds);
    void char_Random_Anim(float dt);

    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchMoved(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;
    void onBackKey() override;

    // For tests and tools that look at the scene.
    int boy() const { return boyNumber_; }
    Step step() const { return workshopStep_; }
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
    PopUpClass* popup() const { return popup_; }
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
    bool isDrawing() const { return isDrawing_ == 1; }

    // One group of items and how a touch chooses among them.
    struct ItemGroup;
    struct Layout;
    struct WillionLayout;
    struct DavidLayout;
    struct JackLayout;

private:
    const ItemGroup* currentGroup() const;
    std::vector<eng::Sprite*>* items(int group);
    bool chooseItem();
    void select(const ItemGroup& group, size_t index);
    void speakLine(int n);
    void closePopupForStep();
    void hintAtFirstItem();
    void lockInput(float seconds);
    void changeGroup(int arriving, const char* label);
    void endWorkshop();
    eng::Layer* addGroupLayer(float x);
    // The workshop's background at the window's centre, under everything.
    void addBackground(const char* image);

    // Jack's workshop.
    bool jackTouchBegan();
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
    CharacterCycle cycle_{this};
    unsigned int voiceId_ = 0;
    unsigned int drawingSoundId_ = 0;
    int praiseCount_ = 0;
    Step workshopStep_ = Step::Group1;
    int itemGroup_ = 1;
    int isNextShown_ = 0;
    int hasSpunNext_ = 0;

    PopUpClass* popup_ = nullptr;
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

    // Willion's and David's scenery; only the last-made of each is kept.
    eng::Sprite* stand_ = nullptr;
    eng::Sprite* panelBackdrop_ = nullptr;
    eng::Sprite* panel_ = nullptr;
    eng::Sprite* shelf_ = nullptr;
    eng::Label* sizeTitle_ = nullptr;
    std::vector<eng::Sprite*> chocolates_;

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
    int isDrawing_ = 0;
    int floorCounter_ = 0;
    int arrowPressCount_ = 0;
    eng::Vec2 tip_, lastTip_;
};

// How one group of items answers a touch and what a choice stores.
struct Phase2::ItemGroup {
    enum class Praise { IfNew, Always };
    std::vector<eng::Sprite*> Phase2::*items;
    const char* normal;       // image pattern, %d = index
    const char* highlighted;
    int* global;              // the gift global the index goes to
    Praise praise = Praise::IfNew;  // IfNew: only an item not already chosen; Always: after storing
    bool marksChoice = true;  // opacity 250 marks the chosen item
    bool raisesChoice = false;  // the chosen item comes to the front (z 2, others 1)
    bool locksInput = true;   // 0.3 s
    // Hit column around the item's position: offset of its origin (window
    // units) and size (design units); zero size means the bounding box only.
    eng::Vec2 columnFrom = {};
    eng::Vec2 columnSize = {};
    eng::Vec2 hintOffset = {};  // design units
};
