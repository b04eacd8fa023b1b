// A wait a scene keeps under a name of its own (an input cooldown, a
// button's lock, a praise held back): it runs on a node of the scene as any
// action does, so it stops with that node's actions and the dumps count it,
// but whether it is still under way is asked of the wait itself, never of
// whatever else that node happens to run.
//
//     Cooldown cooldown_;
//     cooldown_.start(sky_, beat::delay(1.0f));
//     if (cooldown_.running()) return true;
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/action.h"
#include "engine/node.h"

class Cooldown {
public:
    // Runs `wait` on `node` (nothing without a node); it runs beside any
    // wait started before, and the cooldown lasts until the last has ended.
    void start(eng::Node* node, eng::Ptr<eng::TimedAction> wait) {
        if (!node || !wait) return;
        std::erase_if(waits_, [](const eng::Ptr<eng::TimedAction>& w) { return w->isDone(); });
        node->runAction(wait.get());
        waits_.push_back(std::move(wait));
    }
    bool running() const {
        return std::any_of(waits_.begin(), waits_.end(),
                           [](const eng::Ptr<eng::TimedAction>& w) { return !w->isDone(); });
    }

private:
    std::vector<eng::Ptr<eng::TimedAction>> waits_;
};
