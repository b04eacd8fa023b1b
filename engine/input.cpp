// Touch and key dispatch: priority by what is drawn on top, claiming,
// swallowing, and the process-wide switch.
#include "engine/input.h"

#include <algorithm>
#include <unordered_map>

#include "engine/director.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/trace.h"

namespace eng {

namespace {

// Numbers nodes in drawing order: children with z < 0, the node, then the
// rest. Only nodes that have listeners are recorded.
void numberInDrawOrder(const Node* n, std::unordered_map<const Node*, int>& order, int& counter) {
    // Every visited node takes a number, with or without a listener, so numbers rise strictly in
    // drawing order. A node with children at z -1 and z 0 gets 1, the children 0 and 2. The first
    // loop stops at the first child with z >= 0, so the children must already be sorted by z.
    const auto& kids = n->children();
    size_t i = 0;
    for (; i < kids.size() && kids[i]->localZOrder() < 0; ++i)
        numberInDrawOrder(kids[i].get(), order, counter);
    auto it = order.find(n);
    if (it != order.end()) it->second = counter;
    ++counter;
    for (; i < kids.size(); ++i) numberInDrawOrder(kids[i].get(), order, counter);
}

bool isTouch(const Listener* l) { return dynamic_cast<const TouchListener*>(l) != nullptr; }

}  // namespace

void Dispatcher::addWithSceneGraphPriority(const Ptr<Listener>& l, Node* node) {
    if (!l || !node) {
        log("Dispatcher: listener with a null %s refused", l ? "node" : "listener");
        return;
    }
    // The node and priority are stored in the listener itself, so a second registration would
    // overwrite the first.
    if (l->registered_) {
        log("Dispatcher: listener already registered; refused");
        return;
    }
    l->node_ = node;
    l->priority_ = 0;
    l->registered_ = true;
    listeners_.emplace_back(l);
}

void Dispatcher::addWithFixedPriority(const Ptr<Listener>& l, int priority) {
    if (!l) {
        log("Dispatcher: null listener refused");
        return;
    }
    if (l->registered_) {
        log("Dispatcher: listener already registered; refused");
        return;
    }
    l->node_ = nullptr;
    l->priority_ = priority;
    l->registered_ = true;
    listeners_.emplace_back(l);
}

void Dispatcher::remove(Listener* l) {
    if (!l || !l->registered_) return;
    // The lists may hold the last references; this one keeps the listener alive until both have
    // been searched.
    Ptr<Listener> keep(l);
    // Event loops run over copies of the lists and test this flag, so a listener removed by a
    // handler is skipped for the rest of that event.
    l->registered_ = false;
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                    [&](const Ptr<Listener>& x) { return x.get() == l; }),
                     listeners_.end());
    claimers_.erase(std::remove_if(claimers_.begin(), claimers_.end(),
                                   [&](const Ptr<TouchListener>& x) { return x.get() == l; }),
                    claimers_.end());
}

void Dispatcher::removeForNode(Node* node) {
    if (!node) return;
    // Collected first because remove() erases from listeners_, which would invalidate the
    // iteration.
    std::vector<Ptr<Listener>> gone;
    for (const Ptr<Listener>& l : listeners_)
        if (l->node_ == node) gone.push_back(l);
    for (const Ptr<Listener>& l : gone) {
        remove(l.get());
        l->node_ = nullptr;
    }
}

void Dispatcher::removeAll() {
    for (const Ptr<Listener>& l : listeners_) l->registered_ = false;
    listeners_.clear();
    claimers_.clear();
}

void Dispatcher::setEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    // A touch claimed before the switch went off gets nothing more.
    if (!on) {
        claimers_.clear();
        // A count rather than a flag, so touchBegan() notices a switch-off even if a handler
        // switches on again before returning.
        ++switchOffs_;
    }
    traceEmit("input", {{"on", on}});
}

// Returns a snapshot that handlers can't disturb by adding or removing listeners: negative
// priorities first, then node listeners from the topmost down, then priorities of zero and above.
// Fixed priorities -5, -1, 0 and 3 put the node listeners between -1 and 0.
std::vector<Ptr<Listener>> Dispatcher::ordered(bool touch) const {
    std::vector<Ptr<Listener>> before, graph, after;
    std::unordered_map<const Node*, int> order;
    for (const Ptr<Listener>& l : listeners_) {
        if (!l->enabled_ || isTouch(l.get()) != touch) continue;
        if (l->node_) {
            if (!l->node_->isRunning()) continue;
            // -1 marks a node the walk has not reached; without a running scene all of them stay
            // so and are dropped below.
            order.emplace(l->node_, -1);
            graph.push_back(l);
        } else if (l->priority_ < 0) {
            before.push_back(l);
        } else {
            after.push_back(l);
        }
    }
    if (!graph.empty()) {
        if (Scene* root = Director::get().runningScene()) {
            int counter = 0;
            numberInDrawOrder(root, order, counter);
        }
        // Nodes outside the running scene (a scene being built) are not asked.
        graph.erase(std::remove_if(graph.begin(), graph.end(),
                                   [&](const Ptr<Listener>& l) { return order[l->node_] < 0; }),
                    graph.end());
        // Higher numbers are drawn later, hence on top, and are asked first. The stable sort keeps
        // listeners of one node in the order they were registered.
        std::stable_sort(graph.begin(), graph.end(), [&](const Ptr<Listener>& a, const Ptr<Listener>& b) {
            return order[a->node_] > order[b->node_];
        });
    }
    auto byPriority = [](const Ptr<Listener>& a, const Ptr<Listener>& b) {
        return a->priority_ < b->priority_;
    };
    std::stable_sort(before.begin(), before.end(), byPriority);
    std::stable_sort(after.begin(), after.end(), byPriority);
    before.insert(before.end(), graph.begin(), graph.end());
    before.insert(before.end(), after.begin(), after.end());
    return before;
}

void Dispatcher::touchBegan(Touch& t) {
    // Done before the enabled test, so claims of an earlier touch are dropped even while input is
    // off.
    claimers_.clear();
    if (!enabled_) return;
    // Switching off inside a handler takes effect for the next event: this
    // began still reaches everyone, but the touch then counts as lost.
    const unsigned offs = switchOffs_;
    for (const Ptr<Listener>& l : ordered(true)) {
        // An earlier handler of this same event may have removed or disabled this listener since
        // the snapshot.
        if (!l->registered_ || !l->enabled_) continue;
        // The static cast holds because ordered(true) keeps only listeners that pass isTouch().
        auto* tl = static_cast<TouchListener*>(l.get());
        if (!tl->onBegan || !tl->onBegan(&t)) continue;
        // A handler that removed its own listener must not claim: remove() ran before there was a
        // claim to erase.
        if (!tl->registered_) continue;
        claimers_.emplace_back(tl);
        // Only a claiming listener can swallow; those that claimed before it keep their claims.
        if (tl->swallowsTouches()) break;
    }
    // Off and on again within one handler leaves enabled_ true but the count one higher, so the
    // claims still go.
    if (switchOffs_ != offs) claimers_.clear();
}

void Dispatcher::touchMoved(Touch& t) {
    if (!enabled_) return;
    // Iterates a copy, since a handler may shrink claimers_ through remove() or setEnabled(false).
    const std::vector<Ptr<TouchListener>> claimers = claimers_;
    for (const Ptr<TouchListener>& l : claimers) {
        if (l->registered_ && l->enabled_ && l->onMoved) l->onMoved(&t);
    }
}

void Dispatcher::finishTouch(Touch& t, std::function<void(Touch*)> TouchListener::*handler) {
    std::vector<Ptr<TouchListener>> claimers;
    // Emptying claimers_ before any handler runs ends the claims even when input is off.
    claimers.swap(claimers_);
    if (!enabled_) return;
    for (const Ptr<TouchListener>& l : claimers) {
        const auto& h = (*l).*handler;
        if (l->registered_ && l->enabled_ && h) h(&t);
    }
}

void Dispatcher::touchEnded(Touch& t) { finishTouch(t, &TouchListener::onEnded); }

void Dispatcher::touchCancelled(Touch& t) { finishTouch(t, &TouchListener::onCancelled); }

void Dispatcher::keyPressed(KeyCode k) {
    if (!enabled_) return;
    // Keys have no claiming or swallowing: each enabled key listener in the snapshot with a
    // handler gets the event.
    for (const Ptr<Listener>& l : ordered(false)) {
        auto* kl = dynamic_cast<KeyListener*>(l.get());
        if (kl && kl->registered_ && kl->enabled_ && kl->onPressed) kl->onPressed(k);
    }
}

void Dispatcher::keyReleased(KeyCode k) {
    if (!enabled_) return;
    for (const Ptr<Listener>& l : ordered(false)) {
        auto* kl = dynamic_cast<KeyListener*>(l.get());
        if (kl && kl->registered_ && kl->enabled_ && kl->onReleased) kl->onReleased(k);
    }
}

}  // namespace eng
