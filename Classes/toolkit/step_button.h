// The button that walks a scene through its steps (Next, Done): it holds
// the scene's current step, a scoped enum of the scene's own, answers a
// press only while it is at rest, hands the press to the scene's step
// handler, and shows and hides with the same half-second pulses in every
// scene. Where a step must show as an integer (the button's tag), the
// button writes it there; it never reads it back.
//
//     enum class Step { Vote = 0, Thought = 1 };
//     StepButton<Step> done_{Step::Vote};
//     buildLayout(*this, Layout::kButtons);        // makes doneSprite_
//     done_.attach(doneSprite_, [this](Step s) { onStep(s); }, StepTag::Mirrored);
//     ...
//     if (done_.takes(*this)) done_.press();      // in onTouchBegan
//     done_.setStep(Step::Thought);                // in the handler
//     done_.run(beat::seq({done_.hiding(), done_.showing()}));
#pragma once

#include <functional>
#include <utility>

#include "engine/actions.h"
#include "engine/node.h"
#include "toolkit/cooldown.h"
#include "toolkit/helpers.h"
#include "toolkit/scene_frame.h"

// Whether the step is written into the button's tag as the integer it stands for.
enum class StepTag { Off, Mirrored };

template <class Step>
class StepButton {
public:
    using Handler = std::function<void(Step)>;
    static constexpr float kPulse = 0.5f;

    explicit StepButton(Step first) : step_(first) {}

    // The button the scene built, and what a press does.
    void attach(eng::Node* button, Handler onStep, StepTag tag = StepTag::Off) {
        button_ = button;
        onStep_ = std::move(onStep);
        tag_ = tag;
        setStep(step_);
    }
    eng::Node* node() const { return button_; }

    Step step() const { return step_; }
    void setStep(Step step) {
        step_ = step;
        if (tag_ == StepTag::Mirrored && button_) button_->setTag(static_cast<int>(step));
    }

    // Whether the touch is on the button and the button is at rest (none of
    // its beats under way), so that it answers once per press.
    bool takes(const SceneFrame& scene) const { return scene.touchHits(button_) && !moving_.running(); }
    // Hands the press to the scene's step handler with the current step.
    void press() {
        if (onStep_) onStep_(step_);
    }

    // The pulses: scaled in to the mean layout scale, or out to nothing.
    static eng::Ptr<eng::TimedAction> showing() { return eng::ScaleTo::create(kPulse, layoutMeanScale()); }
    static eng::Ptr<eng::TimedAction> hiding() { return eng::ScaleTo::create(kPulse, 0); }
    void show() { run(showing()); }
    void hide() { run(hiding()); }
    // Runs a beat of the scene's own on the button (a pulse inside a
    // sequence); the button answers no press until it has ended.
    void run(const eng::Ptr<eng::TimedAction>& action) { moving_.start(button_, action); }

private:
    Step step_;
    eng::Node* button_ = nullptr;
    Handler onStep_;
    StepTag tag_ = StepTag::Off;
    Cooldown moving_;
};
