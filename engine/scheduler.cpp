// Per-frame updates and keyed callbacks.
#include "engine/scheduler.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "engine/log.h"

namespace eng {

namespace {

constexpr double kTolerance = 1e-4;  // float deltas summed in double land a hair short
constexpr int kMaxCallsPerFrame = 60;

// `removed` only marks the entry; it stays in the list until compact(), so the indexes of a
// running pass do not shift.
struct UpdateEntry {
    Node* target = nullptr;
    bool paused = false;
    bool removed = false;
};

struct Timer {
    Node* target = nullptr;
    std::string key;
    Scheduler::Callback cb;
    float interval = 0;
    // Calls after the first one: 0 gives a single call, 2 gives three.
    unsigned repeat = kRepeatForever;
    float delay = 0;
    bool waitDelay = false;  // the first call waits for `delay`
    double elapsed = 0;
    unsigned long long calls = 0;
    bool paused = false;
    bool removed = false;
};

}  // namespace

// The vectors own the entries and give the calling order; the maps point into them by target and
// hold only entries not yet removed. Each entry is allocated on its own, so these pointers stay
// valid when a vector grows.
struct Scheduler::Impl {
    std::vector<std::unique_ptr<UpdateEntry>> updates;
    std::unordered_map<Node*, UpdateEntry*> updateOf;
    std::vector<std::unique_ptr<Timer>> timers;
    std::unordered_map<Node*, std::vector<Timer*>> timersOf;
    // Remembers the pause itself, so that what is scheduled for a paused target later starts
    // paused too.
    std::unordered_set<Node*> pausedTargets;
    bool updating = false;
    bool dirty = false;

    Timer* find(Node* target, const std::string& key) const {
        auto it = timersOf.find(target);
        if (it == timersOf.end()) return nullptr;
        for (Timer* t : it->second)
            if (!t->removed && t->key == key) return t;
        return nullptr;
    }

    // Takes the timer out of the lookup at once, which frees its key for a new schedule(), but
    // leaves the object alive, since its callback may be the one running.
    void removeTimer(Timer* t) {
        if (t->removed) return;
        t->removed = true;
        auto it = timersOf.find(t->target);
        if (it != timersOf.end()) {
            auto& v = it->second;
            v.erase(std::remove(v.begin(), v.end(), t), v.end());
            if (v.empty()) timersOf.erase(it);
        }
        dirty = true;
    }

    void compact() {
        if (updating || !dirty) return;
        dirty = false;
        // Callbacks are destroyed only here, after the frame's pass, never
        // while one of them runs; once per frame keeps big cleanups linear.
        timers.erase(std::remove_if(timers.begin(), timers.end(), [](const auto& t) { return t->removed; }),
                     timers.end());
        updates.erase(
            std::remove_if(updates.begin(), updates.end(), [](const auto& u) { return u->removed; }),
            updates.end());
    }

    // A skipped timer gains no elapsed time, so it goes on later from where it stood. Callbacks
    // without a target depend on their own pause flag alone.
    bool skip(Node* target, bool paused) const { return paused || (target && !target->isRunning()); }

    // Runs the timer's due calls for this frame.
    void tick(Timer* t, float dt) {
        // With interval 0.1 and nothing pending, a dt of 0.25 gives two calls and leaves 0.05 for
        // the next frame.
        t->elapsed += dt;
        int calls = 0;
        if (t->waitDelay) {
            if (t->elapsed + kTolerance < t->delay) return;
            // Time beyond the delay counts towards the interval: with delay 0.5, interval 0.2 and
            // a dt of 0.75, the first call leaves 0.25, a second follows in the same frame and
            // 0.05 remains.
            t->elapsed -= t->delay;
            t->waitDelay = false;
            if (!fire(t, t->delay)) return;
            if (t->interval <= 0) {
                t->elapsed = 0;
                return;  // every-frame callbacks go on next frame
            }
            calls = 1;
        }
        if (t->interval <= 0) {
            t->elapsed = 0;
            fire(t, dt);
            return;
        }
        while (t->elapsed + kTolerance >= t->interval) {
            if (calls >= kMaxCallsPerFrame) {
                // A stall: drop what is too far behind rather than spiral.
                t->elapsed = std::fmod(t->elapsed, double(t->interval));
                break;
            }
            t->elapsed -= t->interval;
            ++calls;
            if (!fire(t, t->interval)) return;
        }
    }

    // False when the timer is gone after the call.
    bool fire(Timer* t, float dt) {
        ++t->calls;
        const bool last = t->repeat != kRepeatForever && t->calls > (unsigned long long)t->repeat;
        // Finished timers leave before their last call, so the callback may
        // schedule the same key afresh.
        if (last) removeTimer(t);
        // Keeps the node alive until the callback returns, even if the callback lets go of the
        // last other reference.
        Ptr<Node> hold(t->target);
        if (t->cb) t->cb(dt);
        // Reading `t` is still valid here, because compact() destroys nothing while a pass runs.
        return !t->removed;
    }
};

Scheduler::Scheduler() : impl_(std::make_unique<Impl>()) {}
Scheduler::~Scheduler() = default;

void Scheduler::scheduleUpdate(Node* target) {
    if (!target) {
        log("Scheduler::scheduleUpdate: null node refused");
        return;
    }
    Impl& im = *impl_;
    // One update entry per node: asking again changes neither its place in the order nor its
    // pause.
    if (im.updateOf.count(target)) return;
    im.updates.push_back(std::make_unique<UpdateEntry>());
    UpdateEntry* e = im.updates.back().get();
    e->target = target;
    e->paused = im.pausedTargets.count(target) > 0;
    im.updateOf[target] = e;
}

void Scheduler::unscheduleUpdate(Node* target) {
    Impl& im = *impl_;
    auto it = im.updateOf.find(target);
    if (it == im.updateOf.end()) return;
    it->second->removed = true;
    // Gone from the map at once, so the node may be scheduled again in the same pass; it then gets
    // a new entry at the end.
    im.updateOf.erase(it);
    im.dirty = true;
}

void Scheduler::schedule(Callback cb, Node* target, const std::string& key, float interval, unsigned repeat,
                         float delay, bool paused) {
    Impl& im = *impl_;
    // Not a number, infinite or negative counts as 0, which means every frame for the interval and
    // no wait for the delay.
    if (!std::isfinite(interval) || interval < 0) interval = 0;
    if (!std::isfinite(delay) || delay < 0) delay = 0;
    // A key already scheduled for this target takes only the new interval; the callback, repeat,
    // delay and pause passed in are ignored.
    if (Timer* t = im.find(target, key)) {
        t->interval = interval;  // the pending time stays as it is
        return;
    }
    im.timers.push_back(std::make_unique<Timer>());
    Timer* t = im.timers.back().get();
    t->target = target;
    t->key = key;
    t->cb = std::move(cb);
    t->interval = interval;
    t->repeat = repeat;
    t->delay = delay;
    t->waitDelay = delay > 0;
    t->paused = paused || (target && im.pausedTargets.count(target) > 0);
    im.timersOf[target].push_back(t);
}

bool Scheduler::isScheduled(Node* target, const std::string& key) const {
    return impl_->find(target, key) != nullptr;
}

void Scheduler::unschedule(Node* target, const std::string& key) {
    if (Timer* t = impl_->find(target, key)) {
        impl_->removeTimer(t);
    }
}

void Scheduler::unscheduleAllFor(Node* target) {
    Impl& im = *impl_;
    auto it = im.timersOf.find(target);
    if (it == im.timersOf.end()) return;
    // A copy, because removeTimer() erases from the stored list and drops it from the map once it
    // is empty.
    const std::vector<Timer*> list = it->second;
    for (Timer* t : list) im.removeTimer(t);
}

void Scheduler::unscheduleEverythingFor(Node* target) {
    unscheduleAllFor(target);
    unscheduleUpdate(target);
    // Targets are known by address alone, so a pause left behind would also hold for a later node
    // at the same address.
    impl_->pausedTargets.erase(target);
}

void Scheduler::pauseTarget(Node* target) {
    if (!target) return;
    Impl& im = *impl_;
    im.pausedTargets.insert(target);
    if (auto it = im.updateOf.find(target); it != im.updateOf.end()) it->second->paused = true;
    if (auto it = im.timersOf.find(target); it != im.timersOf.end())
        for (Timer* t : it->second) t->paused = true;
}

// Also releases timers that were scheduled with `paused` set, not only those stopped by
// pauseTarget().
void Scheduler::resumeTarget(Node* target) {
    Impl& im = *impl_;
    im.pausedTargets.erase(target);
    if (auto it = im.updateOf.find(target); it != im.updateOf.end()) it->second->paused = false;
    if (auto it = im.timersOf.find(target); it != im.timersOf.end())
        for (Timer* t : it->second) t->paused = false;
}

bool Scheduler::isTargetPaused(Node* target) const { return impl_->pausedTargets.count(target) > 0; }

void Scheduler::update(float dt) {
    Impl& im = *impl_;
    // A call from inside a callback does nothing, so passes never nest.
    if (im.updating) return;
    im.updating = true;
    // What is added during the pass first runs next frame.
    const size_t nUpdates = im.updates.size();
    for (size_t i = 0; i < nUpdates; ++i) {
        // Fetched by index each time, since a callback may add entries and make the vector move
        // its storage.
        UpdateEntry* e = im.updates[i].get();
        if (e->removed || im.skip(e->target, e->paused)) continue;
        Ptr<Node> hold(e->target);
        e->target->update(dt);
    }
    const size_t nTimers = im.timers.size();
    for (size_t i = 0; i < nTimers; ++i) {
        Timer* t = im.timers[i].get();
        // `removed` is tested first: the target of a removed timer may no longer exist and must
        // not be asked anything.
        if (t->removed || im.skip(t->target, t->paused)) continue;
        im.tick(t, dt);
    }
    im.updating = false;
    im.compact();
}

// Counts keyed callbacks only, not per-frame updates, and leaves out removed ones still waiting
// for compact().
size_t Scheduler::callbackCount() const {
    size_t n = 0;
    for (const auto& t : impl_->timers)
        if (!t->removed) ++n;
    return n;
}

}  // namespace eng
