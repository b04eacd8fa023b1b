// Shared steps for the menu and dress-up tests: entering a scene directly,
// finding where an element is on screen, and a few look-ups.
#pragma once

#include <string>

#include "engine/director.h"
#include "engine/node.h"
#include "support/harness.h"

namespace menus_test {

// Design point (origin bottom-left) at the middle of what `n` covers now.
inline eng::Vec2 screenCentre(const eng::Node* n) {
    const eng::Rect b = n->boundingBox();
    const eng::Vec2 mid(b.midX(), b.midY());
    return n->parent() ? n->parent()->toWorldSpace(mid) : mid;
}

// Launches the game and puts a fresh T in place of the splash, so the
// scene's own clock starts at a known frame (creation = now).
template <class T>
T* enter(GameHarness& h) {
    h.launch();
    eng::Director::get().replaceScene(T::createScene());
    h.frames(1);
    return h.layerAs<T>();
}

// Steps until the running scene is `name` and no transition runs, at most
// `limit` seconds. True when it got there.
inline bool stepUntilScene(GameHarness& h, const std::string& name, double limit = 6.0) {
    for (double t = 0; t < limit; t += GameHarness::kFrame) {
        if (!h.inTransition() && h.runningSceneName() == name) return true;
        h.frames(1);
    }
    return !h.inTransition() && h.runningSceneName() == name;
}

// The first direct child of `parent` of type T.
template <class T>
T* childOfType(const eng::Node* parent) {
    for (const auto& c : parent->children())
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

}  // namespace menus_test
