// Touch priority, claiming, swallowing, the dispatch switch, keys and menus.
#include <string>
#include <vector>

#include "engine/menu.h"
#include "engine/texture.h"
#include "fixture.h"

using namespace eng;
using enginetest::EngineTest;

namespace {

class InputTest : public EngineTest {
protected:
    // A listener on `node` that records what it sees under `name`.
    Ptr<TouchListener> listen(Node* node, const std::string& name, bool claim = true, bool swallow = false) {
        // The lambdas copy the name and the claim flag, because they run long after this helper
        // has returned. What is returned from onBegan decides whether the listener gets the rest
        // of the touch.
        Ptr<TouchListener> l = TouchListener::create();
        l->setSwallowTouches(swallow);
        l->onBegan = [this, name, claim](Touch*) {
            seen.push_back(name + ":began");
            return claim;
        };
        l->onMoved = [this, name](Touch*) { seen.push_back(name + ":moved"); };
        l->onEnded = [this, name](Touch* t) {
            seen.push_back(name + ":ended");
            lastEnd = t->location;
        };
        director().dispatcher().addWithSceneGraphPriority(l, node);
        return l;
    }
    Ptr<Node> child(Node* parent, int z) {
        Ptr<Node> n = Node::create();
        parent->addChild(n, z);
        return n;
    }
    // All three events are queued first and delivered by the one step at the end. The touch ends
    // at the point where it began, not at the moved one, so lastEnd can be compared with p.
    void tap(Vec2 p = {100, 100}) {
        touchDown(p);
        touchMove(p + Vec2(1, 1));
        touchUp(p);
        steps(1);
    }
    std::vector<std::string> seen;
    Vec2 lastEnd;
};

// Listeners are asked in the reverse of the drawing order. Of two children with equal z the later
// added is drawn on top and asked first, and a child with negative z is drawn before its parent
// and so asked after it. Nobody claims or swallows here, so the whole order becomes visible.
TEST_F(InputTest, TopDrawnIsAskedFirstAndParentAfterItsFrontChildren) {
    Ptr<Node> parent = child(scene.get(), 0);
    Ptr<Node> back = child(parent.get(), -1);
    Ptr<Node> front1 = child(parent.get(), 1);
    Ptr<Node> front2 = child(parent.get(), 1);
    Ptr<Node> top = child(scene.get(), 5);
    listen(parent.get(), "parent", false);
    listen(back.get(), "back", false);
    listen(front1.get(), "front1", false);
    listen(front2.get(), "front2", false);
    listen(top.get(), "top", false);
    tap();
    EXPECT_EQ(seen, (std::vector<std::string>{"top:began", "front2:began", "front1:began", "parent:began",
                                              "back:began"}));
}

TEST_F(InputTest, EveryClaimerGetsMovedAndEndedAndSwallowingStopsLaterBegans) {
    // The nodes are ordered by z, so a is asked first and d last. Listener b declines and hears
    // nothing more, c claims and swallows, so d is never asked. Swallowing does not take the touch
    // away from a, which claimed it earlier.
    Ptr<Node> a = child(scene.get(), 3), b = child(scene.get(), 2), c = child(scene.get(), 1),
              d = child(scene.get(), 0);
    listen(a.get(), "a", true);
    listen(b.get(), "b", false);
    listen(c.get(), "c", true, true);
    listen(d.get(), "d", true);
    tap({10, 700});
    EXPECT_EQ(seen, (std::vector<std::string>{"a:began", "b:began", "c:began", "a:moved", "c:moved",
                                              "a:ended", "c:ended"}));
    // The handler sees design coordinates.
    EXPECT_NEAR(lastEnd.x, 10, 1e-3);
    EXPECT_NEAR(lastEnd.y, 700, 1e-3);
}

TEST_F(InputTest, FixedPriorityListenersGoAroundTheSceneGraph) {
    Ptr<Node> n = child(scene.get(), 0);
    listen(n.get(), "graph", false);
    // Added out of order on purpose, so that the result can only come from sorting. Lower numbers
    // are asked first, negative ones before the scene graph and positive ones after it.
    for (int p : {5, -3, -7, 2}) {
        Ptr<TouchListener> l = TouchListener::create();
        l->onBegan = [this, p](Touch*) {
            seen.push_back(std::to_string(p));
            return false;
        };
        director().dispatcher().addWithFixedPriority(l, p);
    }
    tap();
    EXPECT_EQ(seen, (std::vector<std::string>{"-7", "-3", "graph:began", "2", "5"}));
}

// While one finger is down a second one is ignored altogether: it gives no began of its own, and
// the first touch still gets its end.
TEST_F(InputTest, OneTouchAtATime) {
    Ptr<Node> n = child(scene.get(), 0);
    listen(n.get(), "n");
    touchDown({1, 1});
    touchDown({2, 2});  // a second finger
    touchUp({1, 1});
    steps(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"n:began", "n:ended"}));
}

TEST_F(InputTest, DisabledListenerAndListenersOfRemovedNodesHearNothing) {
    Ptr<Node> a = child(scene.get(), 0), b = child(scene.get(), 1);
    Ptr<TouchListener> la = listen(a.get(), "a");
    listen(b.get(), "b");
    la->setEnabled(false);
    // The local Ptr keeps the node alive, so it is leaving the tree that drops its listener, not
    // its destruction. The disabled listener of the other node stays registered, which leaves a
    // count of 1.
    b->removeFromParent();
    EXPECT_EQ(director().dispatcher().listenerCount(), 1u);
    tap();
    EXPECT_TRUE(seen.empty());
    la->setEnabled(true);
    tap();
    EXPECT_EQ(seen.front(), "a:began");
}

TEST_F(InputTest, DispatchSwitchStopsTouchesAndKeysAndIsTraced) {
    Ptr<Node> n = child(scene.get(), 0);
    listen(n.get(), "n");
    Ptr<KeyListener> k = KeyListener::create();
    k->onReleased = [this](KeyCode c) { seen.push_back("key" + std::to_string(int(c))); };
    director().dispatcher().addWithSceneGraphPriority(k, n.get());

    director().dispatcher().setEnabled(false);
    director().dispatcher().setEnabled(false);  // no change, no event
    // Touches and keys sent while the switch is off are discarded. If they were only held back,
    // they would show up in the list after it is turned on again.
    tap();
    director().queueKeyUp(KeyCode::Back);
    steps(1);
    EXPECT_TRUE(seen.empty());

    director().dispatcher().setEnabled(true);
    tap();
    director().queueKeyUp(KeyCode::Back);
    steps(1);
    // The last entry is the number of KeyCode::Back, written by the key handler above.
    EXPECT_EQ(seen, (std::vector<std::string>{"n:began", "n:moved", "n:ended", "key6"}));
    auto ev = eventsNamed("input");
    // Three calls changed the switch only twice, once off and once on, and only real changes are
    // traced.
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0].fields[0].first, "on");
    EXPECT_EQ(std::get<bool>(ev[0].fields[0].second), false);
    EXPECT_EQ(std::get<bool>(ev[1].fields[0].second), true);
}

TEST_F(InputTest, SwitchingOffInsideBeganTakesEffectForTheNextEvent) {
    Ptr<Node> a = child(scene.get(), 1), b = child(scene.get(), 0);
    Ptr<TouchListener> la = listen(a.get(), "a");
    // Replaces only the began handler. The moved and ended handlers from listen() stay, so if the
    // touch were still followed, a:ended would appear in the list.
    la->onBegan = [this](Touch*) {
        seen.push_back("a:began");
        director().dispatcher().setEnabled(false);
        return true;
    };
    listen(b.get(), "b");
    touchDown({1, 1});
    steps(1);
    director().dispatcher().setEnabled(true);  // back on while the finger is still down
    touchUp({1, 1});
    steps(1);
    // The began under way is still offered to b after a has switched input off. Both claimed the
    // touch, yet neither hears its end: turning input off drops the claims, and turning it on
    // again does not bring them back.
    EXPECT_EQ(seen, (std::vector<std::string>{"a:began", "b:began"}));

    // Switched off and on between frames: the claimed touch is still lost.
    la->onBegan = [](Touch*) { return true; };
    seen.clear();
    touchDown({1, 1});
    steps(1);
    // No step runs between the two calls, so the loss must happen in the switch itself and not in
    // the next frame's dispatch.
    director().dispatcher().setEnabled(false);
    director().dispatcher().setEnabled(true);
    touchMove({2, 2});
    touchUp({2, 2});
    steps(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"b:began"}));
}

// Each bad call is refused by itself with one log line, and neither leaves a half-registered
// listener behind.
TEST_F(InputTest, NullListenerOrNodeIsRefusedWithALogLine) {
    director().dispatcher().addWithSceneGraphPriority(nullptr, scene.get());
    Ptr<TouchListener> l = TouchListener::create();
    director().dispatcher().addWithSceneGraphPriority(l, nullptr);
    EXPECT_EQ(director().dispatcher().listenerCount(), 0u);
    EXPECT_EQ(logs.size(), 2u);
}

TEST_F(InputTest, ViewToDesignStretchesEachAxisInANonFourThreeWindow) {
    director().setFrameSize({1920, 1080});
    struct Case {
        Vec2 view, design;
    };
    // View points start at the top left with y going down, design points at the bottom left with y
    // going up. For (480, 270) x is 480 * 1024 / 1920 = 256 and y is 768 - 270 * 768 / 1080 = 576.
    // The two axes have different scales, so the picture is stretched and not letterboxed.
    const Case cases[] = {
        {{0, 0}, {0, 768}},
        {{1920, 1080}, {1024, 0}},
        {{960, 540}, {512, 384}},
        {{480, 270}, {256, 576}},
    };
    for (const Case& c : cases) {
        const Vec2 d = director().viewToDesign(c.view);
        EXPECT_NEAR(d.x, c.design.x, 1e-3);
        EXPECT_NEAR(d.y, c.design.y, 1e-3);
        const Vec2 back = director().designToView(d);
        EXPECT_NEAR(back.x, c.view.x, 1e-2);
        EXPECT_NEAR(back.y, c.view.y, 1e-2);
    }
    // Touches arrive converted.
    Ptr<Node> n = child(scene.get(), 0);
    listen(n.get(), "n");
    // Queued on the director directly, in view coordinates, so that the conversion on the way to
    // the listener is part of what is tested.
    director().queueTouchDown({480, 270});
    director().queueTouchUp({480, 270});
    steps(1);
    EXPECT_NEAR(lastEnd.x, 256, 1e-3);
    EXPECT_NEAR(lastEnd.y, 576, 1e-3);
    // The size that game code lays out in stays the design size, whatever the window measures.
    EXPECT_EQ(director().winSize(), Size(1024, 768));
}

class MenuTest : public InputTest {
protected:
    void SetUp() override {
        // Has to come first, because it sets up the scene that the menu is added to below.
        InputTest::SetUp();
        // Items need pictures to have a size; the cache is fed directly.
        normal = Texture::fromPixels(100, 50, std::vector<uint8_t>(100 * 50 * 4, 255), "btn.png");
        pressed = Texture::fromPixels(100, 50, std::vector<uint8_t>(100 * 50 * 4, 128), "btn_on.png");
        item = MenuItemImage::create("", "", [this](MenuItemImage*) { ++clicks; });
        item->normalSprite()->setTexture(normal);
        item->setContentSize(normal->size());
        item->setPressedImage("");
        item->setPosition(200, 200);  // covers 150..250 x 175..225
        menu = Menu::create({item.get()});
        // Placed at z 1, so that the menu is asked before a listener on a node at z 0. The
        // swallowing test depends on this.
        scene->addChild(menu, 1);
    }
    Ptr<Texture> normal, pressed;
    Ptr<MenuItemImage> item;
    Ptr<Menu> menu;
    int clicks = 0;
};

// The menu takes a touch only when it lands on an item, and then nothing beneath hears of it. A
// touch beside the item goes on to the listener below.
TEST_F(MenuTest, TapOnAnEnabledItemClicksAndIsSwallowed) {
    Ptr<Node> under = child(scene.get(), 0);
    listen(under.get(), "under");
    tap({200, 200});
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(seen.empty());
    tap({400, 400});  // misses: the menu lets it through
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(seen.front(), "under:began");
}

// Three ways not to click are tried in a row and checked together: item disabled, menu hidden,
// finger lifted away from the item. The final tap hits the item's exact corner, which shows that
// everything was restored and that the bounds are inclusive.
TEST_F(MenuTest, DisabledItemHiddenMenuOrEndingOffTheItemDoesNotClick) {
    item->setEnabled(false);
    tap({200, 200});
    item->setEnabled(true);
    menu->setVisible(false);
    tap({200, 200});
    menu->setVisible(true);
    touchDown({200, 200});
    touchUp({600, 600});
    steps(1);
    EXPECT_EQ(clicks, 0);
    tap({150, 175});  // the edge counts
    EXPECT_EQ(clicks, 1);
}

TEST_F(MenuTest, ItemAtScaleZeroIsNeverHit) {
    // A scale of 0 has no inverse, so a touch cannot be mapped into the item's own space. The tap
    // goes to the item's position, the one point it has shrunk to, where a false hit would be most
    // likely.
    item->setScale(0);
    tap({200, 200});
    EXPECT_EQ(clicks, 0);
}

}  // namespace
