// The stock actions. Each create() returns a new action (null on a bad
// argument, logged); clone() gives a fresh copy with the same settings.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/action.h"

namespace eng {

class MoveTo : public TimedAction {
public:
    static Ptr<MoveTo> create(float d, Vec2 to);
    void start(Node* t) override;
    void update(float t) override;
    Ptr<Action> clone() const override;

private:
    MoveTo(float d, Vec2 to) : TimedAction(d), to_(to) {}
    Vec2 from_, to_;
};

class MoveBy : public TimedAction {
public:
    static Ptr<MoveBy> create(float d, Vec2 by);
    void start(Node* t) override;
    void update(float t) override;
    Ptr<Action> clone() const override;

private:
    MoveBy(float d, Vec2 by) : TimedAction(d), by_(by) {}
    Vec2 from_, by_;
    Vec2 last_;  // where this action put the node last; other moves add to it
};

class Place : public InstantAction {
public:
    static Ptr<Place> create(Vec2 p);
    void update(float t) override;
    Ptr<Action> clone() const override;

private:
    explicit Place(Vec2 p) : p_(p) {}
    Vec2 p_;
};

class ScaleTo : public TimedAction {
public:
    static Ptr<ScaleTo> create(float d, float s);
    static Ptr<ScaleTo> create(float d, float sx, float sy);
    void start(Node* t) override;
    void update(float t) override;
    Ptr<Action> clone() const override;

private:
    ScaleTo(float d, float sx, float sy) : TimedAction(d), toX_(sx), toY_(sy) {}
    float fromX_ = 1, fromY_ = 1, toX_, toY_;
};

// Rotates to an angle along the shorter way round (as a dial would).
class RotateTo : public TimedAction {
public:
    static Ptr<RotateTo> create(float d, float deg);
    void start(Node* t) override;
    void update(float t) override;
    Ptr<Action> clone() const override;

private:
    RotateTo(float d, float deg) : TimedAction(d), to_(deg) {}
    float from_ = 0, to_, delta_ = 0;
};

class RotateBy : public TimedAction {
public:
    static Ptr<RotateBy> create(float d, float deg);
    void start(Node* t) override;
    void update(float t) override;
    Ptr<Action> clone() const override;

private:
    RotateBy(float d, float deg) : TimedAction(d), by_(deg) {}
    float from_ = 0, by_;
};

class SkewTo : public TimedAction {
public:
    static Ptr<SkewTo> create(float d, float sx, float sy);
    void start(Node* t) override;
    void update(float t) override;
    Ptr<Action> clone() const override;

private:
    SkewTo(float d, float sx, float sy) : TimedAction(d), toX_(sx), toY_(sy) {}
    float fromX_ = 0, fromY_ = 0, toX_, toY_;
};

class FadeTo : public TimedAction {
public:
    static Ptr<FadeTo> create(float d, int opacity);
    void start(Node* t) override;
    void update(float t) override;
    Ptr<Action> clone() const override;

protected:
    FadeTo(float d, int o) : TimedAction(d), to_(o) {}
    int from_ = 255, to_;
};

// Fade to 255 / to 0 from the current opacity.
class FadeIn : public FadeTo {
public:
    static Ptr<FadeIn> create(float d);
    Ptr<Action> clone() const override;

private:
    explicit FadeIn(float d) : FadeTo(d, 255) {}
};

class FadeOut : public FadeTo {
public:
    static Ptr<FadeOut> create(float d);
    Ptr<Action> clone() const override;

private:
    explicit FadeOut(float d) : FadeTo(d, 0) {}
};

class Show : public InstantAction {
public:
    static Ptr<Show> create();
    void update(float t) override;
    Ptr<Action> clone() const override;
};

class Hide : public InstantAction {
public:
    static Ptr<Hide> create();
    void update(float t) override;
    Ptr<Action> clone() const override;
};

class Delay : public TimedAction {
public:
    static Ptr<Delay> create(float d);
    void update(float) override {}
    Ptr<Action> clone() const override;

private:
    explicit Delay(float d) : TimedAction(d) {}
};

class Call : public InstantAction {
public:
    static Ptr<Call> create(std::function<void()> fn);
    void start(Node* t) override;
    void update(float t) override;
    Ptr<Action> clone() const override;

private:
    explicit Call(std::function<void()> fn) : fn_(std::move(fn)) {}
    std::function<void()> fn_;
    bool called_ = false;
};

// Removes the target from its parent (with cleanup).
class RemoveSelf : public InstantAction {
public:
    static Ptr<RemoveSelf> create();
    void update(float t) override;
    Ptr<Action> clone() const override;
};

// Parts one after another; duration = sum. Null parts are refused (null result).
class Sequence : public TimedAction {
public:
    static Ptr<Sequence> create(std::initializer_list<Ptr<TimedAction>> parts);
    static Ptr<Sequence> create(const std::vector<Ptr<TimedAction>>& parts);
    void start(Node* t) override;
    void stop() override;
    void step(float dt) override;
    void update(float t) override;
    bool isDone() const override;
    Ptr<Action> clone() const override;

private:
    explicit Sequence(std::vector<Ptr<TimedAction>> parts, float d);
    std::vector<Ptr<TimedAction>> parts_;
    size_t current_ = 0;
    bool started_ = false;
};

// Parts at the same time; duration = the longest part.
class Spawn : public TimedAction {
public:
    static Ptr<Spawn> create(std::initializer_list<Ptr<TimedAction>> parts);
    static Ptr<Spawn> create(const std::vector<Ptr<TimedAction>>& parts);
    void start(Node* t) override;
    void stop() override;
    void step(float dt) override;
    void update(float t) override;
    bool isDone() const override;
    Ptr<Action> clone() const override;

private:
    explicit Spawn(std::vector<Ptr<TimedAction>> parts, float d);
    std::vector<Ptr<TimedAction>> parts_;
    std::vector<bool> done_;
};

// Runs the inner action `times` times (times may be up to UINT_MAX).
class Repeat : public TimedAction {
public:
    static Ptr<Repeat> create(const Ptr<TimedAction>& inner, unsigned times);
    void start(Node* t) override;
    void stop() override;
    void step(float dt) override;
    void update(float t) override;
    bool isDone() const override;
    Ptr<Action> clone() const override;

private:
    Repeat(TimedAction* inner, unsigned times);
    Ptr<TimedAction> inner_;
    unsigned times_, done_ = 0;
    bool innerRunning_ = false;
};

// Repeats without end; keeps its period exactly (no drift). Its duration is
// infinite, so it can close a sequence ("slide in, then blink for ever") or
// run beside finite parts in a spawn; whatever follows it never starts.
class RepeatForever : public TimedAction {
public:
    static Ptr<RepeatForever> create(const Ptr<TimedAction>& inner);
    void start(Node* t) override;
    void stop() override;
    void step(float dt) override;
    void update(float) override {}
    bool isDone() const override { return stopped_; }
    Ptr<Action> clone() const override;

private:
    explicit RepeatForever(TimedAction* inner);
    Ptr<TimedAction> inner_;
    bool innerRunning_ = false;
};

class BounceOut : public EaseAction {
public:
    static Ptr<BounceOut> create(const Ptr<TimedAction>& inner);
    float ease(float t) const override;
    Ptr<Action> clone() const override;

private:
    using EaseAction::EaseAction;
};

class BackOut : public EaseAction {
public:
    static Ptr<BackOut> create(const Ptr<TimedAction>& inner);
    float ease(float t) const override;
    Ptr<Action> clone() const override;

private:
    using EaseAction::EaseAction;
};

// Frame animation for sprites: shows each image for `delay` seconds.
struct FrameAnimation {
    std::vector<std::string> frames;  // image file names
    float delay = 0.1f;
    unsigned loops = 1;
    bool restoreOriginal = false;  // put the first image back at the end
};

class Animate : public TimedAction {
public:
    static Ptr<Animate> create(const FrameAnimation& anim);
    void start(Node* t) override;
    void stop() override;
    void update(float t) override;
    Ptr<Action> clone() const override;

private:
    explicit Animate(const FrameAnimation& a);
    FrameAnimation anim_;
    int shown_ = -1;
    std::string original_;
};

}  // namespace eng
