// Per-frame updates and keyed interval callbacks. Node::schedule* are the
// usual entry points; this is the machinery behind them, one per director.
//
// Order within a frame: all per-frame updates (in order of scheduling), then
// keyed callbacks (in order of scheduling). Unscheduling from inside a
// callback (even all callbacks of the same target) is safe; callbacks added
// during the pass first run in the next frame.
//
// Interval callbacks fire once per elapsed interval and carry the remainder
// over, so they do not drift; a large delta fires them once per interval
// passed (at most 60 times per frame). The first call comes after `delay`
// when it is positive, else after `interval`.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/node.h"

namespace eng {

class Scheduler {
public:
    Scheduler();
    ~Scheduler();
    using Callback = std::function<void(float)>;

    void scheduleUpdate(Node* target);
    void unscheduleUpdate(Node* target);
    // target may be null for engine-level callbacks (then key is global).
    void schedule(Callback cb, Node* target, const std::string& key, float interval, unsigned repeat,
                  float delay, bool paused);
    bool isScheduled(Node* target, const std::string& key) const;
    void unschedule(Node* target, const std::string& key);
    void unscheduleAllFor(Node* target);         // keyed callbacks only
    void unscheduleEverythingFor(Node* target);  // callbacks and update
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(Node* target) const;

    void update(float dt);
    size_t callbackCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
