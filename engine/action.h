// Actions: timed changes of a node, run by the action manager each frame.
//
// Timing: an action started in frame N is first stepped in frame N+1 with
// that frame's delta (actions step before per-frame updates and schedules).
// A timed action of duration d reaches its end in the frame where its
// accumulated time reaches d (within 1e-4 s, so 60 steps of 1/60 s end a 1 s
// action), and then shows its exact end state (update(1)). Time left over in
// that frame carries into the next part of a sequence. stop() is called on
// every action that ends, that is removed by stop / stopAll, and on the
// running part of a sequence when the sequence moves past it or is stopped.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/node.h"
#include "engine/ref.h"

namespace eng {

class Action : public Ref {
public:
    // Binds the action to its target and resets its time. Called by runAction
    // and by composite actions when a part starts.
    virtual void start(Node* target);
    // Ends the action; after this isDone() is true. Default: forgets the target.
    virtual void stop();
    // Advances by dt seconds.
    virtual void step(float dt) = 0;
    virtual bool isDone() const = 0;
    virtual Ptr<Action> clone() const = 0;

    Node* target() const { return target_; }
    // True between stop() and the next start().
    bool isStopped() const { return stopped_; }
    void setTag(int t) { tag_ = t; }
    int tag() const { return tag_; }

protected:
    Node* target_ = nullptr;  // not owned: a node owns its running actions
    int tag_ = -1;
    bool stopped_ = false;  // set by stop(), cleared by start()
};

// Actions that take a duration. Subclasses implement update(t) for t in
// [0, 1]; step() turns elapsed time into t. Game code derives its own timed
// actions from this (start, update, stop, clone).
class TimedAction : public Action {
public:
    float duration() const { return duration_; }
    double elapsed() const { return elapsed_; }
    void start(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    // t in [0, 1]; 1 is the exact end state.
    virtual void update(float t) = 0;

protected:
    explicit TimedAction(float duration);
    float duration_ = 0;
    double elapsed_ = 0;
    bool firstStep_ = true;
};

// Duration 0: update(1) in the first step.
class InstantAction : public TimedAction {
protected:
    InstantAction() : TimedAction(0) {}
};

// Wrapper for eases: runs `inner` with t mapped through ease().
class EaseAction : public TimedAction {
public:
    void start(Node* target) override;
    void stop() override;
    void update(float t) override;
    virtual float ease(float t) const = 0;

protected:
    explicit EaseAction(TimedAction* inner);
    Ptr<TimedAction> inner_;
};

// Owns the running actions of every node. One per director.
class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    void add(Action* a, Node* target);
    void remove(Action* a);
    void removeByTag(int tag, Node* target);
    void removeAll(Node* target);
    // Drops the target's actions without stopping them (the node is being
    // destroyed, so stop() must not reach it).
    void forget(Node* target);
    Action* byTag(int tag, Node* target) const;
    int count(Node* target) const;
    // Paused targets are skipped (nodes not running, or paused by the director).
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    // Steps every running action once; actions added during the step start
    // next frame; finished actions are stopped and removed.
    void update(float dt);
    size_t totalCount() const;

private:
    struct Entry;
    Entry& entryFor(Node* target);  // finds or makes the target's entry
    std::vector<std::unique_ptr<Entry>> entries_;
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

}  // namespace eng
