// Action base classes and the action manager.
#include "engine/action.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "engine/log.h"

namespace eng {

namespace {
// Accumulated float deltas land a hair off the duration; this much short
// still counts as the end (60 steps of 1/60 s end a 1 s action).
constexpr double kEndTolerance = 1e-4;
}  // namespace

// --- Action -------------------------------------------------------------------

void Action::start(Node* target) {
    // target_ is a plain pointer that owns nothing. Overrides call this first, because it also
    // clears the stopped mark, which lets a finished action be started again, as Repeat does with
    // its inner action.
    target_ = target;
    stopped_ = false;
}

// Overrides that still need the node do their work before calling this, since target_ is null
// afterwards. ActionManager::remove() looks an action up through its target, so a stopped action
// is no longer found there.
void Action::stop() {
    target_ = nullptr;
    stopped_ = true;
}

// --- TimedAction ----------------------------------------------------------------

TimedAction::TimedAction(float duration) : duration_(std::max(0.0f, duration)) {}

void TimedAction::start(Node* target) {
    Action::start(target);
    elapsed_ = 0;
    // Keeps an action of duration 0 from reporting done before its first step, so update(1) still
    // runs.
    firstStep_ = true;
}

// Turns elapsed time into a share of the duration: 0.5 s into a 2 s action gives t = 0.25. A
// duration of 0 takes the first branch for a dt of 0 or more, so such a step never divides by
// zero.
void TimedAction::step(float dt) {
    firstStep_ = false;
    elapsed_ += dt;
    float t;
    if (elapsed_ >= double(duration_) - kEndTolerance) t = 1;
    else t = float(std::clamp(elapsed_ / double(duration_), 0.0, 1.0));
    update(t);
}

bool TimedAction::isDone() const {
    return stopped_ || (!firstStep_ && elapsed_ >= double(duration_) - kEndTolerance);
}

// --- EaseAction -------------------------------------------------------------------

EaseAction::EaseAction(TimedAction* inner) : TimedAction(inner ? inner->duration() : 0), inner_(inner) {}

// The inner action is bound to the same node but is not stepped from here: the wrapper's own clock
// runs, and update() hands the inner action its progress.
void EaseAction::start(Node* target) {
    TimedAction::start(target);
    inner_->start(target);
}

// Ends the inner action first, and skips it when it is already stopped so that its stop() does not
// run twice.
void EaseAction::stop() {
    if (inner_ && !inner_->isStopped()) inner_->stop();
    TimedAction::stop();
}

void EaseAction::update(float t) {
    // The ends are exact whatever the curve's rounding.
    if (t >= 1) inner_->update(1);
    else if (t <= 0) inner_->update(0);
    else inner_->update(ease(t));
}

// --- ActionManager ------------------------------------------------------------------

struct ActionManager::Entry {
    // Null once forget() has dropped the node; the entry itself stays in entries_ until the sweep
    // in update().
    Node* target = nullptr;
    std::vector<Ptr<Action>> actions;  // null slots are removed ones, compacted after a pass
    // A paused entry survives the sweep even without actions, so a node paused early stays paused
    // for actions added later.
    bool paused = false;
};

struct ActionManager::Impl {
    // For lookup only: entries_ owns the entries, and its unique_ptrs keep each Entry at one
    // address while the vector grows.
    std::unordered_map<Node*, Entry*> byTarget;
    bool updating = false;
    bool needsCompaction = false;
};

ActionManager::ActionManager() = default;
// Defined where Entry is complete, which unique_ptr needs to delete it. Actions still listed are
// released without stop().
ActionManager::~ActionManager() = default;

ActionManager::Entry& ActionManager::entryFor(Node* target) {
    if (!impl_) impl_ = std::make_shared<Impl>();
    // A reference into the map, so setting e below also fills the map slot. A new key begins as a
    // null pointer.
    Entry*& e = impl_->byTarget[target];
    if (!e) {
        entries_.push_back(std::make_unique<Entry>());
        e = entries_.back().get();
        e->target = target;
    }
    return *e;
}

void ActionManager::add(Action* a, Node* target) {
    if (!a || !target) {
        log("ActionManager: null %s refused", a ? "target" : "action");
        return;
    }
    Entry* e = &entryFor(target);
    for (const Ptr<Action>& x : e->actions) {
        if (x.get() == a) {
            log("ActionManager: the action already runs on this node; refused");
            return;
        }
    }
    Ptr<Action> keep(a);
    // Listed before start() runs, so code reached from start() can already find the action with
    // byTag() or count().
    e->actions.push_back(keep);
    a->start(target);
}

void ActionManager::remove(Action* a) {
    if (!a || !impl_) return;
    Node* t = a->target();
    auto it = impl_->byTarget.find(t);
    if (it == impl_->byTarget.end()) return;
    Entry* e = it->second;
    for (Ptr<Action>& x : e->actions) {
        if (x.get() == a) {
            // The slot is emptied before stop(), so game code run by stop() no longer sees the
            // action, and keep holds it until stop() returns. Erasing the slot here would shift
            // the indexes that update() may be walking.
            Ptr<Action> keep = std::move(x);
            x = nullptr;
            impl_->needsCompaction = true;
            keep->stop();
            break;
        }
    }
}

// Removes only the first match, in the order added. Untagged actions carry -1, so that tag picks
// the first untagged one.
void ActionManager::removeByTag(int tag, Node* target) {
    if (Action* a = byTag(tag, target)) remove(a);
}

void ActionManager::removeAll(Node* target) {
    if (!impl_) return;
    auto it = impl_->byTarget.find(target);
    if (it == impl_->byTarget.end()) return;
    Entry* e = it->second;
    // stop() may run game code that adds or removes actions; take them out first.
    std::vector<Ptr<Action>> gone;
    for (Ptr<Action>& x : e->actions)
        if (x) gone.push_back(std::move(x));
    for (Ptr<Action>& x : e->actions) x = nullptr;
    impl_->needsCompaction = true;
    for (Ptr<Action>& a : gone) a->stop();
}

void ActionManager::forget(Node* target) {
    if (!impl_) return;
    auto it = impl_->byTarget.find(target);
    if (it == impl_->byTarget.end()) return;
    Entry* e = it->second;
    std::vector<Ptr<Action>> gone;
    // Leaves an empty list behind, so a pass that is stepping this entry stops at its size check.
    gone.swap(e->actions);
    e->target = nullptr;
    impl_->byTarget.erase(it);
    impl_->needsCompaction = true;
    // `gone` released here without stop(): nothing may touch the dying node.
}

Action* ActionManager::byTag(int tag, Node* target) const {
    if (!impl_) return nullptr;
    auto it = impl_->byTarget.find(target);
    if (it == impl_->byTarget.end()) return nullptr;
    for (const Ptr<Action>& x : it->second->actions)
        if (x && x->tag() == tag) return x.get();
    return nullptr;
}

int ActionManager::count(Node* target) const {
    if (!impl_) return 0;
    auto it = impl_->byTarget.find(target);
    if (it == impl_->byTarget.end()) return 0;
    int n = 0;
    for (const Ptr<Action>& x : it->second->actions)
        if (x) ++n;
    return n;
}

void ActionManager::pauseTarget(Node* target) {
    if (!target) return;
    entryFor(target).paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (!impl_) return;
    auto it = impl_->byTarget.find(target);
    if (it != impl_->byTarget.end()) it->second->paused = false;
}

void ActionManager::update(float dt) {
    if (!impl_) return;
    Impl& im = *impl_;
    // A nested call, made from an action's step, steps nothing and returns below without sweeping,
    // so the outer pass keeps its indexes.
    if (!im.updating) {
        im.updating = true;
        // Entries and actions added during the pass are not stepped until next frame.
        const size_t nEntries = entries_.size();
        for (size_t i = 0; i < nEntries; ++i) {
            Entry* e = entries_[i].get();
            if (!e->target || e->paused || !e->target->isRunning()) continue;
            Ptr<Node> holdTarget(e->target);  // an action may remove its node from the tree
            const size_t nActions = e->actions.size();
            for (size_t j = 0; j < nActions && j < e->actions.size(); ++j) {
                // A second reference, because the step may clear this slot or make the vector
                // reallocate.
                Ptr<Action> a = e->actions[j];
                if (!a) continue;
                a->step(dt);
                // The slot is compared again because step() may have removed or forgotten this
                // action, and then it must not be stopped here.
                if (j < e->actions.size() && e->actions[j].get() == a.get() && a->isDone()) {
                    e->actions[j] = nullptr;
                    im.needsCompaction = true;
                    a->stop();
                }
                if (!e->target) break;  // forgotten during the step
            }
        }
        im.updating = false;
    }
    // Removed slots and entries are swept once per frame, not per removal.
    if (!im.needsCompaction || im.updating) return;
    im.needsCompaction = false;
    for (auto& e : entries_) {
        auto& v = e->actions;
        v.erase(std::remove_if(v.begin(), v.end(), [](const Ptr<Action>& a) { return !a; }), v.end());
    }
    // Has to follow the slot compaction above, since it tests for an empty list.
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [&](const std::unique_ptr<Entry>& e) {
                                      if (e->target && (!e->actions.empty() || e->paused)) return false;
                                      // A forgotten entry has no target and leaves the map alone:
                                      // the same address may by now belong to a newer entry.
                                      if (e->target) im.byTarget.erase(e->target);
                                      return true;
                                  }),
                   entries_.end());
}

size_t ActionManager::totalCount() const {
    size_t n = 0;
    for (const auto& e : entries_)
        for (const Ptr<Action>& a : e->actions)
            if (a) ++n;
    return n;
}

}  // namespace eng
