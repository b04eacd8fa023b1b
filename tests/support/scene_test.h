// The fixture a scene's test file starts from:
//
//     class GirlMainViewTest : public SceneTest<GirlMainView> {};
//     TEST_F(GirlMainViewTest, ...) { tapOn(scene->nextButton()); h.step(0.6); ... }
//     TEST_F(ShowGiftTest, ...) { Which_Dress_Selected = 2; reenter(); ... }
//
// SetUp launches the game headless (GameHarness) and puts a fresh scene in
// place of the splash, so the scene's own clock starts at a known frame.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/director.h"
#include "engine/node.h"
#include "support/harness.h"

namespace scene_test {

// Design point (origin bottom-left) at the middle of what `n` covers now.
inline eng::Vec2 screenCentre(const eng::Node* n) {
    const eng::Rect b = n->boundingBox();
    const eng::Vec2 mid(b.midX(), b.midY());
    return n->parent() ? n->parent()->toWorldSpace(mid) : mid;
}

// What `n` covers on the screen now, in design units (the box a `dump`
// gives it).
inline eng::Rect screenBox(const eng::Node* n) {
    const eng::Rect b = n->boundingBox();
    const eng::Node* p = n->parent();
    const eng::Vec2 lo = p ? p->toWorldSpace({b.minX(), b.minY()}) : eng::Vec2(b.minX(), b.minY());
    const eng::Vec2 hi = p ? p->toWorldSpace({b.maxX(), b.maxY()}) : eng::Vec2(b.maxX(), b.maxY());
    return {std::min(lo.x, hi.x), std::min(lo.y, hi.y), std::abs(hi.x - lo.x), std::abs(hi.y - lo.y)};
}

// Launches the game and puts a fresh T in place of the splash (creation =
// now).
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

}  // namespace scene_test

template <class T>
class SceneTest : public ::testing::Test {
protected:
    GameHarness h;
    T* scene = nullptr;

    void SetUp() override {
        scene = scene_test::enter<T>(h);
        ASSERT_NE(scene, nullptr);
    }
    // A tap at the middle of what `n` covers now.
    void tapOn(const eng::Node* n) {
        ASSERT_NE(n, nullptr);
        h.tap(scene_test::screenCentre(n));
    }
    bool stepUntilScene(const std::string& name, double limit = 6.0) {
        return scene_test::stepUntilScene(h, name, limit);
    }
    // A fresh T in place of the running scene (creation = now), for a test
    // that first sets the globals the scene reads when it is made.
    T* reenter() {
        eng::Director::get().replaceScene(T::createScene());
        h.frames(1);
        scene = h.layerAs<T>();
        return scene;
    }
};
