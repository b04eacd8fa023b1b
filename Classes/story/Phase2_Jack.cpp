// Jack's workshop: he browses portraits, the child draws the chosen one by
// wiping a blank cover sheet away with the pencil, then he browses frames
// and picks a wrapping paper.
//
// The drawing: the cover paper is copied once into a render texture that
// lies over the portrait. Every move of the finger stamps the eraser into
// it, once per window unit the pencil's tip travelled since the last stamp,
// writing alpha only (source factor zero, destination one minus source
// colour), so the cover turns transparent where the eraser is opaque and
// the portrait shows through. Progress is counted by 30 invisible markers
// laid over the sheet, at most one reached per move.
#include <cstdio>

#include "engine/actions.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/renderer.h"
#include "base/globals.h"
#include "story/phase2_parts.h"
#include "toolkit/HintAnimation.h"
#include "toolkit/ParticleSetup.h"
#include "toolkit/beats.h"
#include "toolkit/layout.h"

using phase2_parts::NextOnLine;
using phase2_parts::said;

namespace {

constexpr int kMarkers = 30, kMarkersPerRow = 6;
constexpr float kMarkerX = 285, kMarkerY = 610, kMarkerDx = 95, kMarkerDy = 110;
constexpr int kHalfway = 15, kComplete = 28;
constexpr int kPortraits = 5, kFrames = 3;
constexpr eng::Vec2 kPencilRest = {900, 384};
constexpr float kFingerToPencil = 100, kPencilToTip = 230;
constexpr float kSoundEvery = 2.0f, kPraiseHold = 10.0f;
constexpr float kSlide = 1000, kArrowsAway = 1500;
constexpr eng::Vec2 kParked = {100000, 100000};
constexpr int kOpaque = 255, kTaken = 250;

eng::Ptr<eng::TimedAction> bob(float dx) {
    return beat::forever(
        beat::seq({eng::MoveBy::create(0.5f, {dx, 0}), eng::MoveBy::create(0.5f, {-dx, 0})}));
}

bool overlap(const eng::Node* a, const eng::Node* b) {
    return a && b && a->boundingBox().intersects(b->boundingBox());
}

}  // namespace

struct Phase2::JackLayout {
    using P = Place<Phase2>;
    static constexpr P kSheet[] = {
        {&Phase2::paperArea_, "Phs2_Boy3_Drawing_Blank_Paper.png", {512, 384}, 0, &Phase2::groupLayer1_},
        {&Phase2::cover_, "Phs2_Boy3_Drawing_Blank_Paper.png", {512, 384}, 0, &Phase2::groupLayer1_},
        {&Phase2::portrait_, "Phs2_Boy3_Drawing_Paper1.png", {512, 384}, 0, &Phase2::groupLayer1_},
        {.member = &Phase2::frame_,
         .image = "Phs2_Boy3_Frame1.png",
         .at = {512, 384},
         .parent = &Phase2::groupLayer1_,
         .first = First::Hidden},
        {.member = &Phase2::nextArrow_,
         .image = "Setting_Sub_Next.png",
         .at = {900, 386},
         .z = 1,
         .parent = &Phase2::groupLayer1_,
         .edge = Edge::Right},
        {.member = &Phase2::prevArrow_,
         .image = "Setting_Sub_Prev.png",
         .at = {120, 384},
         .z = 1,
         .parent = &Phase2::groupLayer1_,
         .edge = Edge::Left},
    };
    static constexpr P kPencil[] = {
        {.member = &Phase2::pencilShadow_,
         .image = "Phs2_Boy3_Pencil1_Shadow.png",
         .at = kPencilRest,
         .z = 5,
         .parent = &Phase2::groupLayer1_,
         .first = First::Hidden},
        {.member = &Phase2::pencil_,
         .image = "Phs2_Boy3_Pencil1_1.png",
         .at = kPencilRest,
         .z = 5,
         .parent = &Phase2::groupLayer1_,
         .first = First::Hidden},
    };
    static constexpr P kPapers[] = {
        {.member = &Phase2::group1_,
         .image = "Phs2_Boy3_Paper1_1.png",
         .at = {170, 384},
         .parent = &Phase2::groupLayer1_,
         .first = First::Hidden},
        {.member = &Phase2::group1_,
         .image = "Phs2_Boy3_Paper2_1.png",
         .at = {500, 384},
         .parent = &Phase2::groupLayer1_,
         .first = First::Hidden},
        {.member = &Phase2::group1_,
         .image = "Phs2_Boy3_Paper3_1.png",
         .at = {820, 384},
         .parent = &Phase2::groupLayer1_,
         .first = First::Hidden},
    };
    // The wrapping papers; only visible ones answer (from the last step on).
    static constexpr ItemGroup kPaperGroup[] = {{.items = &Phase2::group1_,
                                                 .normal = "Phs2_Boy3_Paper%d_1.png",
                                                 .highlighted = "Phs2_Boy3_Paper%d_2.png",
                                                 .global = &Which_Photo_Frame_Wrapper_Selected}};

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

const Phase2::Workshop Phase2::kJack = {
    .at = {130, -370},
    .scale = 0.7f,
    .first = Step::Intro,
    .lines = JackLayout::kLines,
    .closings = JackLayout::kClosings,
    .groups = JackLayout::kPaperGroup,
    .build = &Phase2::createChar3,
    .touchBegan = &Phase2::jackTouchBegan,
    .next = &Phase2::jackNext,
    .stepChange = &Phase2::jackStepChange,
};

void Phase2::createChar3() {
    Which_Photo_Selected = 1;
    Which_Photo_Frame_Selected = 1;
    if (topBoard_) topBoard_->setVisible(false);
    itemGroup_ = 1;
    addBackground("Phs2_Boy3_BG2.png");

    groupLayer1_ = addGroupLayer(0);  // Jack's layer
    buildLayout(*this, JackLayout::kSheet);
    if (nextArrow_) nextArrow_->runAction(bob(10));
    if (prevArrow_) prevArrow_->runAction(bob(-10));

    // The eraser is only ever drawn into the surface; on screen it sits
    // under the background.
    eraser_ = createSprite(this, "Phs2_BurnSprite.png", kParked, -1);
    if (eraser_) {
        eraser_->setScale(3 * POSX, 3 * POSY);
        eraser_->setBlendFunc({eng::kZero, eng::kOneMinusSrcColor});
    }
    if (auto surface = eng::RenderTexture::create(int(1024 * POSX), int(768 * POSY))) {
        surface->setPosition(design(512, 384));
        groupLayer1_->addChild(surface, 1);
        surface_ = surface.get();
    }
    buildLayout(*this, JackLayout::kPencil);
    if (pencil_) pencil_->setOpacity(kTaken);

    const float mean = layoutMeanScale();
    for (int m = 0; m < kMarkers; ++m) {
        const float x = kMarkerX + kMarkerDx * float(m % kMarkersPerRow);
        const float y = kMarkerY - kMarkerDy * float(m / kMarkersPerRow);
        eng::Sprite* s = createSprite(groupLayer1_, "Phs2_BurnSprite.png", design(x, y), 10);
        if (!s) continue;
        s->setColor({0, 0, 0});
        s->setScale(2 * mean);
        s->setVisible(false);
        markers_.push_back(s);
        markerTaken_.push_back(false);
    }
    buildLayout(*this, JackLayout::kPapers);
}

// ---------------------------------------------------------------- touches

bool Phase2::jackTouchBegan() {
    if (pressArrow(nextArrow_, +1) || pressArrow(prevArrow_, -1)) return true;
    if (pencilOut_ && touchHits(pencil_)) {
        if (hint_ && portrait_) hint_->BlinkHint(portrait_->position(), -1);
        TapButtonSound();
        isDrawing_ = true;
        pencil_->stopAllActions();
        pencil_->setTexture("Phs2_Boy3_Pencil1_1.png");
        return true;
    }
    return false;  // the wrapping papers, else the tap sparkle
}

// A browsing arrow steps through the frames in the frame step, else the
// portraits, wrapping round; the third press of a step brings Next.
bool Phase2::pressArrow(eng::Sprite* arrow, int direction) {
    if (!arrow || !arrow->isVisible() || !touchHits(arrow)) return false;
    TapButtonSound();
    const float mean = layoutMeanScale();
    arrow->runAction(beat::seq({eng::ScaleTo::create(0.1f, 1.1f * mean), eng::ScaleTo::create(0.1f, mean)}));
    if (++arrowPressCount_ > 2) showNextButton();

    if (frame_ && frame_->isVisible()) {
        int& n = Which_Photo_Frame_Selected;
        n = direction > 0 ? (n > kFrames - 1 ? 1 : n + 1) : (n <= 1 ? kFrames : n - 1);
        frame_->setTexture(numbered("Phs2_Boy3_Frame%d.png", n));
        sparkle(particles_, frame_->position());
    } else {
        int& n = Which_Photo_Selected;
        n = direction > 0 ? (n == kPortraits ? 1 : n + 1) : (n == 1 ? kPortraits : n - 1);
        if (portrait_) portrait_->setTexture(numbered("Phs2_Boy3_Drawing_Paper%d.png", n));
    }
    return true;
}

void Phase2::onTouchMoved(eng::Touch* /*touch*/) {
    if (!isDrawing_ || !pencil_) return;
    if (homeMenu_) homeMenu_->setVisible(false);
    if (pencilShadow_) pencilShadow_->setVisible(false);
    pencil_->setRotation(180);
    pencil_->setPosition(touchPoint.x, touchPoint.y + kFingerToPencil * POSY);
    tip_ = {pencil_->position().x, pencil_->position().y - kPencilToTip * POSY};
    if (hint_ && overlap(pencil_, hint_->hand())) hint_->HideHint();

    const float travel = lastTip_.distance(tip_);
    if (travel > 1) {
        stampEraser(int(travel));
        lastTip_ = tip_;
    }
    drawingSound();
    countProgress();

    if (floorCounter_ == kHalfway) {
        if (background_ && !praiseHold_.running()) {
            appreciation_Vocal();
            praiseHold_.start(background_, beat::delay(kPraiseHold));
        }
    } else if (background_) {
        background_->stopAllActions();
    }
    if (floorCounter_ >= kComplete) completeDrawing();
}

// All stamps of one move land on the current tip, each turned at random,
// inside one begin/end pair. Colour writes stay restricted to alpha around
// all of them (the eraser draws with its own blend function), so the
// renderer sends them as one batch.
void Phase2::stampEraser(int times) {
    if (!eraser_) return;
    eng::Renderer* renderer = surface_ ? eng::Renderer::current() : nullptr;
    if (renderer) {
        surface_->begin();
        renderer->setColorMask({false, false, false, true});
    }
    for (int i = 0; i < times; ++i) {
        eraser_->setPosition(tip_);
        eraser_->setRotation(float(eng::randomU32() % 360));
        if (renderer) surface_->visitInto(eraser_);
    }
    if (renderer) {
        renderer->setColorMask({});
        surface_->end();
    }
}

// The sketching sound over the paper, restarted at most every 2.0 s (the
// particle layer's delay is the cooldown); off the paper it stops.
void Phase2::drawingSound() {
    eng::Audio& audio = eng::Audio::get();
    const bool overPaper = overlap(pencil_, paperArea_);
    if (overPaper && particles_ && !sketchSoundHold_.running()) {
        audio.stopEffect(int(drawingSoundId_));
        drawingSoundId_ = unsigned(audio.playEffect("Drawing Sketch.mp3"));
        sketchSoundHold_.start(particles_, beat::delay(kSoundEvery));
    } else if (!overPaper) {
        audio.stopEffect(int(drawingSoundId_));
        if (particles_) particles_->stopAllActions();
    }
}

void Phase2::countProgress() {
    for (size_t i = 0; i < markers_.size(); ++i) {
        eng::Sprite* m = markers_[i];
        if (markerTaken_[i] || !overlap(m, eraser_)) continue;
        ++floorCounter_;
        markerTaken_[i] = true;
        m->setScale(0);
        m->setOpacity(kTaken);
        eng::log("Dummy_For_Floor_Counter===%d", floorCounter_);
        break;
    }
}

void Phase2::completeDrawing() {
    if (homeMenu_) homeMenu_->setVisible(true);
    eng::Audio::get().stopEffect(int(drawingSoundId_));
    if (particles_) particles_->ResetParticle(true, design(512, 384), 0);
    if (surface_) surface_->clear({0, 0, 0, 0});
    if (eraser_) eraser_->setPosition(kParked);
    pencilOut_ = false;
    pencil_->setOpacity(kTaken);
    pencil_->stopAllActions();
    parkPencil();
    if (hint_) hint_->HideHint();
    showNextButton();
    isDrawing_ = false;
}

// Back to its rest beside the sheet, upright, its shadow under it.
void Phase2::parkPencil() {
    pencil_->setRotation(0);
    pencil_->runAction(beat::seq({eng::MoveTo::create(0.2f, design(kPencilRest)), beat::call([this] {
                                      if (pencilShadow_) pencilShadow_->setVisible(true);
                                  })}));
}

void Phase2::wigglePencil() {
    eng::FrameAnimation wiggle;
    wiggle.frames = {"Phs2_Boy3_Pencil1_2.png", "Phs2_Boy3_Pencil1_1.png"};
    wiggle.delay = 0.2f;
    pencil_->runAction(beat::forever(eng::Animate::create(wiggle)));
}

void Phase2::onTouchEnded(eng::Touch* /*touch*/) {
    if (!isDrawing_ || !pencil_) return;
    if (homeMenu_) homeMenu_->setVisible(true);
    eng::Audio::get().stopEffect(int(drawingSoundId_));
    if (hint_) hint_->HideHint();
    parkPencil();
    wigglePencil();
    isDrawing_ = false;
}

// ---------------------------------------------------------------- steps

// Next after the portrait step: the pencil comes out and the cover sheet is
// copied into the surface, over the chosen portrait.
void Phase2::startDrawing() {
    if (nextArrow_) nextArrow_->setVisible(false);
    if (prevArrow_) prevArrow_->setVisible(false);
    if (pencil_) {
        pencilOut_ = true;
        pencil_->setOpacity(kOpaque);
        pencil_->setVisible(true);
        wigglePencil();
    }
    if (pencilShadow_) pencilShadow_->setVisible(true);
    eng::Audio::get().playEffect("tap on pencil to draw the sketch.mp3");
    steps_.setStep(Step::Drawing);
    if (surface_ && cover_) {
        surface_->begin();
        surface_->visitInto(cover_);
        surface_->end();
    }
    AllItem_Effects();
}

// Next with no bubble open: the drawing after the portraits, the frames
// after the drawing, the papers after the frames, then the end.
void Phase2::jackNext() {
    switch (steps_.step()) {
        case Step::Portraits: startDrawing(); return;
        case Step::Drawing:
            appreciation_Vocal();
            steps_.setStep(Step::Frames);
            AllItem_Effects();
            return;
        case Step::Frames:
            appreciation_Vocal();
            steps_.setStep(Step::Wrapping);
            AllItem_Effects();
            return;
        default: endWorkshop(); return;
    }
}

void Phase2::jackStepChange() {
    arrowPressCount_ = 0;
    isNextShown_ = false;
    eng::Sprite* const sheet[] = {cover_, portrait_, frame_};
    eng::Sprite* const arrows[] = {nextArrow_, prevArrow_};
    const eng::Vec2 slideIn(kSlide * POSX, 0);
    switch (steps_.step()) {
        case Step::Frames:
            speakLine(2);
            for (eng::Sprite* s : {pencil_, pencilShadow_, paperArea_})
                if (s) s->setVisible(false);
            for (eng::Sprite* s : sheet) {
                if (!s) continue;
                s->setPosition(s->position() - slideIn);
                s->runAction(eng::MoveBy::create(0.5f, slideIn));
            }
            if (portrait_) {
                portrait_->setLocalZOrder(2);
                portrait_->setVisible(true);
            }
            if (frame_) frame_->setVisible(true);
            for (eng::Sprite* a : arrows)
                if (a) a->runAction(beat::seq({beat::delay(0.3f), eng::Show::create(), beat::delay(0.3f)}));
            scheduleOnce([this](float) { showNextButton(); }, 0.5f, "showNextButton");
            break;
        case Step::Wrapping:
            speakLine(3);
            for (eng::Sprite* s : sheet)
                if (s) s->runAction(eng::MoveBy::create(0.5f, slideIn));
            for (eng::Sprite* a : arrows)
                if (a) a->runAction(eng::MoveBy::create(0.5f, {kArrowsAway * POSX, 0}));
            for (eng::Sprite* p : group1_) {
                p->setPosition(p->position() - slideIn);
                p->setVisible(true);
                runMotion(p, eng::MoveBy::create(0.5f, slideIn));
            }
            scheduleOnce([this](float) { showNextButton(); }, 0.5f, "showNextButton");
            break;
        default: break;
    }
}
