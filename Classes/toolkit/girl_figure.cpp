/*
 * Builds a girl from layered sprites listed in a table and makes her blink. init() places the
 * parts; blinking begins only when startBlinking() is called, which needs those parts in place.
 */
#include "toolkit/girl_figure.h"

#include "engine/actions.h"
#include "toolkit/beats.h"
#include "toolkit/layout.h"

namespace {

constexpr float kEyesOpen = 3.0f, kEyesClosed = 0.2f;

}  // namespace

struct GirlFigure::Layout {
    // The closed eyes start hidden because the blink begins with a wait; otherwise they would show
    // over the open ones for the first 3 s.
    static constexpr Place<GirlFigure> kFigure[] = {
        {&GirlFigure::backHair_, "Phase4_back-hair.png", {824, 345}},
        {&GirlFigure::eyeBack_, "Phase4_eye-back-part.png", {825, 591}},
        {&GirlFigure::eyeballRight_, "Phase4_Eyeball_R.png", {800, 591}},
        {&GirlFigure::eyeballLeft_, "Phase4_Eyeball_L.png", {853, 586}},
        {&GirlFigure::body_, "Phase4_body.png", {824, 340}},
        {&GirlFigure::lips_, "Phase4_lipsNormal.png", {825, 545}},
        {&GirlFigure::eyelashes_, "Phase4_eyelash.png", {829, 591}},
        {.member = &GirlFigure::closedEyes_,
         .image = "Phase4_Eyeblink.png",
         .at = {829, 585},
         .first = First::Hidden},
        {&GirlFigure::eyebrows_, "Phase4_eyebrowNormal.png", {831, 613}},
        {&GirlFigure::frontHair_, "Phase4_up-hair.png", {824, 342}},
    };
};

eng::Ptr<GirlFigure> GirlFigure::create() { return eng::makeInit<GirlFigure>(); }

bool GirlFigure::init() {
    if (!eng::Layer::init()) return false;
    buildLayout(*this, Layout::kFigure);
    return true;
}

// Call once, as each call adds another pair of endless loops.
void GirlFigure::startBlinking() {
    if (closedEyes_)
        closedEyes_->runAction(beat::forever(beat::seq(
            {beat::delay(kEyesOpen), eng::Show::create(), beat::delay(kEyesClosed), eng::Hide::create()})));
    // Same waits as above with show and hide exchanged, so both loops keep a 3.2 s period and the
    // lashes vanish while the closed eyes show.
    if (eyelashes_)
        eyelashes_->runAction(beat::forever(beat::seq(
            {beat::delay(kEyesOpen), eng::Hide::create(), beat::delay(kEyesClosed), eng::Show::create()})));
}
