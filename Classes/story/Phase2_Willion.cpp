// Willion's workshop: a dress from the stand, its size, a bag.
#include "base/globals.h"
#include "engine_ext/label_fit.h"
#include "story/phase2_parts.h"
#include "toolkit/layout.h"

using phase2_parts::kOffLeft;
using phase2_parts::NextOnLine;
using phase2_parts::said;

struct Phase2::WillionLayout {
    using P = Place<Phase2>;
    static constexpr P kDressLayer[] = {
        {{}, "Phs2_Boy1_Dress_Stan.png", {512, 410}, 0, &Phase2::groupLayer1_},
        {{}, "Phs2_Boy1_Dress_Stan_Shadow.png", {505, 350}, 0, &Phase2::groupLayer1_},
        {&Phase2::group1_, "Phs2_Dress1_1.png", {314, 508}, 1, &Phase2::groupLayer1_},
        {&Phase2::group1_, "Phs2_Dress2_1.png", {421, 508}, 1, &Phase2::groupLayer1_},
        {&Phase2::group1_, "Phs2_Dress3_1.png", {521, 508}, 1, &Phase2::groupLayer1_},
        {&Phase2::group1_, "Phs2_Dress4_1.png", {622, 508}, 1, &Phase2::groupLayer1_},
        {&Phase2::group1_, "Phs2_Dress5_1.png", {726, 508}, 1, &Phase2::groupLayer1_},
    };
    static constexpr P kSizePanel[] = {
        {.member = &Phase2::panelBackdrop_,
         .image = "PopUp_Bg.png",
         .at = {512, 384},
         .parent = &Phase2::groupLayer2_,
         .cover = true},
        {{}, "Phs2_Boy1_Dress_Size_Popup.png", {512, 384}, 0, &Phase2::groupLayer2_},
    };
    static constexpr P kSizeButtons[] = {
        {&Phase2::group2_, "Phs2_Boy1_Dress_Size_Popup_Button1.png", {200, 384}, 0, &Phase2::groupLayer2_},
        {&Phase2::group2_, "Phs2_Boy1_Dress_Size_Popup_Button1.png", {355, 384}, 0, &Phase2::groupLayer2_},
        {&Phase2::group2_, "Phs2_Boy1_Dress_Size_Popup_Button1.png", {510, 384}, 0, &Phase2::groupLayer2_},
        {&Phase2::group2_, "Phs2_Boy1_Dress_Size_Popup_Button1.png", {665, 384}, 0, &Phase2::groupLayer2_},
        {&Phase2::group2_, "Phs2_Boy1_Dress_Size_Popup_Button1.png", {820, 384}, 0, &Phase2::groupLayer2_},
    };
    static constexpr P kBagPanel[] = {
        {.member = &Phase2::panelBackdrop_,
         .image = "PopUp_Bg.png",
         .at = {512, 384},
         .parent = &Phase2::groupLayer3_,
         .cover = true},
        {{}, "Phs2_Boy1_Dress_Size_Popup2.png", {512, 384}, 0, &Phase2::groupLayer3_},
        {&Phase2::group3_, "Phs1_Bag1_1.png", {230, 400}, 0, &Phase2::groupLayer3_},
        {&Phase2::group3_, "Phs1_Bag2_1.png", {390, 400}, 0, &Phase2::groupLayer3_},
        {&Phase2::group3_, "Phs1_Bag3_1.png", {570, 400}, 0, &Phase2::groupLayer3_},
        {&Phase2::group3_, "Phs1_Bag4_1.png", {780, 400}, 0, &Phase2::groupLayer3_},
    };
    static constexpr const char* kSizes[5] = {"XS", "S", "M", "L", "XL"};

    // Dresses overlap on the stand: each answers only in a column around
    // its hanger. Sizes praise on every touch and keep their opacity.
    static constexpr ItemGroup kGroups[3] = {
        {.items = &Phase2::group1_,
         .normal = "Phs2_Dress%d_1.png",
         .highlighted = "Phs2_Dress%d_2.png",
         .global = &Which_Dress_Selected,
         .raisesChoice = true,
         .columnFrom = {-80, -200},
         .columnSize = {150, 400},
         .hintOffset = {40, 0}},
        {.items = &Phase2::group2_,
         .normal = "Phs2_Boy1_Dress_Size_Popup_Button1.png",
         .highlighted = "Phs2_Boy1_Dress_Size_Popup_Button2.png",
         .global = &Which_Dress_Size_Selected,
         .praise = ItemGroup::Praise::Always,
         .marksChoice = false,
         .hintOffset = {40, -40}},
        {.items = &Phase2::group3_,
         .normal = "Phs1_Bag%d_1.png",
         .highlighted = "Phs1_Bag%d_2.png",
         .global = &Which_Dress_Bag_Selected,
         .columnFrom = {-70, -90},
         .columnSize = {140, 180},
         .hintOffset = {20, -40}},
    };

    static constexpr phase2_parts::WorkshopLine kLines[] = {
        {said("Let me choose a beautiful dress for her!", "Let me choose a beautiful dress for her.mp3",
              2.37f),
         true, NextOnLine::Unchanged},
        {said("Please choose a size!", "Please choose a size.mp3", 1.64f), true, NextOnLine::AfterVoice},
        {said("Which bag will match with the dress? please help me choose one!",
              "which bag will match with the dress.mp3", 3.83f),
         true, NextOnLine::AfterVoice},
    };
    static constexpr phase2_parts::PopupClosing kClosings[] = {
        {Step::Group1, phase2_parts::AfterClose::HintAtFirstItem},
        {Step::Group2, phase2_parts::AfterClose::HintAtFirstItem},
        {Step::Group3, phase2_parts::AfterClose::HintAtFirstItem},
    };
};

const Phase2::Workshop Phase2::kWillion = {
    .at = {130, -680},
    .scale = 1.0f,
    .first = Step::Group1,
    .lines = WillionLayout::kLines,
    .closings = WillionLayout::kClosings,
    .groups = WillionLayout::kGroups,
    .build = &Phase2::createChar1,
    .touchBegan = nullptr,
    .next = &Phase2::nextGroup,
    .stepChange = &Phase2::groupStepChange,
};

namespace {

// The dimmed backdrop under a panel: wider than the screen, see-through.
void dimBackdrop(eng::Sprite* backdrop) {
    if (!backdrop) return;
    backdrop->setScaleX(1.5f * POSX);
    backdrop->setOpacity(200);
}

}  // namespace

void Phase2::createChar1() {
    itemGroup_ = 1;
    if (topBoard_) topBoard_->setVisible(false);
    addBackground("Phs2_Boy1_BG.png");

    groupLayer1_ = addGroupLayer(0);
    buildLayout(*this, WillionLayout::kDressLayer);

    groupLayer2_ = addGroupLayer(kOffLeft);
    buildLayout(*this, WillionLayout::kSizePanel);
    dimBackdrop(panelBackdrop_);
    sizeTitle_ = phase2_parts::label(groupLayer2_, "Choose a size:", 100, design(512, 550));
    if (sizeTitle_) {
        sizeTitle_->setScale(POSX, POSY);
        wrapText(sizeTitle_, {400, 0});
        sizeTitle_->setTextColor({0, 0, 255, 255});
    }
    buildLayout(*this, WillionLayout::kSizeButtons);
    for (size_t j = 0; j < group2_.size(); ++j) {
        eng::Label* l = phase2_parts::centredLabel(group2_[j], WillionLayout::kSizes[j], 50, 2);
        if (l) l->setTextColor({0, 0, 255, 255});
        itemLabels_.push_back(l);
    }

    groupLayer3_ = addGroupLayer(kOffLeft);
    buildLayout(*this, WillionLayout::kBagPanel);
    dimBackdrop(panelBackdrop_);
    phase2_parts::addShadows(group3_, "Phs1_Bag%d_Shadow.png");
}
