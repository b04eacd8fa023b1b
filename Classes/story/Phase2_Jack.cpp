/*
 * Runs a gift workshop in steps: browse portraits, draw the chosen one, browse frames, pick a
 * wrapping paper. The frame object holds the current step, and next() and stepChange() both branch
 * on it: the first moves on to the following step, the second slides the sprites in or out for the
 * step just entered. Touches go to the two arrows first and then to the JackDrawing part, which
 * owns the pencil and the wiping. The arrows write their choice straight into global variables,
 * and arrowsOut_ keeps them deaf while the drawing is under way.
 */
#include "story/Phase2_Jack.h"

#include <algorithm>
#include <memory>

#include "base/globals.h"
#include "engine/actions.h"
#include "engine/audio.h"
#include "story/Phase2_Jack_Drawing.h"
#include "story/phase2_parts.h"
#include "toolkit/ParticleSetup.h"
#include "toolkit/beats.h"
#include "toolkit/layout.h"

using phase2_parts::NextOnLine;
using phase2_parts::said;
using Step = Phase2::Step;

namespace {

constexpr int kPortraits = 5, kFrames = 3;
// In design units. The sheet's centre goes from 512 to 1512, clear of the 1024 wide design. The
// arrows travel further because the left one starts at 120: a slide of 1000 would leave its centre
// at 1120, close to the edge, while 1500 takes it to 1620.
constexpr float kSlide = 1000, kArrowsAway = 1500;

// Each round ends where it began, so the bobbing adds no drift. Both moves are relative, which
// lets it run alongside the slides in stepChange().
eng::Ptr<eng::TimedAction> bob(float dx) {
    return beat::forever(
        beat::seq({eng::MoveBy::create(0.5f, {dx, 0}), eng::MoveBy::create(0.5f, {-dx, 0})}));
}

}  // namespace

struct JackWorkshop::Layout {
    using S = JackWorkshop;
    using P = Place<S>;
    // The pictures shown first must match the 1 that build() writes into the portrait and frame
    // globals. The photo frame lies hidden until the Frames step.
    static constexpr P kSheet[] = {
        {&S::portrait_, "Phs2_Boy3_Drawing_Paper1.png", {512, 384}, 0, &S::groupLayer1_},
        {.member = &S::photoFrame_,
         .image = "Phs2_Boy3_Frame1.png",
         .at = {512, 384},
         .parent = &S::groupLayer1_,
         .first = First::Hidden},
        {.member = &S::nextArrow_,
         .image = "Setting_Sub_Next.png",
         .at = {900, 386},
         .z = 1,
         .parent = &S::groupLayer1_,
         .edge = Edge::Right},
        {.member = &S::prevArrow_,
         .image = "Setting_Sub_Prev.png",
         .at = {120, 384},
         .z = 1,
         .parent = &S::groupLayer1_,
         .edge = Edge::Left},
    };
    // These are the final places. stepChange() shifts the hidden papers left by one slide before
    // it shows them, so they arrive exactly here.
    static constexpr P kPapers[] = {
        {.member = &S::group1_,
         .image = "Phs2_Boy3_Paper1_1.png",
         .at = {170, 384},
         .parent = &S::groupLayer1_,
         .first = First::Hidden},
        {.member = &S::group1_,
         .image = "Phs2_Boy3_Paper2_1.png",
         .at = {500, 384},
         .parent = &S::groupLayer1_,
         .first = First::Hidden},
        {.member = &S::group1_,
         .image = "Phs2_Boy3_Paper3_1.png",
         .at = {820, 384},
         .parent = &S::groupLayer1_,
         .first = First::Hidden},
    };
    // The wrapping papers (itemsOffered says from when).
    static constexpr Phase2::ItemGroup kPaperGroup[] = {{.normal = "Phs2_Boy3_Paper%d_1.png",
                                                         .highlighted = "Phs2_Boy3_Paper%d_2.png",
                                                         .global = &Which_Photo_Frame_Wrapper_Selected}};

    // The order is fixed by the code: stepChange() speaks entry 2 on reaching the frames and entry
    // 3 on reaching the papers, counted from 0.
    static constexpr phase2_parts::WorkshopLine kLines[] = {
        {said("I don't want to buy her anything. I will draw her portrait. She will definitely like it.",
              "i don't want to buy her anything..i will draw.mp3", 4.87f),
         true, NextOnLine::Unchanged},
        {said("How should I draw her? Please choose a portrait!",
              "How should i draw her_ Please choose a portrait.mp3", 3.1f),
         true, NextOnLine::BeforeBubble},
        {said("Help me choose a nice frame!", "help me choose a nice frame.mp3", 1.67f), false,
         NextOnLine::Unchanged},
        {said("Let me wrap my gift! Please help me choose a wrapping paper!",
              "let me wrap my gift..please help me choose a .mp3", 3.54f),
         false, NextOnLine::Unchanged},
    };
    // Closing the intro's bubble brings his second line.
    static constexpr phase2_parts::PopupClosing kClosings[] = {
        {Step::Intro, phase2_parts::AfterClose::SecondLine},
        {Step::Wrapping, phase2_parts::AfterClose::HintAtFirstItem},
    };
};

namespace {

const Phase2::Workshop::Row kJack = {
    .at = {130, -370},
    .scale = 0.7f,
    .first = Step::Intro,
    .lines = JackWorkshop::Layout::kLines,
    .closings = JackWorkshop::Layout::kClosings,
    .groups = JackWorkshop::Layout::kPaperGroup,
};

}  // namespace

JackWorkshop::JackWorkshop(Phase2& frame)
    : Workshop(frame, kJack), drawing_(std::make_unique<JackDrawing>(frame)) {}

// Defined here and not in the header, because the unique_ptr can only delete a JackDrawing where
// that class is complete.
JackWorkshop::~JackWorkshop() = default;

void JackWorkshop::build() {
    // The globals outlive this screen, so they are set back to the pictures Layout shows;
    // otherwise the first arrow press would step on from an earlier choice.
    Which_Photo_Selected = 1;
    Which_Photo_Frame_Selected = 1;
    frame_.topBoard()->setVisible(false);
    itemGroup_ = 1;
    frame_.addBackground("Phs2_Boy3_BG2.png");

    groupLayer1_ = frame_.addGroupLayer(0);  // Jack's layer
    // The order of the calls matters. addPaper hands the layer to the drawing and puts the blank
    // sheets in before the portrait, and addTools needs both that layer and the finished
    // portrait_.
    drawing_->addPaper(groupLayer1_);
    buildLayout(*this, Layout::kSheet);
    nextArrow_->runAction(bob(10));
    prevArrow_->runAction(bob(-10));
    drawing_->addTools(portrait_);
    buildLayout(*this, Layout::kPapers);
}

// ---------------------------------------------------------------- touches

bool JackWorkshop::touchBegan() {
    // The || stops at the first arrow hit, so one touch moves the choice by one step at most.
    if (pressArrow(nextArrow_, +1) || pressArrow(prevArrow_, -1)) return true;
    return drawing_->touchBegan();  // else the wrapping papers, else the tap sparkle
}

void JackWorkshop::touchMoved() { drawing_->touchMoved(); }

void JackWorkshop::touchEnded() { drawing_->touchEnded(); }

// A browsing arrow steps through the frames from the frame step on, else
// the portraits, wrapping round; the third press of a step brings Next.
bool JackWorkshop::pressArrow(eng::Sprite* arrow, int direction) {
    if (!arrowsOut_ || !frame_.touchHits(arrow)) return false;
    TapButtonSound();
    const float mean = layoutMeanScale();
    // ScaleTo takes a final scale and not a factor, so the layout's mean scale has to be part of
    // both targets.
    arrow->runAction(beat::seq({eng::ScaleTo::create(0.1f, 1.1f * mean), eng::ScaleTo::create(0.1f, mean)}));
    if (++arrowPressCount_ > 2) frame_.showNextButton();

    // Wrapping counts as frame browsing too, since arrowsOut_ stays true while the arrows slide
    // away.
    const bool browsingFrames = frame_.step() == Step::Frames || frame_.step() == Step::Wrapping;
    if (browsingFrames) {
        // A reference to the global, so the new choice is stored at once. With three frames, right
        // from 3 gives 1 and left from 1 gives 3.
        int& n = Which_Photo_Frame_Selected;
        n = direction > 0 ? (n > kFrames - 1 ? 1 : n + 1) : (n <= 1 ? kFrames : n - 1);
        photoFrame_->setTexture(numbered("Phs2_Boy3_Frame%d.png", n));
        sparkle(frame_.particles(), photoFrame_->position());
    } else {
        int& n = Which_Photo_Selected;
        n = direction > 0 ? (n == kPortraits ? 1 : n + 1) : (n == 1 ? kPortraits : n - 1);
        portrait_->setTexture(numbered("Phs2_Boy3_Drawing_Paper%d.png", n));
    }
    return true;
}

// ---------------------------------------------------------------- steps

// Next after the portrait step: the arrows go and the drawing starts.
void JackWorkshop::startDrawing() {
    // The flag is what stops the arrows from answering; hiding them only changes the picture. It
    // turns true again in the Frames step.
    arrowsOut_ = false;
    nextArrow_->setVisible(false);
    prevArrow_->setVisible(false);
    drawing_->start();
    frame_.setStep(Step::Drawing);
    frame_.AllItem_Effects();
}

// Next with no bubble open: the drawing after the portraits, the frames
// after the drawing, the papers after the frames, then the end.
void JackWorkshop::next() {
    switch (frame_.step()) {
        case Step::Portraits: startDrawing(); return;
        case Step::Drawing:
            frame_.appreciation_Vocal();
            frame_.setStep(Step::Frames);
            frame_.AllItem_Effects();
            return;
        case Step::Frames:
            frame_.appreciation_Vocal();
            frame_.setStep(Step::Wrapping);
            frame_.AllItem_Effects();
            return;
        // Reached from Wrapping, the last step.
        default: frame_.endWorkshop(); return;
    }
}

// Expects the new step to be set already, as it reads frame_.step(). Steps without a case only get
// the reset press count and nextForNewStep().
void JackWorkshop::stepChange() {
    arrowPressCount_ = 0;
    frame_.nextForNewStep();
    eng::Sprite* const sheet[] = {drawing_->coverPaper(), portrait_, photoFrame_};
    eng::Sprite* const arrows[] = {nextArrow_, prevArrow_};
    const eng::Vec2 slideIn(kSlide * POSX, 0);
    auto showNext = [this](float) { frame_.showNextButton(); };
    switch (frame_.step()) {
        case Step::Frames:
            frame_.speakLine(2);
            drawing_->putAway();
            for (eng::Sprite* s : sheet) {
                // Jumps one slide to the left and comes back by the same amount: a sheet at 512
                // starts at -488 and ends at 512 again.
                s->setPosition(s->position() - slideIn);
                s->runAction(eng::MoveBy::create(0.5f, slideIn));
            }
            // Lifts the portrait above the drawing surface, which has z 1, and above the photo
            // frame, which stays at 0.
            portrait_->setLocalZOrder(2);
            portrait_->setVisible(true);
            photoFrame_->setVisible(true);
            for (eng::Sprite* a : arrows) {
                // Arrow and flag come on in the same callback, so a touch cannot browse before the
                // arrows are seen. The callback runs after this loop has ended, hence the copy of
                // the pointer a.
                a->runAction(beat::seq({beat::delay(0.3f), beat::call([this, a] {
                                            a->setVisible(true);
                                            arrowsOut_ = true;
                                        }),
                                        beat::delay(0.3f)}));
            }
            frame_.scheduleOnce(showNext, 0.5f, "showNextButton");
            break;
        case Step::Wrapping: {
            frame_.speakLine(3);
            // Off the right edge: on a screen wider than 16:9 that edge lies
            // further out.
            const eng::Vec2 further(std::max(0.0f, edgeShiftBeyondWide(Edge::Right)), 0);
            for (eng::Sprite* s : sheet) s->runAction(eng::MoveBy::create(0.5f, slideIn + further));
            for (eng::Sprite* a : arrows)
                a->runAction(eng::MoveBy::create(0.5f, eng::Vec2(kArrowsAway * POSX, 0) + further));
            for (eng::Sprite* p : group1_) {
                p->setPosition(p->position() - slideIn);
                p->setVisible(true);
                frame_.move(p, eng::MoveBy::create(0.5f, slideIn));
            }
            frame_.scheduleOnce(showNext, 0.5f, "showNextButton");
            break;
        }
        default: break;
    }
}
