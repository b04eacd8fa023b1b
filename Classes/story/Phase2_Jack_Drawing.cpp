/*
 * Lets a finger rub a blank sheet away to reveal the portrait beneath. The sheet is painted into a
 * render surface above the portrait, and every move of the pencil stamps an eraser into that
 * surface, which lowers its alpha. Progress is not read from the pixels: a grid of invisible
 * markers is ticked off as the eraser meets them, and enough ticks end the drawing. The calls must
 * come in the order addPaper, addTools, start; after that the touch methods do the work, with
 * isDrawing_ true from the press on the pencil until lifting or completion.
 */
#include "story/Phase2_Jack_Drawing.h"

#include <cstdio>

#include "engine/actions.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/renderer.h"
#include "toolkit/HintAnimation.h"
#include "toolkit/ParticleSetup.h"
#include "toolkit/beats.h"
#include "toolkit/layout.h"

namespace {

constexpr int kMarkers = 30, kMarkersPerRow = 6;
// The grid has five rows of six and spans x 285 to 760 and y 610 down to 170.
constexpr float kMarkerX = 285, kMarkerY = 610, kMarkerDx = 95, kMarkerDy = 110;
// Counts of ticked markers. 28 of 30 are enough, so two missed spots do not hold the child up.
constexpr int kHalfway = 15, kComplete = 28;
constexpr eng::Vec2 kPencilRest = {900, 384};
constexpr float kFingerToPencil = 100, kPencilToTip = 230;
constexpr float kSoundEvery = 2.0f, kPraiseHold = 10.0f;
constexpr eng::Vec2 kParked = {100000, 100000};
constexpr int kOpaque = 255, kTaken = 250;

// Compares bounding boxes, so empty corners of a picture count as well. A null node overlaps
// nothing.
bool overlap(const eng::Node* a, const eng::Node* b) {
    return a && b && a->boundingBox().intersects(b->boundingBox());
}

}  // namespace

struct JackDrawing::Layout {
    using S = JackDrawing;
    using P = Place<S>;
    // The same sheet twice for two jobs: paperArea_ tells whether the pencil is over the paper,
    // cover_ is what start() paints into the surface.
    static constexpr P kPaper[] = {
        {&S::paperArea_, "Phs2_Boy3_Drawing_Blank_Paper.png", {512, 384}, 0, &S::layer_},
        {&S::cover_, "Phs2_Boy3_Drawing_Blank_Paper.png", {512, 384}, 0, &S::layer_},
    };
    static constexpr P kPencil[] = {
        {.member = &S::pencilShadow_,
         .image = "Phs2_Boy3_Pencil1_Shadow.png",
         .at = kPencilRest,
         .z = 5,
         .parent = &S::layer_,
         .first = First::Hidden},
        {.member = &S::pencil_,
         .image = "Phs2_Boy3_Pencil1_1.png",
         .at = kPencilRest,
         .z = 5,
         .parent = &S::layer_,
         .first = First::Hidden},
    };
};

// ---------------------------------------------------------------- building

void JackDrawing::addPaper(eng::Layer* layer) {
    layer_ = layer;
    buildLayout(*this, Layout::kPaper);
}

void JackDrawing::addTools(eng::Sprite* portrait) {
    portrait_ = portrait;
    // The eraser is only ever drawn into the surface; on screen it sits
    // under the background.
    eraser_ = createSprite(&frame_, "Phs2_BurnSprite.png", kParked, -1);
    eraser_->setScale(3 * POSX, 3 * POSY);
    // Takes nothing from the eraser's own colour and multiplies what is already there by one minus
    // it, so a stamp can only remove.
    eraser_->setBlendFunc({eng::kZero, eng::kOneMinusSrcColor});
    // Without a surface nothing is wiped on screen, but the markers still count and the step can
    // be finished.
    if (auto surface = eng::RenderTexture::create(int(1024 * POSX), int(768 * POSY))) {
        surface->setPosition(design(512, 384));
        layer_->addChild(surface, 1);
        surface_ = surface.get();
    }
    buildLayout(*this, Layout::kPencil);
    pencil_->setOpacity(kTaken);

    const float mean = layoutMeanScale();
    // Fills row by row from the top left: marker 7 has column 1 and row 1 and lands at (380, 500).
    // The markers stay invisible, as only their boxes are used, and markerTaken_ grows in step
    // with markers_.
    for (int m = 0; m < kMarkers; ++m) {
        const float x = kMarkerX + kMarkerDx * float(m % kMarkersPerRow);
        const float y = kMarkerY - kMarkerDy * float(m / kMarkersPerRow);
        eng::Sprite* s = createSprite(layer_, "Phs2_BurnSprite.png", design(x, y), 10);
        s->setColor({0, 0, 0});
        s->setScale(2 * mean);
        s->setVisible(false);
        markers_.push_back(s);
        markerTaken_.push_back(false);
    }
}

// Counts from 1: marker(1) is the first, while 0 or 31 gives null.
eng::Sprite* JackDrawing::marker(int m) const {
    return m >= 1 && m <= int(markers_.size()) ? markers_[size_t(m - 1)] : nullptr;
}

// ---------------------------------------------------------------- steps

void JackDrawing::start() {
    pencilOut_ = true;
    pencil_->setOpacity(kOpaque);
    pencil_->setVisible(true);
    wigglePencil();
    pencilShadow_->setVisible(true);
    eng::Audio::get().playEffect("tap on pencil to draw the sketch.mp3");
    // From here the surface hides the portrait, since it lies at z 1 and the portrait at 0.
    if (surface_) {
        surface_->begin();
        surface_->visitInto(cover_);
        surface_->end();
    }
}

void JackDrawing::putAway() {
    for (eng::Sprite* s : {pencil_, pencilShadow_, paperArea_}) s->setVisible(false);
}

// ---------------------------------------------------------------- touches

bool JackDrawing::touchBegan() {
    if (!pencilOut_ || !frame_.touchHits(pencil_)) return false;
    frame_.hint()->BlinkHint(portrait_->position(), -1);
    TapButtonSound();
    isDrawing_ = true;
    // Ends the wiggle and any ride back to rest. The wiggle may stop on its second picture, so the
    // first is set again.
    pencil_->stopAllActions();
    pencil_->setTexture("Phs2_Boy3_Pencil1_1.png");
    return true;
}

void JackDrawing::touchMoved() {
    if (!isDrawing_) return;
    frame_.homeMenu()->setVisible(false);
    pencilShadow_->setVisible(false);
    pencil_->setRotation(180);
    pencil_->setPosition(frame_.touchPoint.x, frame_.touchPoint.y + kFingerToPencil * POSY);
    // The finger stays visible: the pencil's centre is 100 above it and the tip 230 below that
    // centre, thus 130 below the finger.
    tip_ = {pencil_->position().x, pencil_->position().y - kPencilToTip * POSY};
    HintAnimation* hint = frame_.hint();
    if (overlap(pencil_, hint->hand())) hint->HideHint();

    const float travel = lastTip_.distance(tip_);
    // lastTip_ stays put on tiny moves, so they add up: two moves of 0.6 in one direction give 1.2
    // and one stamp.
    if (travel > 1) {
        stampEraser(int(travel));
        lastTip_ = tip_;
    }
    drawingSound();
    countProgress();

    eng::Sprite* background = frame_.background();
    // The count can stay at 15 over many moves, and the hold keeps the praise from repeating on
    // each of them. At any other count all actions on the background are stopped, so nothing else
    // should run there during the drawing.
    if (floorCounter_ == kHalfway) {
        if (!praiseHold_.running()) {
            frame_.appreciation_Vocal();
            praiseHold_.start(background, beat::delay(kPraiseHold));
        }
    } else {
        background->stopAllActions();
    }
    if (floorCounter_ >= kComplete) complete();
}

void JackDrawing::touchEnded() {
    // Also ends here when complete() has run in mid-stroke, so lifting the finger does not set the
    // parked pencil wiggling again.
    if (!isDrawing_) return;
    frame_.homeMenu()->setVisible(true);
    eng::Audio::get().stopEffect(int(soundId_));
    frame_.hint()->HideHint();
    parkPencil();
    wigglePencil();
    isDrawing_ = false;
}

// ---------------------------------------------------------------- strokes

// All stamps of one move land on the current tip, each turned at random,
// inside one begin/end pair. Colour writes stay restricted to alpha around
// all of them (the eraser draws with its own blend function), so the
// renderer sends them as one batch.
void JackDrawing::stampEraser(int times) {
    eng::Renderer* renderer = surface_ ? eng::Renderer::current() : nullptr;
    if (renderer) {
        surface_->begin();
        renderer->setColorMask({false, false, false, true});
    }
    for (int i = 0; i < times; ++i) {
        // Moved even when nothing can be drawn, because countProgress() tests the markers against
        // this sprite.
        eraser_->setPosition(tip_);
        eraser_->setRotation(float(eng::randomU32() % 360));
        if (renderer) surface_->visitInto(eraser_);
    }
    if (renderer) {
        // The default mask has to return before the surface is closed, or later drawing would
        // write alpha alone.
        renderer->setColorMask({});
        surface_->end();
    }
}

// The sketching sound over the paper, restarted at most every 2.0 s (the
// particle layer's delay is the cooldown); off the paper it stops.
void JackDrawing::drawingSound() {
    eng::Audio& audio = eng::Audio::get();
    ParticleSetup* particles = frame_.particles();
    const bool overPaper = overlap(pencil_, paperArea_);
    if (overPaper && !sketchSoundHold_.running()) {
        audio.stopEffect(int(soundId_));
        soundId_ = unsigned(audio.playEffect("Drawing Sketch.mp3"));
        sketchSoundHold_.start(particles, beat::delay(kSoundEvery));
    } else if (!overPaper) {
        audio.stopEffect(int(soundId_));
        // Ends the cooldown too, so the sound starts at once when the pencil returns to the paper.
        particles->stopAllActions();
    }
}

void JackDrawing::countProgress() {
    for (size_t i = 0; i < markers_.size(); ++i) {
        eng::Sprite* m = markers_[i];
        if (markerTaken_[i] || !overlap(m, eraser_)) continue;
        ++floorCounter_;
        markerTaken_[i] = true;
        m->setScale(0);
        m->setOpacity(kTaken);
        eng::log("Dummy_For_Floor_Counter===%d", floorCounter_);
        // At most one marker per move. Others under the eraser wait for the next move, so the
        // drawing takes 28 moves or more.
        break;
    }
}

void JackDrawing::complete() {
    frame_.homeMenu()->setVisible(true);
    eng::Audio::get().stopEffect(int(soundId_));
    frame_.particles()->ResetParticle(true, design(512, 384), 0);
    if (surface_) surface_->clear({0, 0, 0, 0});
    eraser_->setPosition(kParked);
    pencilOut_ = false;
    pencil_->setOpacity(kTaken);
    // Has to come before parkPencil(), whose ride back would otherwise be cancelled.
    pencil_->stopAllActions();
    parkPencil();
    frame_.hint()->HideHint();
    frame_.showNextButton();
    isDrawing_ = false;
}

// Back to its rest beside the sheet, upright, its shadow under it.
void JackDrawing::parkPencil() {
    pencil_->setRotation(0);
    pencil_->runAction(beat::seq({eng::MoveTo::create(0.2f, design(kPencilRest)),
                                  beat::call([this] { pencilShadow_->setVisible(true); })}));
}

// Runs until stopAllActions(), which touchBegan() calls before touchEnded() can start it again, so
// two wiggles do not pile up.
void JackDrawing::wigglePencil() {
    eng::FrameAnimation wiggle;
    wiggle.frames = {"Phs2_Boy3_Pencil1_2.png", "Phs2_Boy3_Pencil1_1.png"};
    wiggle.delay = 0.2f;
    pencil_->runAction(beat::forever(eng::Animate::create(wiggle)));
}
