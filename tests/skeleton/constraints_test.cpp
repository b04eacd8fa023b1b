// Constraints: the order they are solved in, ik under uneven scale,
// transform and path constraints, with expected world positions.

#include <cmath>
#include <string>
#include <vector>

#include "skeleton_support.h"

using skel::SkeletonNode;

namespace {

void expectNear(eng::Vec2 got, eng::Vec2 want, float tol = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
}

eng::Vec2 towards(eng::Vec2 from, eng::Vec2 to, float len) {
    float dx = to.x - from.x, dy = to.y - from.y, d = std::hypot(dx, dy);
    return {from.x + dx / d * len, from.y + dy / d * len};
}

class Constraints : public skel_test::SkeletonTest {
protected:
    eng::Ptr<SkeletonNode> load(const std::string& json) {
        return SkeletonNode::createFromFiles(json, "hero.atlas", 1);
    }
};

TEST_F(Constraints, WithoutOrderFieldsALegIsSolvedBeforeItsFoot) {
    // The foot's constraint comes first in the file (by name); solved by
    // depth, the leg is placed first and the foot then aims from the ankle.
    auto n = load("ik_order.json");
    ASSERT_TRUE(n);
    for (float t : {0.0f, 0.5f, 1.0f}) {
        SCOPED_TRACE(t);
        n->setAnimation(0, "Walk", false);
        n->update(t);
        eng::Vec2 ankle = n->bonePosition("ankle-target");
        expectNear(n->bonePosition("foot"), ankle);
        expectNear(n->bonePosition("toe"), towards(ankle, n->bonePosition("toe-target"), 10));
    }
}

TEST_F(Constraints, OrderFieldsAreFollowedAsGiven) {
    // The same rig with "order" asking for the foot first: the leg then
    // carries the foot away from where it aimed.
    std::string text = *eng::Files::get().readText("ik_order.json");
    auto put = [&](const std::string& name, int order) {
        std::string key = "\"name\": \"" + name + "\",";
        text.replace(text.find(key), key.size(), key + " \"order\": " + std::to_string(order) + ",");
    };
    put("a-foot", 0);
    put("b-leg", 1);
    write("ordered.json", text);
    auto n = load("ordered.json");
    ASSERT_TRUE(n);
    eng::Vec2 ankle = n->bonePosition("ankle-target");
    expectNear(n->bonePosition("foot"), ankle);
    eng::Vec2 aimed = towards(ankle, n->bonePosition("toe-target"), 10);
    eng::Vec2 toe = n->bonePosition("toe");
    EXPECT_GT(std::hypot(toe.x - aimed.x, toe.y - aimed.y), 1.0f);
}

TEST_F(Constraints, TwoBoneIkReachesUnderAnUnevenlyScaledParent) {
    auto n = load("ik_scaled.json");
    ASSERT_TRUE(n);
    for (float t : {0.0f, 0.3f, 0.7f, 1.0f, 1.5f, 2.0f}) {
        SCOPED_TRACE(t);
        n->setAnimation(0, "Sweep", false);
        n->update(t);
        expectNear(n->bonePosition("hand"), n->bonePosition("target"), 0.01f);
    }
}

}  // namespace
