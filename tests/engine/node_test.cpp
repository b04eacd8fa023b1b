// Scene graph geometry, order, appearance and drawing.
#include "engine/actions.h"
#include "engine/null_renderer.h"
#include "engine/sprite.h"
#include "fixture.h"

using namespace eng;
using enginetest::EngineTest;

namespace {

// Builds small trees of nodes and sprites and checks them in two ways. The NodeTest cases ask the
// nodes themselves for boxes, converted points, child order, running state and displayed opacity.
// The SpriteDrawTest cases put sprites under the fixture's scene, run a frame through a recording
// NullRenderer and read back the quads or their number. Those drawing tests lend the renderer to
// the director for the frame only and take it back before they check. Geometry is mostly compared
// with a tolerance, as turning and scaling work in floating point.
void expectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.minX(), x, 1e-3);
    EXPECT_NEAR(r.minY(), y, 1e-3);
    EXPECT_NEAR(r.size.width, w, 1e-3);
    EXPECT_NEAR(r.size.height, h, 1e-3);
}

class NodeTest : public EngineTest {};

TEST_F(NodeTest, BoundingBoxFollowsAnchorScaleAndRotation) {
    struct Case {
        const char* name;
        Vec2 anchor;
        float sx, sy, rot;
        Rect box;
    };
    // A 100 x 40 node at (300, 200).
    const Case cases[] = {
        {"anchor bottom-left", {0, 0}, 1, 1, 0, {300, 200, 100, 40}},
        {"centred", {0.5f, 0.5f}, 1, 1, 0, {250, 180, 100, 40}},
        {"scaled per axis", {0.5f, 0.5f}, 2, 0.5f, 0, {200, 190, 200, 20}},
        {"flipped by negative scale", {0, 0}, -1, 1, 0, {200, 200, 100, 40}},
        {"quarter turn about the centre", {0.5f, 0.5f}, 1, 1, 90, {280, 150, 40, 100}},
        {"quarter turn about the corner", {0, 0}, 1, 1, 90, {300, 100, 40, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ptr<Node> n = Node::create();
        n->setContentSize({100, 40});
        n->setPosition(300, 200);
        n->setAnchorPoint(c.anchor);
        n->setScale(c.sx, c.sy);
        n->setRotation(c.rot);
        // The box is the upright one around the turned node. Centred, the node reaches 50 to each
        // side and 20 up and down; a quarter turn swaps these, so the box starts at (300 - 20, 200
        // - 50) = (280, 150) and measures 40 x 100. Turned clockwise about its corner, the 100
        // long side points down instead, so the box starts at (300, 100).
        expectRect(n->boundingBox(), c.box.minX(), c.box.minY(), c.box.size.width, c.box.size.height);
    }
}

TEST_F(NodeTest, PositiveRotationTurnsClockwise) {
    Ptr<Node> n = Node::create();
    n->setRotation(90);
    const Vec2 p = n->toWorldSpace({10, 0});  // +x turns to -y
    EXPECT_NEAR(p.x, 0, 1e-4);
    EXPECT_NEAR(p.y, -10, 1e-4);
}

TEST_F(NodeTest, ScaleZeroGivesAnEmptyBoxThatContainsNothing) {
    Ptr<Node> n = Node::create();
    n->setContentSize({100, 100});
    n->setPosition(50, 50);
    n->setScale(0);
    // The box shrinks to the point (50, 50), the very point asked for next. An empty box must
    // refuse even that, or a node scaled to 0 could still be hit.
    EXPECT_TRUE(n->boundingBox().empty());
    EXPECT_FALSE(n->boundingBox().contains({50, 50}));
}

TEST_F(NodeTest, BoxIsInTheParentsSpaceWhileWorldConversionsIncludeParentScale) {
    Ptr<Node> parent = Node::create();
    parent->setPosition(100, 100);
    parent->setScale(2);
    scene->addChild(parent);
    Ptr<Node> c = Node::create();
    c->setContentSize({10, 10});
    c->setPosition(5, 5);
    parent->addChild(c);
    // The parent's position and scale stay out of the box: 5, 5 and 10 x 10 are the child's own
    // numbers.
    expectRect(c->boundingBox(), 5, 5, 10, 10);
    // Applied from the inside out: (10, 10) plus the child's position is 15, times the parent's
    // scale is 30, plus the parent's position is 130.
    const Vec2 w = c->toWorldSpace({10, 10});
    EXPECT_NEAR(w.x, 130, 1e-4);
    EXPECT_NEAR(w.y, 130, 1e-4);
    const Vec2 back = c->toNodeSpace({130, 130});
    EXPECT_NEAR(back.x, 10, 1e-4);
    EXPECT_NEAR(back.y, 10, 1e-4);
    // Hit test as scenes do: the point in the parent's space against the box.
    EXPECT_TRUE(c->boundingBox().contains(parent->toNodeSpace({125, 125})));
    // In the parent's space x = 109 becomes (109 - 100) / 2 = 4.5, just left of the box that
    // starts at 5. The 125 above becomes 12.5, inside 5 to 15.
    EXPECT_FALSE(c->boundingBox().contains(parent->toNodeSpace({109, 125})));
}

TEST_F(NodeTest, LayerIgnoresAnchorForPositionButScalesAboutTheCentre) {
    Ptr<Layer> l = Layer::create();
    EXPECT_EQ(l->contentSize(), Size(1024, 768));
    expectRect(l->boundingBox(), 0, 0, 1024, 768);
    l->setScaleX(0.8f);
    // Scaling takes 1024 * 0.2 = 204.8 off the width, half on each side, so the left edge moves to
    // 102.4. The height keeps its full 768.
    expectRect(l->boundingBox(), 102.4f, 0, 819.2f, 768);
}

TEST_F(NodeTest, ChildrenSortByZAndKeepArrivalOrderForEqualZ) {
    Ptr<Node> p = Node::create();
    std::vector<Ptr<Node>> n;
    // Each child's tag is its place in the order of adding, so a list of tags shows both the sort
    // by z and how ties are broken: three children share z 2 and must stay 0, 2, 4.
    const int zs[] = {2, -1, 2, 0, 2};
    for (int i = 0; i < 5; ++i) {
        n.push_back(Node::create());
        p->addChild(n.back(), zs[i], i);
    }
    std::vector<int> tags;
    for (const auto& c : p->children()) tags.push_back(c->tag());
    EXPECT_EQ(tags, (std::vector<int>{1, 3, 0, 2, 4}));
    n[0]->setLocalZOrder(-1);  // now the latest among z -1
    tags.clear();
    for (const auto& c : p->children()) tags.push_back(c->tag());
    // Child 0 goes behind child 1, which was at z -1 before it. A change of z counts as a new
    // arrival, so the old order of adding no longer decides between the two.
    EXPECT_EQ(tags, (std::vector<int>{1, 0, 3, 2, 4}));
    EXPECT_EQ(p->childByTag(3), n[3].get());
    p->removeChildByTag(3);
    EXPECT_EQ(p->childByTag(3), nullptr);
}

TEST_F(NodeTest, BadChildrenAreRefusedWithALogLine) {
    Ptr<Node> a = Node::create(), b = Node::create();
    a->addChild(nullptr);
    a->addChild(b);
    scene->addChild(b);  // already has a parent
    b->addChild(a);      // would make a loop
    EXPECT_EQ(a->children().size(), 1u);
    EXPECT_TRUE(b->children().empty());
    // One line for each refusal: the null child, the second parent and the loop. A refused call
    // must leave both trees as they were, which the two checks above confirm.
    EXPECT_EQ(logs.size(), 3u);
}

TEST_F(NodeTest, EnterAndExitFollowTheRunningTree) {
    Ptr<Node> a = Node::create(), b = Node::create();
    a->addChild(b);
    // Having a parent is not enough: b runs only once a hangs in the running scene, and stops when
    // a is taken out, though b itself stays a child of a.
    EXPECT_FALSE(b->isRunning());
    scene->addChild(a);
    EXPECT_TRUE(b->isRunning());
    a->removeFromParent();
    EXPECT_FALSE(b->isRunning());
}

// A scene that leaves stops at every depth, but what animates itself goes on.
TEST_F(NodeTest, StoppingATreeStopsActionsAndCallbacksAtEveryDepthButNotUpdates) {
    struct Counting : Node {
        int updates = 0;
        void update(float) override { ++updates; }
    };
    Ptr<Node> root = Node::create(), mid = Node::create();
    Ptr<Counting> leaf(new Counting());
    scene->addChild(root);
    root->addChild(mid);
    mid->addChild(leaf);
    Ptr<Node> outside = Node::create();
    scene->addChild(outside);
    int calls = 0, outsideCalls = 0;
    for (Node* n : {root.get(), mid.get(), static_cast<Node*>(leaf.get())}) {
        // Both the action's 0.1 s and the schedule's 0.05 s are longer than the single frame
        // stepped before stopTree(). So nothing has fired by then, and a later count above 0 can
        // only come from something that was not stopped.
        n->runAction(Sequence::create({Delay::create(0.1f), Call::create([&] { ++calls; })}));
        n->schedule([&](float) { ++calls; }, "tick", 0.05f);
    }
    outside->schedule([&](float) { ++outsideCalls; }, "tick");
    leaf->scheduleUpdate();
    steps(1);
    root->stopTree();
    steps(30);
    EXPECT_EQ(calls, 0);
    for (Node* n : {root.get(), mid.get(), static_cast<Node*>(leaf.get())}) {
        EXPECT_EQ(n->numberOfRunningActions(), 0);
        EXPECT_FALSE(n->isScheduled("tick"));
    }
    // 1 frame before the stop and 30 after it: the update went on through all 31. The node outside
    // the stopped tree must reach the same count with its schedule.
    EXPECT_EQ(leaf->updates, 31);
    EXPECT_EQ(outsideCalls, 31);
}

TEST_F(NodeTest, OpacityCascadesOnlyWhenAsked) {
    Ptr<Node> p = Node::create(), c = Node::create();
    p->addChild(c);
    p->setOpacity(128);
    c->setOpacity(255);
    EXPECT_EQ(c->displayedOpacity(), 255);
    p->setCascadeOpacity(true);
    // The child's own 255 is scaled by the parent's 128 out of 255, which gives 128. Before
    // cascading was switched on, the parent's value had no effect on the child.
    EXPECT_EQ(c->displayedOpacity(), 128);
    p->setOpacity(300);
    // Values above the range are cut to 255, not wrapped; 300 kept in a byte would come out as 44.
    EXPECT_EQ(p->opacity(), 255);
}

class SpriteDrawTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Four bytes a pixel, all 255, so the picture is opaque white and a vertex colour comes
        // only from the sprite's tint and opacity.
        tex = Texture::fromPixels(40, 20, std::vector<uint8_t>(40 * 20 * 4, 255), "t.png");
        r.setRecording(true);
    }
    Ptr<Texture> tex;
    NullRenderer r;
};

TEST_F(SpriteDrawTest, QuadCarriesRectFlipColourAndDisplayedOpacity) {
    Ptr<Node> parent = Node::create();
    parent->setOpacity(128);
    parent->setCascadeOpacity(true);
    scene->addChild(parent);
    Ptr<Sprite> s = Sprite::createWithTexture(tex);
    s->setTextureRect(Rect(10, 0, 20, 10));
    s->setFlippedX(true);
    s->setColor({255, 0, 0});
    s->setPosition(100, 100);
    parent->addChild(s);
    director().setRenderer(&r);
    director().drawScene();
    // The director was given a plain pointer to a member of the fixture, so it must let go before
    // the fixture is destroyed.
    director().setRenderer(nullptr);
    ASSERT_EQ(r.draws().size(), 1u);
    const auto& d = r.draws()[0];
    EXPECT_EQ(d.texture, tex.get());
    ASSERT_EQ(d.vertices.size(), 4u);
    // Bottom-left corner: centred 20 x 10 at (100, 100).
    EXPECT_FLOAT_EQ(d.vertices[0].x, 90);
    EXPECT_FLOAT_EQ(d.vertices[0].y, 95);
    // Corners come in the order bottom-left, bottom-right, top-left, top-right, so index 3 lies
    // opposite index 0.
    EXPECT_FLOAT_EQ(d.vertices[3].x, 110);
    EXPECT_FLOAT_EQ(d.vertices[3].y, 105);
    // Flipped: the left edge shows the rect's right column; v = 0 is the top row.
    EXPECT_FLOAT_EQ(d.vertices[0].u, 0.75f);
    // The rect covers columns 10 to 30 of 40, so u runs from 0.25 to 0.75 and the flip swaps the
    // ends. Rows 0 to 10 of 20 give v from 0 to 0.5.
    EXPECT_FLOAT_EQ(d.vertices[1].u, 0.25f);
    EXPECT_FLOAT_EQ(d.vertices[0].v, 0.5f);
    EXPECT_FLOAT_EQ(d.vertices[2].v, 0.0f);
    EXPECT_EQ(d.vertices[0].r, 255);
    EXPECT_EQ(d.vertices[0].g, 0);
    // The sprite's own opacity is untouched; the 128 comes down from the cascading parent.
    EXPECT_EQ(d.vertices[0].a, 128);
}

// A background reaching past its picture: the picture itself as before, its
// top and bottom rows repeated above and below (texture coordinates past
// the picture, which the clamped texture repeats), mirrored at the sides;
// the quads meet without a gap and the box holds them.
TEST_F(SpriteDrawTest, EdgeExtensionRepeatsTopAndBottomAndMirrorsTheSides) {
    Ptr<Sprite> s = Sprite::createWithTexture(tex);  // 40 x 20
    s->setPosition(100, 100);
    s->setScale(2);
    s->setEdgeExtension({.left = 10, .right = 5, .bottom = 4, .top = 6});
    scene->addChild(s);
    director().setRenderer(&r);
    director().drawScene();
    director().setRenderer(nullptr);
    ASSERT_EQ(r.draws().size(), 3u);
    const auto& picture = r.draws()[0].vertices;
    const auto& left = r.draws()[1].vertices;
    const auto& right = r.draws()[2].vertices;
    // The picture spans 60 to 140 as it did without extension; up and down
    // it reaches 4 and 6 content units further (72 to 132).
    EXPECT_FLOAT_EQ(picture[0].x, 60);
    EXPECT_FLOAT_EQ(picture[3].x, 140);
    EXPECT_FLOAT_EQ(picture[0].y, 72);
    EXPECT_FLOAT_EQ(picture[3].y, 132);
    EXPECT_FLOAT_EQ(picture[0].u, 0);
    EXPECT_FLOAT_EQ(picture[1].u, 1);
    EXPECT_FLOAT_EQ(picture[0].v, 1.2f);   // 4 of 20 rows below the bottom row
    EXPECT_FLOAT_EQ(picture[2].v, -0.3f);  // 6 above the top row
    // Left: from 40 to the picture's edge, showing its first 10 columns mirrored.
    EXPECT_FLOAT_EQ(left[0].x, 40);
    EXPECT_FLOAT_EQ(left[1].x, picture[0].x);
    EXPECT_FLOAT_EQ(left[0].u, 0.25f);
    EXPECT_FLOAT_EQ(left[1].u, 0);
    // Right: from the picture's edge to 150, its last 5 columns mirrored.
    EXPECT_FLOAT_EQ(right[0].x, picture[1].x);
    EXPECT_FLOAT_EQ(right[1].x, 150);
    EXPECT_FLOAT_EQ(right[0].u, 1);
    EXPECT_FLOAT_EQ(right[1].u, 0.875f);
    for (const auto* q : {&left, &right}) {
        EXPECT_FLOAT_EQ((*q)[0].y, 72);
        EXPECT_FLOAT_EQ((*q)[3].y, 132);
    }
    const Rect box = s->boundingBox();
    EXPECT_FLOAT_EQ(box.minX(), 40);
    EXPECT_FLOAT_EQ(box.maxX(), 150);
    EXPECT_FLOAT_EQ(box.minY(), 72);
    EXPECT_FLOAT_EQ(box.maxY(), 132);
}

TEST_F(SpriteDrawTest, DrawOrderIsBackChildrenNodeFrontChildrenAndHiddenSkips) {
    Ptr<Sprite> mid = Sprite::createWithTexture(tex);
    Ptr<Sprite> back = Sprite::createWithTexture(tex);
    Ptr<Sprite> front = Sprite::createWithTexture(tex);
    Ptr<Sprite> hidden = Sprite::createWithTexture(tex);
    back->setPosition(1, 0);
    front->setPosition(2, 0);
    scene->addChild(mid);
    // Front is added before back on purpose: only the z values, not the order of adding, can bring
    // the expected order about.
    mid->addChild(front, 1);
    mid->addChild(back, -1);
    mid->addChild(hidden, 2);
    hidden->setVisible(false);
    director().setRenderer(&r);
    director().drawScene();
    director().setRenderer(nullptr);
    ASSERT_EQ(r.draws().size(), 3u);
    // mid at (0, 0): its children are placed from its bottom-left corner (-20, -10).
    EXPECT_FLOAT_EQ(r.draws()[0].vertices[0].x, -20 + 1 - 20);
    // The node itself is drawn between its children: those below z 0 come before it, the others
    // after. The fourth sprite is hidden and leaves no quad, hence three draws.
    EXPECT_FLOAT_EQ(r.draws()[1].vertices[0].x, -20);
    EXPECT_FLOAT_EQ(r.draws()[2].vertices[0].x, -20 + 2 - 20);
}

// A node scaled to 0 on either axis (how scenes hide a layer, and where a
// popup grows from) draws nothing, and neither do its children.
TEST_F(SpriteDrawTest, ScaledToNothingDrawsNothingBelowIt) {
    const struct {
        float sx, sy;
        size_t draws;
    } cases[] = {{0, 1, 0}, {1, 0, 0}, {0, 0, 0}, {0.01f, 1, 2}, {-1, 1, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sx << " x " << c.sy);
        Ptr<Node> layer = Node::create();
        Ptr<Sprite> parent = Sprite::createWithTexture(tex);
        parent->addChild(Sprite::createWithTexture(tex));
        layer->addChild(parent);
        layer->setScale(c.sx, c.sy);
        scene->addChild(layer);
        r.beginFrame();
        director().setRenderer(&r);
        director().drawScene();
        director().setRenderer(nullptr);
        EXPECT_EQ(r.draws().size(), c.draws);
        scene->removeChild(layer.get());
    }
}

TEST_F(SpriteDrawTest, MissingImageGivesASpriteWithoutTextureAndOneLogLine) {
    Ptr<Sprite> s = Sprite::create("no_such_picture.png");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->texture(), nullptr);
    EXPECT_EQ(s->contentSize(), Size(0, 0));
    EXPECT_EQ(logs.size(), 1u);
    EXPECT_EQ(logsContaining("no_such_picture.png"), 1);
    scene->addChild(s);
    director().setRenderer(&r);
    steps(1);
    director().setRenderer(nullptr);
    // The sprite is in the scene, but without a texture it must not reach the renderer at all.
    EXPECT_EQ(r.drawCalls(), 0);
    EXPECT_FALSE(Sprite::create(""));
}

}  // namespace

// A release nobody retained is a programmer's error: the sanitizer build
// stops at it with the broken invariant instead of freeing what nothing held.
TEST(RefCheck, AReleaseWithoutARetainStopsTheSanitizerBuild) {
#if defined(LOVRELLE_CHECKS)
    struct Counted : Ref {};
    EXPECT_DEATH((new Counted)->release(), "check failed: refs_ > 0");
#else
    GTEST_SKIP() << "checks are on in the sanitizer build only";
#endif
}
