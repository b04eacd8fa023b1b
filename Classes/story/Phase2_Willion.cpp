// Willion's workshop: a dress from the stand, its size, a bag.
#include "story/Phase2_Willion.h"

#include "base/globals.h"
#include "engine_ext/label_fit.h"
#include "story/phase2_parts.h"
#include "toolkit/layout.h"

using phase2_parts::kOffLeft;
using phase2_parts::NextOnLine;
using phase2_parts::said;

// Nested in the workshop so that its tables can point at the workshop's private and inherited
// members. Where several entries name the same group member, their order in the table becomes the
// order of the items in that group.
struct WillionWorkshop::Layout {
    using S = WillionWorkshop;
    using P = Place<S>;
    // The stand and its shadow name no member, so nothing here keeps them. The five dresses lie at
    // z 1, above the stand at 0, and are listed by image number, matching the numbered pattern in
    // kGroups.
    static constexpr P kDressLayer[] = {
        {{}, "Phs2_Boy1_Dress_Stan.png", {512, 410}, 0, &S::groupLayer1_},
        {{}, "Phs2_Boy1_Dress_Stan_Shadow.png", {505, 350}, 0, &S::groupLayer1_},
        {&S::group1_, "Phs2_Dress1_1.png", {314, 508}, 1, &S::groupLayer1_},
        {&S::group1_, "Phs2_Dress2_1.png", {421, 508}, 1, &S::groupLayer1_},
        {&S::group1_, "Phs2_Dress3_1.png", {521, 508}, 1, &S::groupLayer1_},
        {&S::group1_, "Phs2_Dress4_1.png", {622, 508}, 1, &S::groupLayer1_},
        {&S::group1_, "Phs2_Dress5_1.png", {726, 508}, 1, &S::groupLayer1_},
    };
    // Kept apart from kSizeButtons because build() makes the title label between the two tables.
    static constexpr P kSizePanel[] = {
        {.member = &S::panelBackdrop_,
         .image = "PopUp_Bg.png",
         .at = {512, 384},
         .parent = &S::groupLayer2_,
         .cover = true},
        {{}, "Phs2_Boy1_Dress_Size_Popup.png", {512, 384}, 0, &S::groupLayer2_},
    };
    // Five buttons with one picture, 155 apart from x 200 to 820. Their number must not exceed
    // that of kSizes, which build() indexes by button position.
    static constexpr P kSizeButtons[] = {
        {&S::group2_, "Phs2_Boy1_Dress_Size_Popup_Button1.png", {200, 384}, 0, &S::groupLayer2_},
        {&S::group2_, "Phs2_Boy1_Dress_Size_Popup_Button1.png", {355, 384}, 0, &S::groupLayer2_},
        {&S::group2_, "Phs2_Boy1_Dress_Size_Popup_Button1.png", {510, 384}, 0, &S::groupLayer2_},
        {&S::group2_, "Phs2_Boy1_Dress_Size_Popup_Button1.png", {665, 384}, 0, &S::groupLayer2_},
        {&S::group2_, "Phs2_Boy1_Dress_Size_Popup_Button1.png", {820, 384}, 0, &S::groupLayer2_},
    };
    // Names panelBackdrop_ again, so building this table replaces the pointer to the size panel's
    // backdrop.
    static constexpr P kBagPanel[] = {
        {.member = &S::panelBackdrop_,
         .image = "PopUp_Bg.png",
         .at = {512, 384},
         .parent = &S::groupLayer3_,
         .cover = true},
        {{}, "Phs2_Boy1_Dress_Size_Popup2.png", {512, 384}, 0, &S::groupLayer3_},
        {&S::group3_, "Phs1_Bag1_1.png", {230, 400}, 0, &S::groupLayer3_},
        {&S::group3_, "Phs1_Bag2_1.png", {390, 400}, 0, &S::groupLayer3_},
        {&S::group3_, "Phs1_Bag3_1.png", {570, 400}, 0, &S::groupLayer3_},
        {&S::group3_, "Phs1_Bag4_1.png", {780, 400}, 0, &S::groupLayer3_},
    };
    // By position in group2_: "XS" goes on the button at x 200, "XL" on the one at x 820.
    static constexpr const char* kSizes[5] = {"XS", "S", "M", "L", "XL"};

    // Dresses overlap on the stand: each answers only in a column around
    // its hanger. Sizes praise on every touch and keep their opacity.
    static constexpr Phase2::ItemGroup kGroups[3] = {
        {.normal = "Phs2_Dress%d_1.png",
         .highlighted = "Phs2_Dress%d_2.png",
         .global = &Which_Dress_Selected,
         .raisesChoice = true,
         .columnFrom = {-80, -200},
         .columnSize = {150, 400},
         .hintOffset = {40, 0}},
        {.normal = "Phs2_Boy1_Dress_Size_Popup_Button1.png",
         .highlighted = "Phs2_Boy1_Dress_Size_Popup_Button2.png",
         .global = &Which_Dress_Size_Selected,
         .praise = Phase2::ItemGroup::Praise::Always,
         .marksChoice = false,
         .hintOffset = {40, -40}},
        {.normal = "Phs1_Bag%d_1.png",
         .highlighted = "Phs1_Bag%d_2.png",
         .global = &Which_Dress_Bag_Selected,
         .columnFrom = {-70, -90},
         .columnSize = {140, 180},
         .hintOffset = {20, -40}},
    };

    // One line per choice, in the order of kGroups: dress, size, bag. A change in the order of the
    // groups has to be made here as well.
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
        {Phase2::Step::Group1, phase2_parts::AfterClose::HintAtFirstItem},
        {Phase2::Step::Group2, phase2_parts::AfterClose::HintAtFirstItem},
        {Phase2::Step::Group3, phase2_parts::AfterClose::HintAtFirstItem},
    };
};

namespace {

// Ties the tables above to the shared group logic. They have static storage, so what the row
// refers to stays valid for as long as the program runs.
const Phase2::Workshop::Row kWillion = {
    .at = {130, -680},
    .scale = 1.0f,
    .first = Phase2::Step::Group1,
    .lines = WillionWorkshop::Layout::kLines,
    .closings = WillionWorkshop::Layout::kClosings,
    .groups = WillionWorkshop::Layout::kGroups,
};

// The dimmed backdrop under a panel: wider than the screen, see-through.
void dimBackdrop(eng::Sprite* backdrop) {
    // Only the horizontal scale is replaced; the vertical one stays as buildLayout left it.
    backdrop->setScaleX(1.5f * POSX);
    // 200 of 255 is about 78 percent, so the workshop still shows faintly behind the panel.
    backdrop->setOpacity(200);
}

}  // namespace

// Passes on the frame and the table row; this class makes its sprites later, in build().
WillionWorkshop::WillionWorkshop(Phase2& frame) : GroupWorkshop(frame, kWillion) {}

// Makes three layers, one per choice: the dresses at offset 0, the size and bag panels parked at
// kOffLeft. Each layer pointer has to be set before its table is built, because the entries name
// it as their parent.
void WillionWorkshop::build() {
    // Starts with the dresses, matching Step::Group1 as the row's first step.
    itemGroup_ = 1;
    frame_.topBoard()->setVisible(false);
    frame_.addBackground("Phs2_Boy1_BG.png");

    groupLayer1_ = frame_.addGroupLayer(0);
    buildLayout(*this, Layout::kDressLayer);

    groupLayer2_ = frame_.addGroupLayer(kOffLeft);
    buildLayout(*this, Layout::kSizePanel);
    // Has to come before kBagPanel is built; after that panelBackdrop_ means the bag panel's
    // backdrop and this one could no longer be reached through it.
    dimBackdrop(panelBackdrop_);
    sizeTitle_ = phase2_parts::label(groupLayer2_, "Choose a size:", 100, design(512, 550));
    sizeTitle_->setScale(POSX, POSY);
    wrapText(sizeTitle_, {400, 0});
    sizeTitle_->setTextColor({0, 0, 255, 255});
    buildLayout(*this, Layout::kSizeButtons);
    // Labels are stored in button order, so itemLabels_[j] belongs to group2_[j]; j = 2 gives "M"
    // on the middle button.
    for (size_t j = 0; j < group2_.size(); ++j) {
        eng::Label* l = phase2_parts::centredLabel(group2_[j], Layout::kSizes[j], 50, 2);
        l->setTextColor({0, 0, 255, 255});
        itemLabels_.push_back(l);
    }

    groupLayer3_ = frame_.addGroupLayer(kOffLeft);
    buildLayout(*this, Layout::kBagPanel);
    dimBackdrop(panelBackdrop_);
    // Works on the bags already in group3_, so it must follow buildLayout for the bag panel.
    phase2_parts::addShadows(group3_, "Phs1_Bag%d_Shadow.png");
}
