// The pose the animations produce: curves, bone transforms, track order,
// slot colours, bounds and what is drawn.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "skeleton/model.h"
#include "skeleton_support.h"

using skel::SkeletonNode;
using skel_test::Recorder;

namespace {

class Pose : public skel_test::SkeletonTest {
protected:
    void SetUp() override {
        SkeletonTest::SetUp();
        node = hero();
        ASSERT_TRUE(node);
    }
    // Plays `anim` alone on track 0 and shows it at time t.
    void at(const char* anim, float t, bool loop = false) {
        node->clearTracks();
        node->setAnimation(0, anim, loop);
        node->update(t);
    }
    eng::Ptr<SkeletonNode> node;
};

// A key's bezier curve as the format plays it: the curve sampled at ten
// even steps of its parameter, then the line between the samples either
// side of x. In double precision.
double bezierEase(double cx1, double cy1, double cx2, double cy2, double x) {
    auto cubic = [](double p1, double p2, double s) {
        double u = 1 - s;
        return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
    };
    double x0 = 0, y0 = 0;
    for (int i = 1; i <= 10; ++i) {
        double x1 = cubic(cx1, cx2, i / 10.0), y1 = cubic(cy1, cy2, i / 10.0);
        if (x1 >= x) return y0 + (y1 - y0) * (x - x0) / (x1 - x0);
        x0 = x1;
        y0 = y1;
    }
    return 1;
}

void expectNear(eng::Vec2 got, eng::Vec2 want, float tol = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
}

void expectRect(eng::Rect got, eng::Rect want, float tol = 1e-3f) {
    EXPECT_NEAR(got.minX(), want.minX(), tol);
    EXPECT_NEAR(got.minY(), want.minY(), tol);
    EXPECT_NEAR(got.size.width, want.size.width, tol);
    EXPECT_NEAR(got.size.height, want.size.height, tol);
}

TEST_F(Pose, CurvesBetweenKeys) {
    // Curves: stepped 0 -> 10 over 0..0.5, then bezier (0.25, 0, 0.75, 1) 10 -> 20.
    // Happy: linear 0 -> 10 over 0..0.5.
    struct Case {
        const char* anim;
        float t;
        double x;
    };
    const Case cases[] = {
        {"Curves", 0.25f, 0},
        {"Curves", 0.49f, 0},
        {"Curves", 0.5f, 10},
        {"Curves", 0.6f, 10 + 10 * bezierEase(0.25, 0, 0.75, 1, 0.2)},
        {"Curves", 0.9f, 10 + 10 * bezierEase(0.25, 0, 0.75, 1, 0.8)},
        {"Curves", 1.0f, 20},
        {"Curves", 3.0f, 20},  // past the end, not looping: holds the last key
        {"Happy", 0.125f, 2.5},
        {"Happy", 0.25f, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.anim) + " at " + std::to_string(c.t));
        at(c.anim, c.t);
        expectNear(node->bonePosition("hip"), {float(c.x), 20});
    }
    // Looping wraps the time into the animation.
    at("Happy", 0.75f, true);
    expectNear(node->bonePosition("hip"), {5, 20});
}

TEST_F(Pose, RotationScaleAndChildBones) {
    const float d2r = eng::kPi / 180;
    struct Case {
        const char* anim;
        float t;
        eng::Vec2 tip;  // arm bone at (20, 20), tip 10 along it
    };
    const Case cases[] = {
        {"Wave", 0.375f, {20 + 10 * std::cos(30 * d2r), 20 + 10 * std::sin(30 * d2r)}},
        {"Wave", 0.1875f, {20 + 10 * std::cos(15 * d2r), 20 + 10 * std::sin(15 * d2r)}},
        // 350 -> 10 turns the short way, through 0.
        {"Spin", 0.5f, {30, 20}},
        {"Spin", 0.25f, {20 + 10 * std::cos(-5 * d2r), 20 + 10 * std::sin(-5 * d2r)}},
        // Hip scaled (1.5, 0.75): the arm moves out and its child stretches with it.
        {"Turn", 0.5f, {45, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.anim) + " at " + std::to_string(c.t));
        at(c.anim, c.t);
        expectNear(node->bonePosition("tip"), c.tip);
    }
    at("Turn", 0.5f);
    expectNear(node->bonePosition("neck"), {0, 35});
    EXPECT_EQ(node->bonePosition("nobody"), eng::Vec2());
}

TEST_F(Pose, HigherTrackOverLowerAndUnkeyedBonesReturnToRest) {
    node->setAnimation(0, "Happy", false);
    node->update(0.25f);
    expectNear(node->bonePosition("hip"), {5, 20});
    // Lift keys the same timeline: it wins wholly.
    node->setAnimation(1, "Lift", true);
    node->update(0);
    expectNear(node->bonePosition("hip"), {5 - 5, 30});
    // Blink keys nothing on the hip: track 0 shows through.
    node->setAnimation(1, "Blink", false);
    node->update(0);
    expectNear(node->bonePosition("hip"), {5, 20});
    node->clearTracks();
    node->update(0);
    expectNear(node->bonePosition("hip"), {0, 20});
}

TEST_F(Pose, BoundingBoxFollowsPoseScaleAndPosition) {
    // Rest pose in node space: cape x -40..-8 y 0..32, body -16..16 / 4..36,
    // head -8..8 / 40..56, arm 16..24 / 12..28.
    expectRect(node->boundingBox(), {-40, 0, 64, 56});

    node->setPosition(100, 50);
    node->setScale(2);
    expectRect(node->boundingBox(), {20, 50, 128, 112});
    node->setScale(-1, 0.5f);
    expectRect(node->boundingBox(), {76, 50, 64, 28});

    // Read at half scale, the whole skeleton halves.
    auto small = hero(0.5f);
    ASSERT_TRUE(small);
    expectRect(small->boundingBox(), {-20, 0, 32, 28});

    // The current pose: the hip moved 10 right (the cape stays on the root),
    // and a hidden attachment (Blink at 0 shows none on the head) drops out.
    node->setPosition(0, 0);
    node->setScale(1);
    at("Happy", 0.5f);
    expectRect(node->boundingBox(), {-40, 0, 74, 56});
    at("Blink", 0);
    expectRect(node->boundingBox(), {-40, 0, 64, 36});
}

TEST_F(Pose, WeightedMeshFollowsItsBones) {
    write("w.atlas", "\nw.png\nsize: 16,16\nskin\n  xy: 0, 0\n  size: 16, 16\n");
    write("w.json",
          R"({"bones":[{"name":"root"},{"name":"a","parent":"root"},{"name":"b","parent":"root","x":10}],
      "slots":[{"name":"skin","bone":"root","attachment":"skin"}],
      "skins":{"default":{"skin":{"skin":{"type":"mesh","uvs":[0,1,1,1,0,0],"triangles":[0,1,2],
        "vertices":[1, 1,0,0,1,   2, 1,10,0,0.5, 2,0,10,0.5,   1, 2,0,20,1]}}}},
      "animations":{"Up":{"bones":{"b":{"translate":[{"time":0,"x":0,"y":10}]}}}}})");
    auto w = SkeletonNode::createFromFiles("w.json", "w.atlas", 1);
    ASSERT_TRUE(w);
    // Vertices: (0,0) on a; halfway between a's (10,0) and b's (10,10); (10,20) on b.
    expectRect(w->boundingBox(), {0, 0, 10, 20});
    w->setAnimation(0, "Up", false);
    w->update(0);
    expectRect(w->boundingBox(), {0, 0, 10, 30});
}

TEST_F(Pose, BoneTransformModes) {
    // The child sits 10 along its parent's x and carries a 4 x 2 box (3 up
    // its own y when the parent is mirrored, so a reflection shows).
    write("m.atlas", "\nm.png\nsize: 16,16\nbox\n  xy: 0, 0\n  size: 4, 2\n");
    const std::string turned = R"("rotation":90,"scaleX":2)", mirrored = R"("scaleX":-2)";
    struct Case {
        const std::string* parent;
        const char* mode;
        eng::Vec2 at;
        eng::Rect box;
    };
    const Case cases[] = {
        // Parent turned 90 degrees and stretched 2 along its own x.
        {&turned, "normal", {0, 20}, {-1, 16, 2, 8}},           // turned and stretched with the parent
        {&turned, "onlyTranslation", {0, 20}, {-2, 19, 4, 2}},  // neither
        {&turned, "noScale", {0, 20}, {-1, 18, 2, 4}},          // turned, not stretched
        // Parent mirrored along x and stretched 2.
        {&mirrored, "normal", {-20, 0}, {-24, 2, 8, 2}},
        {&mirrored, "noScale", {-20, 0}, {-22, 2, 4, 2}},               // mirrored, not stretched
        {&mirrored, "noScaleOrReflection", {-20, 0}, {-22, -4, 4, 2}},  // turned half round instead
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(*c.parent + " " + c.mode);
        const bool offset = c.parent == &mirrored;
        write("m.json", R"({"bones":[{"name":"root"},{"name":"p","parent":"root",)" + *c.parent + R"(},
          {"name":"c","parent":"p","x":10,"transform":")" +
                            c.mode + R"("}],
          "slots":[{"name":"s","bone":"c","attachment":"box"}],
          "skins":{"default":{"s":{"box":{"width":4,"height":2,"y":)" +
                            (offset ? "3" : "0") + "}}}}}");
        auto n = SkeletonNode::createFromFiles("m.json", "m.atlas", 1);
        ASSERT_TRUE(n);
        expectNear(n->bonePosition("c"), c.at);
        expectRect(n->boundingBox(), c.box);
    }
}

TEST_F(Pose, IkConstraintsReachTheirTarget) {
    write("k.atlas", "\nk.png\nsize: 16,16\ndot\n  xy: 0, 0\n  size: 2, 2\n");
    auto make = [&](const std::string& bend, float oneMix) {
        write("k.json", R"({"bones":[{"name":"root"},
            {"name":"upper","parent":"root","length":10},
            {"name":"lower","parent":"upper","x":10,"length":10},
            {"name":"hand","parent":"lower","x":10},
            {"name":"target","parent":"root","x":10,"y":10},
            {"name":"neck","parent":"root","x":-20},
            {"name":"nose","parent":"neck","x":5},
            {"name":"look","parent":"root","x":-20,"y":10}],
          "ik":[{"name":"arm","bones":["upper","lower"],"target":"target","bendPositive":)" +
                            bend + R"(},
                {"name":"gaze","bones":["neck"],"target":"look","mix":)" +
                            std::to_string(oneMix) + R"(}],
          "slots":[{"name":"s","bone":"hand","attachment":"dot"}],
          "skins":{"default":{"s":{"dot":{"width":2,"height":2}}}},
          "animations":{
            "Reach":{"bones":{"target":{"translate":[{"time":0,"x":-10,"y":0}]}}},
            "Relax":{"ik":{"arm":[{"time":0,"mix":0}],"gaze":[{"time":0,"mix":0}]}}}})");
        return SkeletonNode::createFromFiles("k.json", "k.atlas", 1);
    };
    const float r45 = 5 * std::sqrt(0.5f);
    struct Case {
        const char* bend;
        float mix;
        eng::Vec2 elbow, nose;
    };
    for (Case c : {Case{"true", 1, {10, 0}, {-20, 5}}, Case{"false", 1, {0, 10}, {-20, 5}},
                   Case{"true", 0.5f, {10, 0}, {-20 + r45, r45}}}) {
        SCOPED_TRACE(std::string(c.bend) + " " + std::to_string(c.mix));
        auto n = make(c.bend, c.mix);
        ASSERT_TRUE(n);
        expectNear(n->bonePosition("lower"), c.elbow);
        expectNear(n->bonePosition("hand"), {10, 10});  // the chain reaches the target
        expectNear(n->bonePosition("nose"), c.nose);
    }
    auto n = make("true", 1);
    ASSERT_TRUE(n);
    // The target moves nearer: the chain folds to reach it at (0, 10).
    n->setAnimation(0, "Reach", false);
    n->update(0);
    expectNear(n->bonePosition("hand"), {0, 10});
    // Constraints keyed off: the rest pose, straight along x.
    n->setAnimation(0, "Relax", false);
    n->update(0);
    expectNear(n->bonePosition("hand"), {20, 0});
    expectNear(n->bonePosition("nose"), {-15, 0});
}

TEST_F(Pose, StrippedRegionKeepsItsPlaceInTheOriginalBox) {
    // A 40 x 40 picture packed as its 20 x 10 opaque part, 10 from the left
    // and 5 from the bottom of the original.
    write("t.atlas",
          "\nt.png\nsize: 32,32\ncut\n  rotate: false\n  xy: 2, 3\n  size: 20, 10\n"
          "  orig: 40, 40\n  offset: 10, 5\n  index: -1\n");
    write("t.json", R"({"bones":[{"name":"root"}],"slots":[{"name":"s","bone":"root","attachment":"cut"}],
      "skins":{"default":{"s":{"cut":{"width":80,"height":80}}}}})");
    auto n = SkeletonNode::createFromFiles("t.json", "t.atlas", 1);
    ASSERT_TRUE(n);
    // Attachment box -40..40 at twice the original size.
    expectRect(n->boundingBox(), {-20, -30, 40, 20});
}

TEST_F(Pose, SlotAlphaZeroHidesButKeepsTheAttachment) {
    Recorder before;
    node->draw(before, eng::Affine::identity(), 255);
    ASSERT_EQ(before.calls.size(), 1u);
    EXPECT_EQ(before.calls[0].verts.size(), 16u);  // cape, body, head, arm

    ASSERT_TRUE(node->setSlotColor("head", {1, 1, 1, 0}));
    EXPECT_FLOAT_EQ(node->slotColor("head").a, 0);
    for (int i = 0; i < 3; ++i) {
        node->setAnimation(0, i == 1 ? "Happy" : "Idle", true);
        node->update(0.1f);  // animations that do not key its colour keep it hidden
        Recorder r;
        node->draw(r, eng::Affine::identity(), 255);
        ASSERT_EQ(r.calls.size(), 1u);
        EXPECT_EQ(r.calls[0].verts.size(), 12u);
        for (const eng::Vertex& v : r.calls[0].verts) EXPECT_LT(v.y, 38) << "a head vertex was drawn";
    }
    // Still there: the box keeps the head (Idle lifts the hip 0.4 at 0.1 s).
    expectRect(node->boundingBox(), {-40, 0, 64, 56.4f});

    EXPECT_TRUE(node->setSlotColor("head", {1, 1, 1, 1}));
    Recorder after;
    node->draw(after, eng::Affine::identity(), 255);
    EXPECT_EQ(after.calls[0].verts.size(), 16u);

    EXPECT_FALSE(node->setSlotColor("hat", {1, 1, 1, 0}));
    EXPECT_TRUE(node->hasSlot("arm"));
    EXPECT_FALSE(node->hasSlot("hat"));
}

TEST_F(Pose, DrawnVerticesUVsAndColours) {
    node->setSlotColor("body", {1, 0.5f, 0, 1});
    node->setColor({255, 255, 0});
    Recorder r;
    node->draw(r, eng::Affine::translation(100, 0), 128);
    ASSERT_EQ(r.calls.size(), 1u);
    const auto& c = r.calls[0];
    EXPECT_EQ(c.blend, eng::BlendFunc::alpha());
    ASSERT_NE(c.tex, nullptr);
    ASSERT_EQ(c.verts.size(), 16u);
    ASSERT_EQ(c.idx.size(), 24u);
    for (uint16_t i : c.idx) EXPECT_LT(i, 16);

    struct Expect {
        float x, y, u, v;
    };
    // Cape (mesh), body, head, arm (stored turned in the page), in draw order;
    // shifted by the world transform.
    const Expect want[16] = {
        {60, 32, 0, 0.5f},        {92, 32, 0.5f, 0.5f},    {92, 0, 0.5f, 1},       {60, 0, 0, 1},
        {84, 4, 0, 0.5f},         {84, 36, 0, 0},          {116, 36, 0.5f, 0},     {116, 4, 0.5f, 0.5f},
        {92, 40, 0.5f, 0.25f},    {92, 56, 0.5f, 0},       {108, 56, 0.75f, 0},    {108, 40, 0.75f, 0.25f},
        {116, 12, 0.75f, 0.375f}, {116, 28, 0.5f, 0.375f}, {124, 28, 0.5f, 0.25f}, {124, 12, 0.75f, 0.25f},
    };
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(c.verts[size_t(i)].x, want[i].x, 1e-3f);
        EXPECT_NEAR(c.verts[size_t(i)].y, want[i].y, 1e-3f);
        EXPECT_NEAR(c.verts[size_t(i)].u, want[i].u, 1e-5f);
        EXPECT_NEAR(c.verts[size_t(i)].v, want[i].v, 1e-5f);
    }
    // Node colour x slot colour, node opacity as alpha (straight).
    const eng::Vertex& body = c.verts[4];
    EXPECT_EQ(body.r, 255);
    EXPECT_EQ(body.g, 128);
    EXPECT_EQ(body.b, 0);
    EXPECT_EQ(body.a, 128);
    const eng::Vertex& head = c.verts[8];
    EXPECT_EQ(head.r, 255);
    EXPECT_EQ(head.g, 255);
    EXPECT_EQ(head.b, 0);

    Recorder none;
    node->draw(none, eng::Affine::identity(), 0);
    EXPECT_TRUE(none.calls.empty());
}

TEST_F(Pose, SlotTimelinesDeformDrawOrderAndBlend) {
    // Glow at 0.5: glow shown (additive), head colour alpha at 0.5, the cape's
    // right edge deformed 4 to the right, the cape drawn after the arm.
    at("Glow", 0.5f);
    EXPECT_NEAR(node->slotColor("head").a, 0.5f, 1e-4f);
    Recorder r;
    node->draw(r, eng::Affine::identity(), 255);
    ASSERT_EQ(r.calls.size(), 2u);
    EXPECT_EQ(r.calls[0].blend, eng::BlendFunc::alpha());
    EXPECT_EQ(r.calls[1].blend, (eng::BlendFunc{eng::kSrcAlpha, eng::kOne}));
    EXPECT_EQ(r.calls[0].tex, r.calls[1].tex);
    const auto& v = r.calls[0].verts;
    ASSERT_EQ(v.size(), 16u);
    EXPECT_NEAR(v[0].x, -16, 1e-3f);   // body first now
    EXPECT_EQ(v[4].a, 128);            // head at half alpha
    EXPECT_NEAR(v[12].x, -40, 1e-3f);  // cape last
    EXPECT_NEAR(v[13].x, -4, 1e-3f);
    EXPECT_NEAR(v[14].x, -4, 1e-3f);
    ASSERT_EQ(r.calls[1].verts.size(), 4u);
    EXPECT_NEAR(r.calls[1].verts[0].x, -8, 1e-3f);

    // Another animation: deform, draw order and the glow attachment are gone.
    at("Idle", 0);
    Recorder back;
    node->draw(back, eng::Affine::identity(), 255);
    ASSERT_EQ(back.calls.size(), 1u);
    EXPECT_NEAR(back.calls[0].verts[1].x, -8, 1e-3f);
    EXPECT_NEAR(node->slotColor("head").a, 1, 1e-4f);
}

TEST_F(Pose, EachBlendModeDrawsWithItsOwnFunction) {
    write("b.atlas", "\nhero.png\nsize: 64,64\nbody\n  xy: 0, 0\n  size: 32, 32\n");
    write("b.json", R"({"bones":[{"name":"root"}],
      "slots":[{"name":"n1","bone":"root","attachment":"body"},{"name":"n2","bone":"root","attachment":"body"},
               {"name":"a","bone":"root","attachment":"body","blend":"additive"},
               {"name":"m","bone":"root","attachment":"body","blend":"multiply"},
               {"name":"s","bone":"root","attachment":"body","blend":"screen"},
               {"name":"n3","bone":"root","attachment":"body","blend":"normal"}],
      "skins":{"default":{"n1":{"body":{}},"n2":{"body":{}},"a":{"body":{}},"m":{"body":{}},"s":{"body":{}},"n3":{"body":{}}}}})");
    auto n = SkeletonNode::createFromFiles("b.json", "b.atlas", 1);
    ASSERT_TRUE(n);
    Recorder r;
    n->draw(r, eng::Affine::identity(), 255);
    // Consecutive slots with the same texture and blend share one call.
    const std::vector<std::pair<eng::BlendFunc, size_t>> want = {
        {eng::BlendFunc::alpha(), 8},
        {{eng::kSrcAlpha, eng::kOne}, 4},
        {{eng::kDstColor, eng::kOneMinusSrcAlpha}, 4},
        {{eng::kOne, eng::kOneMinusSrcColor}, 4},
        {eng::BlendFunc::alpha(), 4},
    };
    ASSERT_EQ(r.calls.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r.calls[i].blend, want[i].first);
        EXPECT_EQ(r.calls[i].verts.size(), want[i].second);
    }
}

TEST_F(Pose, BorrowedDataIsSharedAndOutlivesItsNodes) {
    auto data = skel::SkeletonData::load("hero.json", "hero.atlas", 1);
    ASSERT_TRUE(data);
    {
        auto a = SkeletonNode::createWithData(data.get());
        auto b = SkeletonNode::createWithData(data.get());
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->data(), data.get());
        a->setAnimation(0, "Happy", false);
        a->setSlotColor("head", {1, 1, 1, 0});
        a->update(0.5f);
        // Each node has its own pose and colours.
        expectNear(a->bonePosition("hip"), {10, 20});
        expectNear(b->bonePosition("hip"), {0, 20});
        EXPECT_FLOAT_EQ(b->slotColor("head").a, 1);
        EXPECT_EQ(b->current(0), nullptr);
    }
    // Both nodes are gone; the data is intact and still usable.
    EXPECT_EQ(data->animations().size(), 10u);
    auto c = SkeletonNode::createWithData(data.get());
    ASSERT_TRUE(c);
    EXPECT_NE(c->setAnimation(0, "Wave", true), nullptr);
    EXPECT_FALSE(SkeletonNode::createWithData(nullptr));
}

// Its data keeps a page picture for the process, but only a node keeps the
// picture's GL copy through a scene change; a node made later has it read
// again (on the workers).
TEST_F(Pose, ANodeHoldsItsPagesThroughASceneChange) {
    node = nullptr;  // the fixture's, on data of its own
    auto data = skel::SkeletonData::load("hero.json", "hero.atlas", 1);
    ASSERT_TRUE(data);
    eng::Texture* page = data->impl().atlas.pages().at(0).texture.get();
    ASSERT_TRUE(page);
    eng::TextureCache& cache = eng::TextureCache::get();
    cache.settle();
    page->setGlName(9);  // as if drawn
    {
        auto node = SkeletonNode::createWithData(data.get());
        cache.removeUnused();
        EXPECT_EQ(page->glName(), 9u) << "held by the node";
    }
    cache.removeUnused();
    EXPECT_EQ(page->glName(), 0u) << "only the data holds it";
    auto again = SkeletonNode::createWithData(data.get());
    EXPECT_FALSE(page->pixelsArrived()) << "read again for the new node";
    cache.settle();
    EXPECT_FALSE(page->pixels().empty());
}

}  // namespace

namespace {

class Clipping : public skel_test::SkeletonTest {};

TEST_F(Clipping, AClipEndingAtItsOwnSlotClipsEverySlotAfterIt) {
    // As 3.7 and 3.8 export a coin: the clip names itself as the end, and
    // the additive shine drawn after it stays inside the coin.
    auto n = SkeletonNode::createFromFiles("clip_self.json", "hero.atlas", 1);
    ASSERT_TRUE(n);
    Recorder r;
    n->draw(r, eng::Affine::identity(), 255);
    ASSERT_EQ(r.calls.size(), 2u);  // the coin, then the shine (another blend)
    const auto& shine = r.calls[1].verts;
    ASSERT_FALSE(shine.empty());
    float reach = 0;
    for (const eng::Vertex& v : shine) reach = std::max({reach, std::fabs(v.x), std::fabs(v.y)});
    EXPECT_LE(reach, 16.001f);
    EXPECT_GT(reach, 15.9f);  // cut at the edge, not dropped
}

}  // namespace

namespace {

class HitBoxes : public skel_test::SkeletonTest {};

TEST_F(HitBoxes, BoundingBoxesAreHitInNodeSpaceAndPointsRead) {
    auto n = SkeletonNode::createFromFiles("boxes.json", "hero.atlas", 1);
    ASSERT_TRUE(n);
    n->setPosition(100, 100);  // node space stays the skeleton's own
    auto boxes = n->hitBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].slot, "body-box");
    EXPECT_EQ(boxes[0].name, "belly");
    EXPECT_EQ(boxes[1].name, "palm");
    struct Case {
        eng::Vec2 at;
        const char* hit;  // "" for none
    };
    const Case cases[] = {
        {{-8, 12}, "belly"}, {{8, 12}, "belly"},
        {{-8, 28}, "belly"}, {{8, 28}, ""},       // the L's cut-out corner
        {{30, 20}, "palm"},  {{33, 23}, "palm"},  // the hand's box, on its turned bone
        {{40, 20}, ""},      {{0, -5}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.at.x) + ", " + std::to_string(c.at.y));
        const SkeletonNode::HitBox* hit = SkeletonNode::hitBoxAt(boxes, c.at);
        EXPECT_EQ(hit ? hit->name : std::string(), c.hit);
    }
    // Boxes draw nothing and leave the drawn bounds alone.
    expectRect(n->boundingBox(), {84, 104, 32, 32});
    Recorder r;
    n->draw(r, eng::Affine::identity(), 255);
    EXPECT_EQ(r.allVertices().size(), 4u);

    // The point, carried by the hand bone (turned 90 degrees).
    eng::Vec2 at;
    float degrees = 0;
    ASSERT_TRUE(n->pointOf("muzzle", at, degrees));
    expectNear(at, {28, 30});
    EXPECT_NEAR(degrees, 135, 1e-3);
    EXPECT_FALSE(n->pointOf("body", at, degrees));
    EXPECT_FALSE(n->pointOf("nose", at, degrees));

    // Keys move and hide boxes.
    n->setAnimation(0, "Duck", false);
    n->update(0);
    boxes = n->hitBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(SkeletonNode::hitBoxAt(boxes, {-8, 2}), &boxes[0]);
    EXPECT_EQ(SkeletonNode::hitBoxAt(boxes, {-8, 12 + 16}), nullptr);
}

}  // namespace
