// David's workshop: a flavour from the shelves, a box, a card.
#include "story/Phase2_David.h"

#include "base/globals.h"
#include "story/phase2_parts.h"
#include "toolkit/layout.h"

using phase2_parts::kOffLeft;
using phase2_parts::NextOnLine;
using phase2_parts::said;

struct DavidWorkshop::Layout {
    using S = DavidWorkshop;
    using P = Place<S>;
    // Entries with an empty member are scenery and leave no pointer behind; only the five boards
    // are collected in group1_, in the order of this table. That order decides which flavour a
    // board carries, so moving a board line here also moves its label. Each chocolate stands just
    // before the board below it, the two shelves before them all.
    static constexpr P kChocolateLayer[] = {
        {{}, "Phs2_Boy2_Wood_Shelf.png", {512, 480}, 0, &S::groupLayer1_},
        {{}, "Phs2_Boy2_Wood_Shelf.png", {512, 240}, 0, &S::groupLayer1_},
        {{}, "Phs2_Boy2_Chocolate1.png", {180, 525}, 0, &S::groupLayer1_},
        {&S::group1_, "Phs2_Boy2_Chocolate_Board1.png", {180, 445}, 0, &S::groupLayer1_},
        {{}, "Phs2_Boy2_Chocolate2.png", {540, 535}, 0, &S::groupLayer1_},
        {&S::group1_, "Phs2_Boy2_Chocolate_Board1.png", {540, 445}, 0, &S::groupLayer1_},
        {{}, "Phs2_Boy2_Chocolate3.png", {870, 545}, 0, &S::groupLayer1_},
        {&S::group1_, "Phs2_Boy2_Chocolate_Board1.png", {870, 445}, 0, &S::groupLayer1_},
        {{}, "Phs2_Boy2_Chocolate4.png", {288, 290}, 0, &S::groupLayer1_},
        {&S::group1_, "Phs2_Boy2_Chocolate_Board1.png", {288, 205}, 0, &S::groupLayer1_},
        {{}, "Phs2_Boy2_Chocolate5.png", {710, 295}, 0, &S::groupLayer1_},
        {&S::group1_, "Phs2_Boy2_Chocolate_Board1.png", {710, 205}, 0, &S::groupLayer1_},
    };
    // The picture number has to follow the position in group2_: build() puts numbered shadows
    // under the boxes and kGroups names their pictures with %d, so Box2 belongs in second place.
    static constexpr P kBoxLayer[] = {
        {{}, "Phs2_Boy2_Wood_Shelf.png", {512, 300}, 0, &S::groupLayer2_},
        {&S::group2_, "Phs2_Boy2_Box1_1.png", {200, 384}, 0, &S::groupLayer2_},
        {&S::group2_, "Phs2_Boy2_Box2_1.png", {500, 384}, 0, &S::groupLayer2_},
        {&S::group2_, "Phs2_Boy2_Box3_1.png", {800, 384}, 0, &S::groupLayer2_},
    };
    static constexpr P kCardLayer[] = {
        {{}, "Phs2_Boy2_Wood_Shelf.png", {512, 280}, 0, &S::groupLayer3_},
        {&S::group3_, "Phs2_Boy2_Card1_1.png", {170, 432}, 0, &S::groupLayer3_},
        {&S::group3_, "Phs2_Boy2_Card2_1.png", {500, 432}, 0, &S::groupLayer3_},
        {&S::group3_, "Phs2_Boy2_Card3_1.png", {830, 432}, 0, &S::groupLayer3_},
    };
    // Paired by index with the boards in group1_: the board at (180, 445) reads "Milk Chocolate",
    // the one at (710, 205) "Almond". A sixth board would need a sixth name, as the loop in
    // build() runs over the boards and would read past the end of this array.
    static constexpr const char* kFlavours[5] = {"Milk Chocolate", "White Chocolate", "Strawberries", "Rum",
                                                 "Almond"};

    // Only the boards answer, not the chocolates; boxes and cards take the
    // next touch at once.
    static constexpr Phase2::ItemGroup kGroups[3] = {
        {.normal = "Phs2_Boy2_Chocolate_Board1.png",
         .highlighted = "Phs2_Boy2_Chocolate_Board2.png",
         .global = &Which_Chocolate_Selected},
        {.normal = "Phs2_Boy2_Box%d_1.png",
         .highlighted = "Phs2_Boy2_Box%d_2.png",
         .global = &Which_Chocolate_Box_Selected,
         .locksInput = false},
        {.normal = "Phs2_Boy2_Card%d_1.png",
         .highlighted = "Phs2_Boy2_Card%d_2.png",
         .global = &Which_Card_Selected,
         .locksInput = false},
    };

    static constexpr phase2_parts::WorkshopLine kLines[] = {
        {said("Each and every girl loves chocolate. so I'm gonna gift her a box full of chocolate.",
              "Each and every girl loves chocolate.mp3", 5.21f),
         true, NextOnLine::Unchanged},
        {said("Please help me to choose the right one!", "Please help me to choose the right one.mp3", 2.35f),
         true, NextOnLine::AfterVoice},
        {said("I need to choose a valentine card too. Which one should I go for?",
              "i need to choose valentine card.mp3", 4.46f),
         true, NextOnLine::AfterVoice},
    };
    static constexpr phase2_parts::PopupClosing kClosings[] = {
        {Phase2::Step::Group1, phase2_parts::AfterClose::HintAtFirstItem},
        {Phase2::Step::Group2, phase2_parts::AfterClose::HintAtFirstItem},
        {Phase2::Step::Group3, phase2_parts::AfterClose::HintAtFirstItem},
    };
};

namespace {

// Stands outside the class and still points into its tables, which is why Layout is a public
// member in the header. The negative y puts his root below the window's bottom edge.
const Phase2::Workshop::Row kDavid = {
    .at = {70, -547},
    .scale = 0.7f,
    .first = Phase2::Step::Group1,
    .lines = DavidWorkshop::Layout::kLines,
    .closings = DavidWorkshop::Layout::kClosings,
    .groups = DavidWorkshop::Layout::kGroups,
};

}  // namespace

DavidWorkshop::DavidWorkshop(Phase2& frame) : GroupWorkshop(frame, kDavid) {}

void DavidWorkshop::build() {
    itemGroup_ = 1;  // the top board stays, reading "Chocolate"
    frame_.addBackground("Phs2_Boy2_BG.png");

    // The layer pointer has to be set before buildLayout runs, because the entries of the table
    // name it as their parent. The same order holds for the box and card layers below.
    groupLayer1_ = frame_.addGroupLayer(0);
    buildLayout(*this, Layout::kChocolateLayer);
    for (size_t i = 0; i < group1_.size(); ++i)
        itemLabels_.push_back(phase2_parts::centredLabel(group1_[i], Layout::kFlavours[i], 30, 2));

    // Boxes and cards are built now but start at kOffLeft, while the chocolates start at 0 as the
    // first step.
    groupLayer2_ = frame_.addGroupLayer(kOffLeft);
    buildLayout(*this, Layout::kBoxLayer);
    // Works on the collected sprites, so it has to follow buildLayout; before that group2_ is
    // still empty.
    phase2_parts::addShadows(group2_, "Phs2_Boy2_Box%d_Shadow.png");

    groupLayer3_ = frame_.addGroupLayer(kOffLeft);
    buildLayout(*this, Layout::kCardLayer);
    phase2_parts::addShadows(group3_, "Phs2_Boy2_Card%d_Shadow.png");
}
