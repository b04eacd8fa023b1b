// The stock actions.
#include "engine/actions.h"

#include <cmath>
#include <limits>

#include "engine/log.h"
#include "engine/sprite.h"

namespace eng {

namespace {

// Same value as in action.cpp. In this file it marks an inner action that takes no time, for the
// repeat loops.
constexpr double kEndTolerance = 1e-4;

// Returns true when the duration must be refused. NaN and infinity are refused as well as negative
// values, while 0 passes. RepeatForever does not go through here, since its own duration is
// infinite.
bool badDuration(float d, const char* what) {
    if (std::isfinite(d) && d >= 0) return false;
    log("%s::create: bad duration %g refused", what, double(d));
    return true;
}

// The cast holds only if clone() of a TimedAction gives a TimedAction again, a rule that custom
// timed actions must keep too. c holds the copy until the returned Ptr has its own reference.
Ptr<TimedAction> cloneTimed(const Ptr<TimedAction>& a) {
    Ptr<Action> c = a->clone();
    return Ptr<TimedAction>(static_cast<TimedAction*>(c.get()));
}

// Rounding at t = 1 can miss b by a little, so several callers set the exact end value there. A t
// above 1 runs past b, which is how BackOut overshoots.
float lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace

// --- moves ----------------------------------------------------------------------

Ptr<MoveTo> MoveTo::create(float d, Vec2 to) {
    if (badDuration(d, "MoveTo")) return nullptr;
    return Ptr<MoveTo>(new MoveTo(d, to));
}
void MoveTo::start(Node* t) {
    TimedAction::start(t);
    // Read at start and not in create(), so a move inside a sequence begins wherever the earlier
    // parts left the node.
    from_ = t->position();
}
void MoveTo::update(float t) {
    // stop() clears target_, so an update that comes after it does nothing.
    if (!target_) return;
    // Tests for exactly 1, not for 1 or more: an ease can pass a t such as 1.09, which must go
    // through lerp() to show the overshoot.
    target_->setPosition(t == 1 ? to_ : Vec2(lerp(from_.x, to_.x, t), lerp(from_.y, to_.y, t)));
}
Ptr<Action> MoveTo::clone() const { return create(duration_, to_); }

Ptr<MoveBy> MoveBy::create(float d, Vec2 by) {
    if (badDuration(d, "MoveBy")) return nullptr;
    return Ptr<MoveBy>(new MoveBy(d, by));
}
void MoveBy::start(Node* t) {
    TimedAction::start(t);
    // With last_ equal to from_, the first update counts only movement made by others after this
    // start.
    from_ = last_ = t->position();
}
// Say the node starts at x = 0 with by_ = 100. At t = 0.2 it is put at 20; another action then
// shifts it to 25, so from_ becomes 5 and t = 0.5 gives 55. The end is therefore by_ plus whatever
// others added.
void MoveBy::update(float t) {
    if (!target_) return;
    // Moves made by others since our last step are kept (moves add up).
    from_ += target_->position() - last_;
    last_ = from_ + by_ * t;
    target_->setPosition(last_);
}
Ptr<Action> MoveBy::clone() const { return create(duration_, by_); }

Ptr<Place> Place::create(Vec2 p) { return Ptr<Place>(new Place(p)); }
void Place::update(float) {
    if (target_) target_->setPosition(p_);
}
Ptr<Action> Place::clone() const { return create(p_); }

// --- scale, rotate, skew ---------------------------------------------------------------

Ptr<ScaleTo> ScaleTo::create(float d, float s) { return create(d, s, s); }
Ptr<ScaleTo> ScaleTo::create(float d, float sx, float sy) {
    if (badDuration(d, "ScaleTo")) return nullptr;
    return Ptr<ScaleTo>(new ScaleTo(d, sx, sy));
}
void ScaleTo::start(Node* t) {
    TimedAction::start(t);
    fromX_ = t->scaleX();
    fromY_ = t->scaleY();
}
void ScaleTo::update(float t) {
    if (!target_) return;
    if (t == 1) target_->setScale(toX_, toY_);
    else target_->setScale(lerp(fromX_, toX_, t), lerp(fromY_, toY_, t));
}
Ptr<Action> ScaleTo::clone() const { return create(duration_, toX_, toY_); }

Ptr<RotateTo> RotateTo::create(float d, float deg) {
    if (badDuration(d, "RotateTo")) return nullptr;
    return Ptr<RotateTo>(new RotateTo(d, deg));
}
// Picks the signed turn of at most 180 degrees. From 350 to 10 the difference is -340, which
// becomes +20, so the node turns forward through 360. After fmod the difference lies strictly
// between -360 and 360, so one correction is enough. An exact half turn keeps its sign.
void RotateTo::start(Node* t) {
    TimedAction::start(t);
    from_ = std::fmod(t->rotation(), 360.0f);
    delta_ = std::fmod(to_ - from_, 360.0f);
    if (delta_ > 180) delta_ -= 360;
    if (delta_ < -180) delta_ += 360;
}
void RotateTo::update(float t) {
    if (!target_) return;
    // Ends on to_ itself: a turn from 350 to 10 climbs towards 370 and is then set to 10, the same
    // heading.
    target_->setRotation(t == 1 ? to_ : from_ + delta_ * t);
}
Ptr<Action> RotateTo::clone() const { return create(duration_, to_); }

Ptr<RotateBy> RotateBy::create(float d, float deg) {
    if (badDuration(d, "RotateBy")) return nullptr;
    return Ptr<RotateBy>(new RotateBy(d, deg));
}
void RotateBy::start(Node* t) {
    TimedAction::start(t);
    from_ = t->rotation();
}
// Works from the starting angle without wrapping, so 720 degrees makes two full turns. Unlike
// MoveBy, it overwrites rotation that others set in the meantime.
void RotateBy::update(float t) {
    if (target_) target_->setRotation(from_ + by_ * t);
}
Ptr<Action> RotateBy::clone() const { return create(duration_, by_); }

Ptr<SkewTo> SkewTo::create(float d, float sx, float sy) {
    if (badDuration(d, "SkewTo")) return nullptr;
    return Ptr<SkewTo>(new SkewTo(d, sx, sy));
}
void SkewTo::start(Node* t) {
    TimedAction::start(t);
    fromX_ = t->skewX();
    fromY_ = t->skewY();
}
void SkewTo::update(float t) {
    if (!target_) return;
    if (t == 1) target_->setSkew(toX_, toY_);
    else target_->setSkew(lerp(fromX_, toX_, t), lerp(fromY_, toY_, t));
}
Ptr<Action> SkewTo::clone() const { return create(duration_, toX_, toY_); }

// --- fades, visibility -------------------------------------------------------------------

Ptr<FadeTo> FadeTo::create(float d, int opacity) {
    if (badDuration(d, "FadeTo")) return nullptr;
    // A goal outside the range is clamped rather than refused, so 300 becomes 255.
    return Ptr<FadeTo>(new FadeTo(d, std::clamp(opacity, 0, 255)));
}
void FadeTo::start(Node* t) {
    TimedAction::start(t);
    from_ = t->opacity();
}
void FadeTo::update(float t) {
    if (!target_) return;
    // Rounds to the nearest step: from 255 to 0, t = 0.5 gives 127.5, which is set as 128.
    target_->setOpacity(t == 1 ? to_ : int(std::lround(lerp(float(from_), float(to_), t))));
}
Ptr<Action> FadeTo::clone() const { return create(duration_, to_); }

Ptr<FadeIn> FadeIn::create(float d) {
    if (badDuration(d, "FadeIn")) return nullptr;
    return Ptr<FadeIn>(new FadeIn(d));
}
// Overridden so that the copy is again a FadeIn and not a plain FadeTo.
Ptr<Action> FadeIn::clone() const { return create(duration_); }

Ptr<FadeOut> FadeOut::create(float d) {
    if (badDuration(d, "FadeOut")) return nullptr;
    return Ptr<FadeOut>(new FadeOut(d));
}
Ptr<Action> FadeOut::clone() const { return create(duration_); }

Ptr<Show> Show::create() { return Ptr<Show>(new Show()); }
void Show::update(float) {
    if (target_) target_->setVisible(true);
}
Ptr<Action> Show::clone() const { return create(); }

Ptr<Hide> Hide::create() { return Ptr<Hide>(new Hide()); }
void Hide::update(float) {
    if (target_) target_->setVisible(false);
}
Ptr<Action> Hide::clone() const { return create(); }

// --- delay, call, remove ------------------------------------------------------------------

Ptr<Delay> Delay::create(float d) {
    if (badDuration(d, "Delay")) return nullptr;
    return Ptr<Delay>(new Delay(d));
}
Ptr<Action> Delay::clone() const { return create(duration_); }

Ptr<Call> Call::create(std::function<void()> fn) { return Ptr<Call>(new Call(std::move(fn))); }
void Call::start(Node* t) {
    InstantAction::start(t);
    // Cleared on each start, so a call inside a Repeat runs once in every round.
    called_ = false;
}
void Call::update(float) {
    if (called_) return;
    // Set before the function runs, so a nested update cannot call it a second time.
    called_ = true;
    if (fn_) fn_();
}
Ptr<Action> Call::clone() const { return create(fn_); }

Ptr<RemoveSelf> RemoveSelf::create() { return Ptr<RemoveSelf>(new RemoveSelf()); }
void RemoveSelf::update(float) {
    // This can lead to the action's own removal while it runs; ActionManager::update() holds both
    // the action and the node until the step is over.
    if (target_) target_->removeFromParent(true);
}
Ptr<Action> RemoveSelf::clone() const { return create(); }

// --- Sequence ----------------------------------------------------------------------------------

Sequence::Sequence(std::vector<Ptr<TimedAction>> parts, float d) : TimedAction(d), parts_(std::move(parts)) {}

Ptr<Sequence> Sequence::create(std::initializer_list<Ptr<TimedAction>> parts) {
    return create(std::vector<Ptr<TimedAction>>(parts));
}

// An empty list is accepted: it gives a sequence of duration 0 that is done after its first step.
// The given part objects are used as they are, not cloned, so their running state belongs to this
// sequence.
Ptr<Sequence> Sequence::create(const std::vector<Ptr<TimedAction>>& parts) {
    float d = 0;
    for (const auto& p : parts) {
        if (!p) {
            log("Sequence::create: null part refused");
            return nullptr;
        }
        d += p->duration();
    }
    return Ptr<Sequence>(new Sequence(parts, d));
}

// No part is started here. Each one starts in step() when its turn comes, so it reads the node as
// the previous part left it.
void Sequence::start(Node* t) {
    TimedAction::start(t);
    current_ = 0;
    started_ = false;
}

void Sequence::stop() {
    if (started_ && current_ < parts_.size()) {
        // Cleared before the part's stop(), so if that call leads back here the part is not
        // stopped twice. Parts that were not reached get no stop().
        started_ = false;
        parts_[current_]->stop();
    }
    TimedAction::stop();
}

// Runs as many parts as dt covers. With parts of 0.5 s and 1 s and steps of 0.2 s, the third step
// brings the first part to 0.6 s, so the second starts in that same step with 0.1 s. A part that
// ends within the tolerance hands on a tiny negative rest, which keeps the sum of times true.
void Sequence::step(float dt) {
    if (stopped_) return;
    firstStep_ = false;
    elapsed_ += dt;
    double remaining = dt;
    while (current_ < parts_.size()) {
        TimedAction* p = parts_[current_].get();
        if (!started_) {
            started_ = true;
            p->start(target_);
        }
        p->step(float(remaining));
        if (stopped_) return;  // a part stopped us (a call that stops the node's actions)
        if (!p->isDone()) break;
        // The part's overshoot carries into the next one.
        remaining = p->elapsed() - double(p->duration());
        // The sequence moves on before stop() runs, so a stop() of the whole sequence from inside
        // that call finds no part running.
        started_ = false;
        ++current_;
        p->stop();
        if (stopped_) return;
    }
}

void Sequence::update(float t) {
    // Driven by time (under an ease): step forward to the wanted point.
    const double want = t >= 1 ? double(duration_) : double(t) * duration_;
    const double delta = want - elapsed_;
    // Only goes forward: with a duration of 2 s and 0.5 s elapsed, t = 0.4 asks for 0.8 s and
    // steps 0.3 s. When an ease dips back, nothing happens until the wanted time passes elapsed_
    // again. The first call steps even by 0, so that the first part starts.
    if (delta > 0 || firstStep_) step(float(std::max(0.0, delta)));
}

// Counts finished parts rather than time, so the last part has been ended before the sequence
// reports done.
bool Sequence::isDone() const { return stopped_ || (!firstStep_ && current_ >= parts_.size()); }

Ptr<Action> Sequence::clone() const {
    std::vector<Ptr<TimedAction>> parts;
    // Parts are cloned too, because a part holds its own clock and start values and cannot serve
    // two sequences at once.
    for (const auto& p : parts_) parts.push_back(cloneTimed(p));
    return create(parts);
}

// --- Spawn -----------------------------------------------------------------------------------------

Spawn::Spawn(std::vector<Ptr<TimedAction>> parts, float d) : TimedAction(d), parts_(std::move(parts)) {}

Ptr<Spawn> Spawn::create(std::initializer_list<Ptr<TimedAction>> parts) {
    return create(std::vector<Ptr<TimedAction>>(parts));
}

Ptr<Spawn> Spawn::create(const std::vector<Ptr<TimedAction>>& parts) {
    float d = 0;
    for (const auto& p : parts) {
        if (!p) {
            log("Spawn::create: null part refused");
            return nullptr;
        }
        // The longest part sets the length; shorter ones finish early and are stopped at that
        // moment by step().
        d = std::max(d, p->duration());
    }
    return Ptr<Spawn>(new Spawn(parts, d));
}

// All parts start now, so each reads the node before another has changed it through a step.
void Spawn::start(Node* t) {
    TimedAction::start(t);
    done_.assign(parts_.size(), false);
    for (auto& p : parts_) p->start(t);
}

void Spawn::stop() {
    for (size_t i = 0; i < parts_.size(); ++i) {
        // done_ is empty until the first start(), so a spawn that was never started stops no part.
        // Parts that step() already finished are skipped.
        if (i < done_.size() && !done_[i]) {
            done_[i] = true;
            parts_[i]->stop();
        }
    }
    TimedAction::stop();
}

void Spawn::step(float dt) {
    if (stopped_) return;
    firstStep_ = false;
    elapsed_ += dt;
    for (size_t i = 0; i < parts_.size(); ++i) {
        if (done_[i]) continue;
        parts_[i]->step(dt);
        // A part may have stopped the whole spawn, for example through a call. The other parts are
        // stopped by then and have no target, so the loop must not go on.
        if (stopped_) return;
        if (parts_[i]->isDone()) {
            done_[i] = true;
            parts_[i]->stop();
            if (stopped_) return;
        }
    }
}

void Spawn::update(float t) {
    // Driven by time (under an ease): every part starts together, so each
    // can be set to its own point of the wanted time, also backwards (a
    // bounce-out ease returns below its end before it settles).
    if (stopped_) return;
    const double want = t >= 1 ? double(duration_) : double(std::max(0.0f, t)) * duration_;
    firstStep_ = false;
    elapsed_ = want;
    for (size_t i = 0; i < parts_.size(); ++i) {
        TimedAction* p = parts_[i].get();
        if (p->duration() > 0) {
            // With parts of 1 s and 2 s, t = 0.75 asks for 1.5 s, so they get 1 and 0.75. These
            // parts are not marked done, since a later update may move them back; stop() ends
            // them.
            p->update(float(std::min(1.0, want / double(p->duration()))));
        } else if (!done_[i]) {
            // A part without length cannot be set to a point in time, so it is stepped once and
            // marked done, which keeps a call from running on each update.
            p->step(0);
            done_[i] = true;
            p->stop();
        }
        if (stopped_) return;
    }
}

// Under an ease, parts with a length stay unmarked, so this can remain false; the ease goes by its
// own clock instead.
bool Spawn::isDone() const {
    if (stopped_) return true;
    if (firstStep_) return false;
    for (bool d : done_)
        if (!d) return false;
    return true;
}

Ptr<Action> Spawn::clone() const {
    std::vector<Ptr<TimedAction>> parts;
    for (const auto& p : parts_) parts.push_back(cloneTimed(p));
    return create(parts);
}

// --- Repeat, RepeatForever -----------------------------------------------------------------------------

Repeat::Repeat(TimedAction* inner, unsigned times)
    : TimedAction(float(double(inner->duration()) * double(times))), inner_(inner), times_(times) {}

Ptr<Repeat> Repeat::create(const Ptr<TimedAction>& inner, unsigned times) {
    if (!inner) {
        log("Repeat::create: null action refused");
        return nullptr;
    }
    // times = 0 is accepted: the inner action is never started, and the repeat is done after its
    // first step.
    return Ptr<Repeat>(new Repeat(inner.get(), times));
}

void Repeat::start(Node* t) {
    TimedAction::start(t);
    done_ = 0;
    innerRunning_ = false;
}

void Repeat::stop() {
    if (innerRunning_) {
        innerRunning_ = false;
        inner_->stop();
    }
    TimedAction::stop();
}

// Carries overshoot from round to round as Sequence does between parts. With an inner action of
// 0.25 s, a step of 0.6 s ends two rounds and puts 0.1 s into the third.
void Repeat::step(float dt) {
    if (stopped_) return;
    firstStep_ = false;
    elapsed_ += dt;
    double remaining = dt;
    while (done_ < times_) {
        if (!innerRunning_) {
            innerRunning_ = true;
            // A new start reads the node again, so a MoveBy of 10 repeated three times ends 30
            // away, while a MoveTo stays at its goal from the second round on.
            inner_->start(target_);
        }
        inner_->step(float(remaining));
        if (stopped_) return;
        if (!inner_->isDone()) break;
        remaining = inner_->elapsed() - double(inner_->duration());
        // State is settled before stop(), so a stop() of the repeat from inside that call does not
        // reach the inner action again.
        innerRunning_ = false;
        ++done_;
        inner_->stop();
        if (stopped_) return;
        // A body that takes no time runs once per frame, not all at once.
        if (inner_->duration() <= kEndTolerance) break;
    }
}

void Repeat::update(float t) {
    const double want = t >= 1 ? double(duration_) : double(t) * duration_;
    const double delta = want - elapsed_;
    // Forward only, like Sequence::update(): a t that falls back is ignored until the wanted time
    // passes elapsed_.
    if (delta > 0 || firstStep_) step(float(std::max(0.0, delta)));
}

bool Repeat::isDone() const { return stopped_ || (!firstStep_ && done_ >= times_); }

Ptr<Action> Repeat::clone() const {
    // The inner action is copied as well, so the two repeats do not share one clock.
    Ptr<TimedAction> c = cloneTimed(inner_);
    return create(c, times_);
}

Ptr<RepeatForever> RepeatForever::create(const Ptr<TimedAction>& inner) {
    if (!inner) {
        log("RepeatForever::create: null action refused");
        return nullptr;
    }
    return Ptr<RepeatForever>(new RepeatForever(inner.get()));
}

RepeatForever::RepeatForever(TimedAction* inner)
    : TimedAction(std::numeric_limits<float>::infinity()), inner_(inner) {}

void RepeatForever::start(Node* t) {
    TimedAction::start(t);
    innerRunning_ = false;
}

void RepeatForever::stop() {
    if (innerRunning_) {
        innerRunning_ = false;
        inner_->stop();
    }
    TimedAction::stop();
}

// elapsed_ is left alone, because isDone() depends on stop() and not on time. Several short rounds
// can end within one call.
void RepeatForever::step(float dt) {
    if (stopped_) return;
    firstStep_ = false;
    double remaining = dt;
    for (;;) {
        if (!innerRunning_) {
            innerRunning_ = true;
            inner_->start(target_);
        }
        inner_->step(float(remaining));
        // The inner action stopped this one, so target_ is null and another round must not start.
        if (stopped_) return;
        if (!inner_->isDone()) break;
        // The overshoot starts the next round, so the period never drifts.
        remaining = inner_->elapsed() - double(inner_->duration());
        innerRunning_ = false;
        inner_->stop();
        if (stopped_) return;
        // Such an inner action is done after a step of any length, even 0, so without this break
        // the loop would not end.
        if (inner_->duration() <= kEndTolerance) break;
    }
}

Ptr<Action> RepeatForever::clone() const {
    Ptr<TimedAction> c = cloneTimed(inner_);
    return create(c);
}

// --- eases ----------------------------------------------------------------------------------------------

Ptr<BounceOut> BounceOut::create(const Ptr<TimedAction>& inner) {
    if (!inner) {
        log("BounceOut::create: null action refused");
        return nullptr;
    }
    return Ptr<BounceOut>(new BounceOut(inner.get()));
}

// Four parabolas, each moved so that its lowest point lies inside its own range, except the first,
// which begins at 0. At t = 0.5 the second applies: t becomes about -0.045 and the result is
// 0.7656. At t = 1 the last gives 0.015625 + 0.984375 = 1.
float BounceOut::ease(float t) const {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

Ptr<Action> BounceOut::clone() const { return create(cloneTimed(inner_)); }

Ptr<BackOut> BackOut::create(const Ptr<TimedAction>& inner) {
    if (!inner) {
        log("BackOut::create: null action refused");
        return nullptr;
    }
    return Ptr<BackOut>(new BackOut(inner.get()));
}

// Gives 0 at t = 0 and 1 at t = 1 but goes above 1 between them: t = 0.5 becomes -0.5 and yields
// about 1.088. Inner actions that interpolate run past their goal and come back.
float BackOut::ease(float t) const {
    constexpr float s = 1.70158f;
    t -= 1;
    return t * t * ((s + 1) * t + s) + 1;
}

Ptr<Action> BackOut::clone() const { return create(cloneTimed(inner_)); }

// --- Animate ----------------------------------------------------------------------------------------------

Animate::Animate(const FrameAnimation& a)
    : TimedAction(float(a.frames.size()) * a.delay * float(std::max(1u, a.loops))), anim_(a) {
    // Must match the loop count used for the duration above, since update() multiplies by it; 0
    // loops count as 1.
    anim_.loops = std::max(1u, anim_.loops);
}

Ptr<Animate> Animate::create(const FrameAnimation& anim) {
    if (anim.frames.empty()) {
        log("Animate::create: an animation without frames refused");
        return nullptr;
    }
    if (!std::isfinite(anim.delay) || anim.delay < 0) {
        log("Animate::create: bad frame delay %g refused", double(anim.delay));
        return nullptr;
    }
    return Ptr<Animate>(new Animate(anim));
}

void Animate::start(Node* t) {
    TimedAction::start(t);
    // No frame has this index, so the first update sets a texture even for frame 0.
    shown_ = -1;
    original_ = t->imageName();
}

// Restores the image before the base stop(), which clears target_. This also runs when the
// animation is cut short. frames[0] exists because create() refuses an empty list.
void Animate::stop() {
    if (anim_.restoreOriginal && target_) {
        if (auto* s = dynamic_cast<Sprite*>(target_))
            s->setTexture(original_.empty() ? anim_.frames[0] : original_);
    }
    TimedAction::stop();
}

void Animate::update(float t) {
    // Also yields null for a cleared target or a node that is not a sprite, and the animation then
    // shows nothing.
    auto* s = dynamic_cast<Sprite*>(target_);
    if (!s) return;
    const size_t n = anim_.frames.size();
    const double total = double(n) * anim_.loops;
    // With 4 frames and 2 loops, total is 8: t = 0.3 gives 2.4, so index 2. At t = 1 the minimum
    // holds the index at 7, which is frame 3; without it index 8 would wrap round to frame 0.
    size_t idx = size_t(std::min(total - 1, std::floor(double(t) * total)));
    const int frame = int(idx % n);
    // Steps usually come more often than frame changes, so the texture is set only when the frame
    // differs.
    if (frame == shown_) return;
    shown_ = frame;
    s->setTexture(anim_.frames[size_t(frame)]);
}

Ptr<Action> Animate::clone() const { return create(anim_); }

}  // namespace eng
