/*
 * Slides a tall page under a fixed frame while a finger rests on one of the frame's two arrow
 * areas. The touch handlers only decide whether scrolling is on; the per-frame update, scheduled
 * just for that time, asks again which arrow is touched and moves the page by one step. When the
 * page is at its lower bound, update brings out Next, which leads on to the character select,
 * while Level and the back key lead to the level screen. Each way out turns scrolling off before
 * it leaves.
 */
#include "story/FacebookView.h"

#include "base/globals.h"
#include "engine/actions.h"
#include "engine/audio.h"
#include "menus/LevelScreen.h"
#include "story/Phase2_Character_Select.h"
#include "toolkit/ParticleSetup.h"
#include "toolkit/beats.h"
#include "toolkit/helpers.h"
#include "toolkit/layout.h"

// Next starts at scale zero and is grown by update(). The page starts at kPageTop, the same
// constant that stops scrolling with the up arrow, so its start and its bound move together.
struct FacebookView::Layout {
    using S = FacebookView;
    // The frame comes after the page, so that it covers the page's ends.
    static constexpr Place<S> kRows[] = {
        {&S::backdrop_, "Character_Bg.png", {512, 384}},
        {&S::page_, "GitlMain_infoimg.png", {574, kPageTop}},
        {&S::frame_, "GitlMain_faceBook.png", {512, 384}},
        {.member = &S::next_,
         .image = "Setting_Next.png",
         .at = {87, 77},
         .z = 100,
         .edge = Edge::Left,
         .first = First::ScaleZero},
        {.member = &S::level_, .image = "Setting_Level.png", .at = {938, 77}, .z = 100, .edge = Edge::Right},
        {&S::lowerGlow_, "Yellow_glow.png", {855, 127}},
        {&S::upperGlow_, "Yellow_glow.png", {855, 433}},
    };
};

namespace {

constexpr SceneFrameOptions kFrame{"Lovrelle : FacebookView", TouchSwitchKind::OwnListener,
                                   BackKeyCreation::AtCreation};
constexpr int kParticlesZ = 1000;
const char* const kArrowSound = "Up-Down Arrow Tap.mp3";
constexpr SpokenLine kScrollHint{.voice = "scroll down to read  more.mp3"};

// Scales x and width by POSX, y and height by POSY. With both at 0.5, kUpArrow {831, 415, 45, 39}
// becomes {415.5, 207.5, 22.5, 19.5}.
eng::Rect designRect(const eng::Rect& r) {
    return {r.minX() * POSX, r.minY() * POSY, r.size.width * POSX, r.size.height * POSY};
}

}  // namespace

// ---------------------------------------------------------------- creation

eng::Ptr<eng::Scene> FacebookView::createScene() { return sceneWithLayer<FacebookView>(); }

bool FacebookView::init() {
    if (!beginCreation(kFrame)) return false;
    buildLayout(*this, Layout::kRows);
    fullScreenBackground(backdrop_, 1);  // drawn wide
    for (eng::Sprite* glow : {lowerGlow_, upperGlow_})
        if (glow) glow->runAction(beat::blinking(0.5f));
    particles_ = ParticleSetup::addTo(this, kParticlesZ);
    Is_Girl_Main_View = true;
    finishCreation();
    return true;
}

void FacebookView::Start_Vocal(float /*dt*/) { narrator_.say(kScrollHint); }

// ---------------------------------------------------------------- scrolling

FacebookView::Arrow FacebookView::arrowAtTouch() const {
    // The order of the two tests does not matter: the down area ends at y 147 and the up area
    // starts at 415, so no point lies in both.
    if (touchInRect(frame_, designRect(kUpArrow))) return Arrow::Up;
    if (touchInRect(frame_, designRect(kDownArrow))) return Arrow::Down;
    return Arrow::None;
}

void FacebookView::setScrolling(bool on) {
    // onTouchMoved calls this for every movement of the finger, so an unchanged state must not
    // schedule the update again.
    if (on == scrolling_) return;
    scrolling_ = on;
    if (on) scheduleUpdate();
    else unscheduleUpdate();
}

void FacebookView::update(float /*dt*/) {
    if (!page_) return;
    const float y = page_->position().y;
    switch (arrowAtTouch()) {
        case Arrow::Up:
            // The bound is tested before the step, so the page may pass it by less than one step.
            // With POSY 1 it goes from -357 to 903 in 84 steps, though kPageEnd is 902.
            if (y > kPageTop * POSY) page_->setPosition(page_->position().x, y - kScrollStep);
            break;
        case Arrow::Down:
            if (y < kPageEnd * POSY) page_->setPosition(page_->position().x, y + kScrollStep);
            else if (next_ && !nextOut_) {
                // Reached one frame after the last step, if the down arrow is still held. nextOut_
                // keeps later frames from starting the growth again.
                next_->runAction(eng::ScaleTo::create(0.5f, layoutMeanScale()));
                nextOut_ = true;
            }
            break;
        case Arrow::None: break;
    }
}

// ---------------------------------------------------------------- touches

void FacebookView::leaveTo(SceneFactory next) {
    setScrolling(false);
    leaveScene(std::move(next));
    playOnce(kArrowSound);
}

bool FacebookView::onTouchBegan(eng::Touch* /*touch*/) {
    if (touchHits(next_) && !leaving_.running()) {
        sparkle(particles_, touchPoint);
        leaveTo(&Phase2_Character_Select::createScene);
        // Busy for a second, so that a second hit finds it so.
        leaving_.start(frame_, beat::delay(1.0f));
        next_->runAction(eng::ScaleTo::create(0.5f, 0));
    } else if (touchHits(level_) && !moving(level_)) {
        sparkle(particles_, touchPoint);
        leaveTo(&LevelScreen::createScene);
        pressButton(level_, {}, Pulse{0.5f, 1.1f, false});
    }

    // This also runs after a press of Next or Level, as neither case returns early.
    if (arrowAtTouch() != Arrow::None) {
        sparkle(particles_, touchPoint);
        setScrolling(true);
    } else if (particles_) {
        particles_->tapResetParticle(touchPoint);
    }
    return true;
}

void FacebookView::onTouchMoved(eng::Touch* /*touch*/) {
    // Scrolling stops as the finger slides off an arrow and resumes on it.
    setScrolling(arrowAtTouch() != Arrow::None);
}

void FacebookView::onTouchEnded(eng::Touch* /*touch*/) { setScrolling(false); }

void FacebookView::onBackKey() {
    setScrolling(false);
    leaveOnBackKey(&LevelScreen::createScene);
}
