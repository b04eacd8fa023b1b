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

namespace {

TEST_F(Constraints, TransformConstraintsInEachMode) {
    auto n = load("transform.json");
    ASSERT_TRUE(n);
    const float c15 = std::cos(15 * eng::kPi / 180), s15 = std::sin(15 * eng::kPi / 180);
    const float c40 = std::cos(40 * eng::kPi / 180), s40 = std::sin(40 * eng::kPi / 180);
    struct Case {
        const char* bone;
        eng::Vec2 at;
    };
    const Case cases[] = {
        // World, absolute: on the leader's (5, 0), turned as it is plus 15.
        {"wa", {10 + 10 * std::sqrt(0.75f), 25}},
        {"wa-tip", {10 + 10 * std::sqrt(0.75f) + 10 * std::sqrt(0.5f), 25 + 10 * std::sqrt(0.5f)}},
        // World scale half way to the leader's 2.
        {"ws-tip", {-5, 0}},
        // World, relative: the leader's 30 degrees added.
        {"wr-tip", {10 * std::sqrt(0.75f), 45}},
        // Local, relative: 10 + 30 degrees, half the leader's (10, 20) added.
        {"lr", {5, -10}},
        {"lr-tip", {5 + 10 * c40, -10 + 10 * s40}},
        // Local, absolute: half way to 30 degrees, the leader's scale 2.
        {"la-tip", {20 * c15, -40 + 20 * s15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bone);
        expectNear(n->bonePosition(c.bone), c.at);
    }
    // Keys: mixes at 0, then rotation coming back half way.
    n->setAnimation(0, "Off", false);
    n->update(0);
    expectNear(n->bonePosition("wa-tip"), {10, 0});
    n->update(0.5f);
    float r = 0.5f * 45 * eng::kPi / 180;
    expectNear(n->bonePosition("wa-tip"), {10 * std::cos(r), 10 * std::sin(r)});
}

}  // namespace
