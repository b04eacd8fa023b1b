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
        // World shear: the y axis leans as the target's (20) plus 10.
        {"sh-up", {40 + 10 * std::cos(120 * eng::kPi / 180), 10 * std::sin(120 * eng::kPi / 180)}},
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

namespace {

// Distances along cubic bezier curves as the format measures them: each
// curve's length by 4 chords finds the curve a distance falls in (and the
// path's length); the same share of the curve's length by 10 chords, walked
// chord by chord, places the point inside it. In double precision.
struct RefPath {
    std::vector<eng::Vec2> ctrl;  // every curve's four control points
    std::vector<double> ends;     // length at the end of each curve
    bool closed = false;
    RefPath(const std::vector<float>& v, bool closedPath) : closed(closedPath) {
        size_t anchors = v.size() / 6, curves = closed ? anchors : anchors - 1;
        auto p = [&](size_t k) {
            k %= 3 * anchors;
            return eng::Vec2{v[2 * k], v[2 * k + 1]};
        };
        for (size_t c = 0; c < curves; ++c) {
            for (size_t k = 1; k <= 4; ++k) ctrl.push_back(p(3 * c + k));
            ends.push_back((ends.empty() ? 0 : ends.back()) + chords(c, 4).back());
        }
    }
    eng::Vec2 at(size_t c, double t) const {
        const eng::Vec2* q = &ctrl[4 * c];
        double u = 1 - t, w[4] = {u * u * u, 3 * u * u * t, 3 * u * t * t, t * t * t};
        double x = 0, y = 0;
        for (int k = 0; k < 4; ++k) {
            x += w[k] * q[k].x;
            y += w[k] * q[k].y;
        }
        return {float(x), float(y)};
    }
    // Cumulative lengths of n even chords of curve c.
    std::vector<double> chords(size_t c, int n) const {
        std::vector<double> out;
        eng::Vec2 last = at(c, 0);
        for (int i = 1; i <= n; ++i) {
            eng::Vec2 q = at(c, double(i) / n);
            out.push_back((out.empty() ? 0 : out.back()) + std::hypot(q.x - last.x, q.y - last.y));
            last = q;
        }
        return out;
    }
    float length() const { return float(ends.back()); }
    eng::Vec2 point(double dist) const {
        if (closed) dist = std::fmod(std::fmod(dist, ends.back()) + ends.back(), ends.back());
        size_t c = size_t(std::lower_bound(ends.begin(), ends.end(), dist) - ends.begin());
        c = std::min(c, ends.size() - 1);
        double before = c > 0 ? ends[c - 1] : 0;
        std::vector<double> fine = chords(c, 10);
        double into = (dist - before) / (ends[c] - before) * fine.back();
        size_t k = size_t(std::lower_bound(fine.begin(), fine.end(), into) - fine.begin());
        k = std::min<size_t>(k, 9);
        double from = k > 0 ? fine[k - 1] : 0;
        return at(c, (double(k) + (into - from) / (fine[k] - from)) / 10);
    }
};

std::string numbersJson(const std::vector<float>& v) {
    std::string s;
    for (float f : v) s += (s.empty() ? "" : ", ") + std::to_string(f);
    return "[ " + s + " ]";
}

class PathConstraints : public Constraints {
protected:
    // path.json with the path's vertices and the constraint's settings.
    // `version`: the exporter's, and the first bone's scale along x.
    eng::Ptr<SkeletonNode> rig(const std::vector<float>& verts, bool closed, const std::string& settings,
                               const std::string& version = "3.8.99", float scaleX = 1) {
        RefPath ref(verts, closed);
        std::string text = *eng::Files::get().readText("path.json");
        text.replace(text.find("3.8.99"), 6, version);
        const std::string b0 = R"("name": "b0", "parent": "root",)";
        text.replace(text.find(b0), b0.size(), b0 + R"( "scaleX": )" + std::to_string(scaleX) + ",");
        auto fill = [&](const std::string& hole, const std::string& with) {
            text.replace(text.find(hole), hole.size(), with);
        };
        size_t curves = verts.size() / 6 - (closed ? 0 : 1);
        std::vector<float> lengths;
        for (size_t c = 0; c < curves; ++c) lengths.push_back(float(ref.ends[c]));
        fill("\"PATH\": 0", "\"closed\": " + std::string(closed ? "true" : "false") + ", \"vertexCount\": " +
                                std::to_string(verts.size() / 2) + ", \"vertices\": " + numbersJson(verts) +
                                ", \"lengths\": " + numbersJson(lengths));
        fill("\"CONSTRAINT\": 0", settings);
        write("p.json", text);
        return load("p.json");
    }
};

const std::vector<float> kLine = {-10, 20, 0, 20, 10, 20, 20, 20, 30, 20, 40, 20};
const float kArcK = 30 * 0.5523f;  // a quarter circle of radius 30 from (30, 0) to (0, 30)
const std::vector<float> kArc = {30, -kArcK, 30, 0, 30, kArcK, kArcK, 30, 0, 30, -kArcK, 30};
const std::vector<float> kLoop = {10, 10, 0, 0, 10, -10, 20, -10, 30, 0, 20, 10};

TEST_F(PathConstraints, BonesAreLaidAlongThePath) {
    struct Case {
        const char* what;
        const std::vector<float>* path;
        bool closed;
        std::string settings;
        float start, space;  // expected distances of b0 and between bones
        const char* tip;     // "tangent", "chain" or "scale": where the last bone's tip goes
    };
    const Case cases[] = {
        {"line, fixed", &kLine, false,
         R"("positionMode": "fixed", "position": 5, "spacingMode": "fixed", "spacing": 10)", 5, 10,
         "tangent"},
        // Length spacing: each bone's length plus 2; the last one runs past the end.
        {"line, percent, length", &kLine, false, R"("position": 0.5, "spacing": 2)", 15, 12, "tangent"},
        {"arc, tangent", &kArc, false,
         R"("positionMode": "fixed", "position": 3, "spacingMode": "fixed", "spacing": 12)", 3, 12,
         "tangent"},
        {"arc, chain", &kArc, false,
         R"("positionMode": "fixed", "spacingMode": "fixed", "spacing": 14, "rotateMode": "chain")", 0, 14,
         "chain"},
        {"arc, chain scale, percent spacing", &kArc, false,
         R"("positionMode": "fixed", "position": 2, "spacingMode": "percent", "spacing": 0.3,
            "rotateMode": "chainScale")",
         2, -0.3f, "scale"},
        // Closed: a position past the end wraps round to the start.
        {"loop, wrapped", &kLoop, true,
         R"("positionMode": "percent", "position": 1.25, "spacingMode": "fixed", "spacing": 10)", -1.25f, 10,
         "tangent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RefPath ref(*c.path, c.closed);
        auto n = rig(*c.path, c.closed, c.settings);
        ASSERT_TRUE(n);
        // Negative figures are fractions of the path's length.
        float start = c.start < 0 ? -c.start * ref.length() : c.start;
        float space = c.space < 0 ? -c.space * ref.length() : c.space;
        auto beyond = [&](float d) {
            // Open paths go on straight past their end.
            if (c.closed || d <= ref.length()) return ref.point(d);
            eng::Vec2 end = ref.point(ref.length()), before = ref.point(ref.length() - 0.01f);
            return towards(end, {2 * end.x - before.x, 2 * end.y - before.y}, d - ref.length());
        };
        // In chain mode each bone after the first hangs at the tip of the
        // one before (bones of 10), turned toward its own point on the path.
        const bool chain = std::string(c.tip) == "chain";
        const char* bones[] = {"b0", "b1", "b2"};
        eng::Vec2 want = beyond(start);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(bones[i]);
            expectNear(n->bonePosition(bones[i]), want, 0.05f);
            eng::Vec2 next = beyond(start + space * float(i + 1));
            want = chain ? towards(want, next, 10) : next;
        }
        eng::Vec2 b2 = n->bonePosition("b2"), next = beyond(start + space * 3);
        eng::Vec2 tip = n->bonePosition("tip");
        if (std::string(c.tip) == "scale") {
            expectNear(tip, next, 0.05f);
        } else if (chain) {
            expectNear(tip, want, 0.05f);
        } else {
            eng::Vec2 ahead = beyond(start + space * 2 + 0.05f);
            expectNear(tip, towards(b2, ahead, 10), 0.1f);
        }
    }
}

TEST_F(PathConstraints, PercentSpacingGrowsWithTheBonesScaleBefore37) {
    // Bones scaled 2 on a straight path of 30, chain scale, spacing 0.2 of
    // the path: 6 apart from 3.7 on, before that 6 times the bones' scale.
    const struct {
        const char* version;
        float space;
    } cases[] = {{"3.4.02", 12}, {"3.6.53", 12}, {"3.7.94", 6}, {"3.8.99", 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        auto n = rig(
            kLine, false,
            R"("positionMode": "fixed", "spacingMode": "percent", "spacing": 0.2, "rotateMode": "chainScale")",
            c.version, 2);
        ASSERT_TRUE(n);
        expectNear(n->bonePosition("b0"), {0, 20});
        expectNear(n->bonePosition("b1"), {c.space, 20});
        expectNear(n->bonePosition("b2"), {2 * c.space, 20});
    }
}

TEST_F(PathConstraints, PositionKeysAndMixes) {
    RefPath ref(kArc, false);
    auto n = rig(kArc, false,
                 R"("positionMode": "fixed", "spacingMode": "fixed", "spacing": 10, "translateMix": 0.5)");
    ASSERT_TRUE(n);
    // Half way from the rest place (0, 0) to the path's start.
    expectNear(n->bonePosition("b0"), {15, 0}, 0.05f);
    n = rig(kArc, false, R"("positionMode": "fixed", "spacingMode": "fixed", "spacing": 10)");
    ASSERT_TRUE(n);
    n->setAnimation(0, "Slide", false);
    n->update(0.5f);
    expectNear(n->bonePosition("b0"), ref.point(5), 0.05f);
    expectNear(n->bonePosition("b1"), ref.point(15), 0.05f);
}

}  // namespace

namespace {

TEST_F(Constraints, TwoBoneIkMixTurnsEachBoneByItsShareOfItsOwnTurn) {
    // An arm of 10 + 10 from the origin reaching for (5, 12): solved fully,
    // then each bone turned by the mix of its own turn from the rest pose.
    auto rig = [&](float mix, bool bendPositive) {
        write("arm.json", R"({"skeleton":{"spine":"3.8.99"},"bones":[{"name":"root"},
            {"name":"upper","parent":"root","length":10},{"name":"lower","parent":"upper","x":10,"length":10},
            {"name":"hand","parent":"lower","x":10},{"name":"target","parent":"root","x":5,"y":12}],
          "ik":[{"name":"arm","bones":["upper","lower"],"target":"target","mix":)" +
                              std::to_string(mix) + R"(,"bendPositive":)" +
                              (bendPositive ? "true" : "false") + "}]}");
        return load("arm.json");
    };
    for (bool bend : {true, false}) {
        auto full = rig(1, bend);
        ASSERT_TRUE(full);
        const eng::Vec2 joint = full->bonePosition("lower"), hand = full->bonePosition("hand");
        ASSERT_NEAR(hand.x, 5, 1e-3f);
        ASSERT_NEAR(hand.y, 12, 1e-3f);
        const float upperTurn = std::atan2(joint.y, joint.x);
        const float lowerTurn =
            std::remainder(std::atan2(hand.y - joint.y, hand.x - joint.x) - upperTurn, 2 * eng::kPi);
        for (float mix : {0.25f, 0.5f, 0.75f}) {
            SCOPED_TRACE(std::to_string(mix) + (bend ? " bending up" : " bending down"));
            auto n = rig(mix, bend);
            ASSERT_TRUE(n);
            const float a = upperTurn * mix, b = a + lowerTurn * mix;
            const eng::Vec2 j{10 * std::cos(a), 10 * std::sin(a)};
            expectNear(n->bonePosition("lower"), j);
            expectNear(n->bonePosition("hand"), {j.x + 10 * std::cos(b), j.y + 10 * std::sin(b)});
        }
    }
}

TEST_F(Constraints, IkCompressesAndStretchesToReach) {
    // A bone of 20 at the origin aiming at a target; a two-bone arm of 10 + 10.
    auto rig = [&](const std::string& ik, float tx) {
        write("s.json", R"({"bones":[{"name":"root"},
            {"name":"one","parent":"root","length":20},{"name":"oneTip","parent":"one","x":20},
            {"name":"oneUp","parent":"one","y":10},
            {"name":"upper","parent":"root","y":50,"length":10},{"name":"lower","parent":"upper","x":10,"length":10},
            {"name":"hand","parent":"lower","x":10},
            {"name":"t1","parent":"root","x":)" +
                            std::to_string(tx) + R"(},
            {"name":"t2","parent":"root","x":)" +
                            std::to_string(tx) + R"(,"y":50}],
          "ik":[{"name":"a","order":0,"bones":["one"],"target":"t1",)" +
                            ik + R"(},
                {"name":"b","order":1,"bones":["upper","lower"],"target":"t2",)" +
                            ik + R"(}]})");
        return load("s.json");
    };
    struct Case {
        std::string ik;
        float tx;
        float oneTip, oneUp, hand;  // x of the single bone's tip, y of its up point, x of the arm's hand
    };
    const Case cases[] = {
        {R"("mix":1)", 10, 20, 10, 10},  // no scaling: the bone overshoots, the arm folds
        {R"("compress":true)", 10, 10, 10, 10},
        {R"("compress":true,"uniform":true)", 10, 10, 5, 10},
        {R"("stretch":true)", 10, 20, 10, 10},  // nearer: stretch alone does nothing
        {R"("stretch":true)", 40, 40, 10, 40},
        {R"("stretch":true,"uniform":true)", 40, 40, 20, 40},
        {R"("compress":true)", 40, 20, 10, 20},  // farther: compress alone does nothing
        // Softness 4: the arm eases into its reach of 20 from 16 on, and is
        // straight only once the target is 4 beyond it.
        {R"("softness":4)", 16, 20, 10, 16},
        {R"("softness":4)", 18, 20, 10, 17.75f},
        {R"("softness":4)", 22, 20, 10, 19.75f},
        {R"("softness":4)", 24, 20, 10, 20},
        {R"("softness":4)", 30, 20, 10, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ik + " at " + std::to_string(c.tx));
        auto n = rig(c.ik, c.tx);
        ASSERT_TRUE(n);
        EXPECT_NEAR(n->bonePosition("oneTip").x, c.oneTip, 1e-3);
        EXPECT_NEAR(n->bonePosition("oneUp").y, c.oneUp, 1e-3);
        EXPECT_NEAR(n->bonePosition("hand").x, c.hand, 1e-3);
        EXPECT_NEAR(n->bonePosition("hand").y, 50, 1e-3);
    }
}

}  // namespace

namespace {

// Rigs as the exporters write them.

TEST_F(Constraints, OpenPathWithTheExportersLengthPerAnchor) {
    // Three anchors, two curves of 30 along y = 0, and a third length for
    // the closing curve the open path does not draw. The percent position
    // counts on the drawn 60; without constant speed the lengths place the
    // bones.
    auto n = load("vine.json");
    ASSERT_TRUE(n);
    expectNear(n->bonePosition("v0"), {15, 0});
    expectNear(n->bonePosition("v1"), {35, 0});
    expectNear(n->bonePosition("v2"), {55, 0});
    n->setAnimation(0, "Sway", false);
    n->update(1);
    expectNear(n->bonePosition("v0"), {30, 0});
    // Past the end, straight on along the last curve.
    expectNear(n->bonePosition("v2"), {70, 0});
}

TEST_F(Constraints, PathKeysUnderTheirNewerBlockName) {
    // 3.8 names the block "path": the tread rolls round its closed belt,
    // half way at 0.5 s (the far end of the symmetric loop).
    auto n = load("tank.json");
    ASSERT_TRUE(n);
    n->setAnimation(0, "drive", true);
    n->update(0);
    expectNear(n->bonePosition("tread"), {0, 0}, 0.05f);
    n->update(0.5f);
    expectNear(n->bonePosition("tread"), {30, 0}, 0.05f);
    n->update(0.25f);
    eng::Vec2 p = n->bonePosition("tread");
    EXPECT_GT(p.y, 5);  // on the upper curve, on its way back
}

TEST_F(Constraints, BeforeOrderFieldsPathsAreSolvedBeforeTransforms) {
    // A 3.4 rig: the foot's transform (first in the file, at the leg's
    // depth) follows the ankle the leg's path places.
    auto n = load("legs34.json");
    ASSERT_TRUE(n);
    expectNear(n->bonePosition("ankle"), {50, 0});
    expectNear(n->bonePosition("foot"), {50, 0});
    n->setAnimation(0, "Step", false);
    n->update(1);
    expectNear(n->bonePosition("foot"), n->bonePosition("ankle"));
}

}  // namespace
