// Scene replacement, transitions and their effect on input.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/actions.h"
#include "engine/null_renderer.h"
#include "engine/settings.h"
#include "engine/sprite.h"
#include "fixture.h"
#include "support/counting_settings.h"

using namespace eng;
using enginetest::EngineTest;
using enginetest::kFrame;

namespace {

// A transition like the game's fades: swaps halfway, finishes at the end.
class HalfwaySwap : public TransitionScene {
public:
    // Returns a null Ptr when initTransition refuses its arguments, as it does for a null incoming
    // scene, so callers must check the result before using it.
    static Ptr<HalfwaySwap> create(float d, const Ptr<Scene>& in) {
        Ptr<HalfwaySwap> t(new HalfwaySwap());
        if (!t->initTransition(d, in)) return nullptr;
        return t;
    }

protected:
    // The sequence runs on the transition itself and splits the duration in two. With a duration
    // of 1.0 the incoming scene is shown at 0.5 s, and finish() is called at 1.0 s, which hands
    // over to the incoming scene. Tests that count frames rely on these two moments.
    void startTransition() override {
        runAction(
            Sequence::create({Delay::create(duration() / 2), Call::create([this] { setIncomingShown(true); }),
                              Delay::create(duration() / 2), Call::create([this] { finish(); })}));
    }
};

class DirectorTest : public EngineTest {};

// replaceScene only records the request: the old scene is still the running one right after the
// call, and the swap happens inside the next step. The hook gets the outgoing scene first and the
// incoming one second.
TEST_F(DirectorTest, ReplacementHappensAtTheFramesReplacementPoint) {
    Ptr<Scene> next = Scene::create();
    std::vector<std::pair<Scene*, Scene*>> hooks;
    director().setReplaceHook([&](Scene* o, Scene* i) { hooks.push_back({o, i}); });
    director().replaceScene(next);
    EXPECT_EQ(director().runningScene(), scene.get());
    steps(1);
    EXPECT_EQ(director().runningScene(), next.get());
    EXPECT_FALSE(scene->isRunning());
    EXPECT_TRUE(next->isRunning());
    ASSERT_EQ(hooks.size(), 1u);
    EXPECT_EQ(hooks[0].first, scene.get());
    EXPECT_EQ(hooks[0].second, next.get());
}

TEST_F(DirectorTest, OutgoingSceneIsCleanedUpAndReleased) {
    Ptr<Node> n = Node::create();
    scene->addChild(n);
    int calls = 0;
    // Both a scheduled callback and an endless action are left on the node, because cleanup has to
    // stop each of them. Neither would end by itself within the test.
    n->schedule([&](float) { ++calls; }, "t");
    n->runAction(RepeatForever::create(MoveBy::create(1, Vec2(1, 0))));
    // Drops the fixture's own reference, so that the old scene can be destroyed once the director
    // lets go of it. The local Ptr keeps the child alive, and its null parent at the end then
    // shows that the scene is gone.
    scene = nullptr;
    director().replaceScene(Scene::create());
    steps(1);
    // The count is taken after the replacing step, since that step may still tick the old scene.
    // Only ticks after it would be wrong.
    const int before = calls;
    steps(5);
    EXPECT_EQ(calls, before);
    EXPECT_EQ(n->numberOfRunningActions(), 0);
    EXPECT_EQ(n->parent(), nullptr);  // the old scene is gone
}

TEST_F(DirectorTest, TransitionTurnsInputOffUntilItFinishesAndCallsTheHookOnce) {
    Ptr<Scene> next = Scene::create();
    int hooks = 0;
    std::vector<std::string> runs;
    // The hook must see the two real scenes, never the transition between them, and must fire once
    // for the whole fade even though the running scene changes twice.
    director().setReplaceHook([&](Scene* o, Scene* i) {
        ++hooks;
        EXPECT_EQ(o, scene.get());
        EXPECT_EQ(i, next.get());
    });
    // The run hook does fire for both changes of the running scene: first for the transition, then
    // for the incoming scene when the transition finishes. That is why two kinds are expected
    // below against one replace hook.
    director().setRunHook([&](Scene* s) { runs.push_back(s->kind()); });
    Ptr<Node> target = Node::create();
    next->addChild(target);
    int touches = 0;
    Ptr<TouchListener> l = TouchListener::create();
    l->onBegan = [&](Touch*) {
        ++touches;
        return true;
    };
    // The listener is bound to a node of a scene that is not running yet. It must stay registered
    // through the transition and answer once that scene has taken over.
    director().dispatcher().addWithSceneGraphPriority(l, target.get());

    director().replaceScene(HalfwaySwap::create(1.0f, next));
    steps(1);
    EXPECT_FALSE(director().dispatcher().isEnabled());
    EXPECT_TRUE(next->isRunning());   // the incoming scene runs under the transition
    EXPECT_TRUE(scene->isRunning());  // and so does the outgoing one until the end
    // This tap is sent while the dispatcher is off. It must be lost, not held back until input
    // returns, so the count at the end is 1 and not 2.
    touchDown({1, 1});
    touchUp({1, 1});
    steps(1);
    EXPECT_EQ(touches, 0);
    // Of the 60 steps that make up the second, one was used by the tap above and 58 go by here.
    // The transition is therefore still running, and the single step below finishes it.
    steps(58);
    EXPECT_STREQ(director().runningScene()->kind(), "transition");
    steps(1);  // 1.0 s after the transition started
    EXPECT_EQ(director().runningScene(), next.get());
    EXPECT_TRUE(director().dispatcher().isEnabled());
    EXPECT_FALSE(scene->isRunning());
    EXPECT_EQ(hooks, 1);
    EXPECT_EQ(runs, (std::vector<std::string>{"transition", "scene"}));
    touchDown({1, 1});
    touchUp({1, 1});
    steps(1);
    EXPECT_EQ(touches, 1);
}

TEST_F(DirectorTest, TransitionSwitchesInputOnEvenIfTheOldSceneLeftItOff) {
    director().dispatcher().setEnabled(false);
    // The fade lasts half a second and 40 steps run past its end, so what is checked is the state
    // it leaves behind. Finishing turns input on whatever the switch was before the fade began.
    director().replaceScene(HalfwaySwap::create(0.5f, Scene::create()));
    steps(40);
    EXPECT_TRUE(director().dispatcher().isEnabled());
    // An immediate replacement leaves the switch as it is.
    director().dispatcher().setEnabled(false);
    director().replaceScene(Scene::create());
    steps(1);
    EXPECT_FALSE(director().dispatcher().isEnabled());
}

// A second request while one is under way, from the frame of the first
// request to the transition's last frame: the first one wins, the second is
// dropped with one log line, and the scene the first brings in runs and
// answers. Then a new request is taken again.
struct SecondRequest {
    const char* name;
    int framesAfterFirst;  // 0: in the same frame, before the replacement point
    bool withTransition;   // the second request brings its own fade
};

// GoogleTest finds this overload by its name and parameter type and uses it to print the parameter
// in messages. Without it a failing case would be shown as raw bytes.
void PrintTo(const SecondRequest& c, std::ostream* os) { *os << c.name; }

// DirectorTest brings the engine fixture and WithParamInterface brings GetParam(), which TEST_P
// needs. Inheriting from both avoids a second fixture.
class DirectorSecondRequest : public DirectorTest, public ::testing::WithParamInterface<SecondRequest> {};

TEST_P(DirectorSecondRequest, IsDroppedAndTheFirstOneRunsAndAnswers) {
    const SecondRequest& c = GetParam();
    Ptr<Scene> first = Scene::create(), second = Scene::create();
    Ptr<Node> target = Node::create();
    first->addChild(target);
    int touches = 0, ticks = 0;
    Ptr<TouchListener> l = TouchListener::create();
    l->onBegan = [&](Touch*) {
        ++touches;
        return true;
    };
    // The listener and the scheduled callback both live on a node of the first scene. They show
    // later that dropping the second request did not disturb the scene the first one brings in.
    director().dispatcher().addWithSceneGraphPriority(l, target.get());
    target->schedule([&](float) { ++ticks; }, "tick");

    director().replaceScene(HalfwaySwap::create(1.0f, first));
    steps(c.framesAfterFirst);
    // Holds for each case, from the request that is still waiting (0 frames) to 59 steps later,
    // when the fade has not finished yet.
    EXPECT_TRUE(director().isReplacing());
    // The cast gives both branches of the conditional the same pointer type. The temporary Ptr
    // that holds the fade lives until the end of the full expression, so the raw pointer stays
    // valid during the call.
    director().replaceScene(c.withTransition ? static_cast<Scene*>(HalfwaySwap::create(1.0f, second).get())
                                             : second.get());
    EXPECT_EQ(logsContaining("replacement is under way"), 1);
    // Long enough for the first fade to end in every case. Even with 0 frames gone it needs one
    // step to be applied and about 60 to run.
    steps(70);

    EXPECT_EQ(director().runningScene(), first.get());
    EXPECT_FALSE(director().isReplacing());
    EXPECT_FALSE(second->isRunning());
    EXPECT_TRUE(director().dispatcher().isEnabled());
    EXPECT_TRUE(l->isRegistered());
    // Ticks were already counted during the fade, so only an increase from here on proves that the
    // scene still runs after it.
    const int before = ticks;
    touchDown({1, 1});
    touchUp({1, 1});
    steps(2);
    EXPECT_EQ(touches, 1);
    EXPECT_GT(ticks, before);

    // The same scene that was dropped is offered again. Being refused must leave no mark on it or
    // on the director, and without a fade one step is enough to bring it in.
    director().replaceScene(second);
    steps(1);
    EXPECT_EQ(director().runningScene(), second.get());
}

// The cases cover the wait before the replacement point, both halves of the fade and its end. The
// last argument turns each name into the test's suffix, so names must be unique and free of spaces
// and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Times, DirectorSecondRequest,
    ::testing::Values(SecondRequest{"SameFrame", 0, false}, SecondRequest{"SameFrameFaded", 0, true},
                      SecondRequest{"FirstHalf", 10, true}, SecondRequest{"SecondHalf", 40, false},
                      SecondRequest{"LastFrame", 59, true}),
    [](const ::testing::TestParamInfo<SecondRequest>& i) { return std::string(i.param.name); });

// Without a transition the director is busy only from the request to the next step. The first
// request wins inside that window, and the dropped scene is accepted right after it.
TEST_F(DirectorTest, AnImmediateReplacementTakesRequestsAgainOnceApplied) {
    Ptr<Scene> a = Scene::create(), b = Scene::create();
    director().replaceScene(a);
    director().replaceScene(b);
    steps(1);
    EXPECT_EQ(director().runningScene(), a.get());
    EXPECT_EQ(logsContaining("replacement is under way"), 1);
    director().replaceScene(b);
    steps(1);
    EXPECT_EQ(director().runningScene(), b.get());
}

TEST_F(DirectorTest, TransitionDrawsTheOutgoingSceneThenTheIncomingOneAndItsOwnNodesOnTop) {
    Ptr<Texture> tex = Texture::fromPixels(2, 2, std::vector<uint8_t>(16, 255), "t.png");
    auto spriteAt = [&](Node* parent, float x) {
        Ptr<Sprite> s = Sprite::createWithTexture(tex);
        s->setPosition(x, 0);
        parent->addChild(s);
    };
    Ptr<Scene> next = Scene::create();
    spriteAt(scene.get(), 100);
    spriteAt(next.get(), 200);
    Ptr<HalfwaySwap> tr = HalfwaySwap::create(1.0f, next);
    spriteAt(tr.get(), 300);
    NullRenderer r;
    r.setRecording(true);
    // beginFrame() starts a new recording, so only the draws of this drawScene() call are read. A
    // 2 x 2 sprite is centred on its position, so its first vertex lies 1 to the left: a sprite at
    // 100 has the vertex at 99, and adding 1 gives 100 back.
    auto drawnXs = [&] {
        r.beginFrame();
        director().drawScene();
        std::vector<float> xs;
        for (const auto& d : r.draws()) xs.push_back(d.vertices[0].x + 1);
        return xs;
    };
    director().setRenderer(&r);
    director().replaceScene(tr);
    // One step applies the replacement and one runs the fade, which is still in its first half.
    // After 30 more steps it is past the swap at 0.5 s, and after another 30 it has finished and
    // its own sprite at 300 is no longer drawn.
    steps(2);
    EXPECT_EQ(drawnXs(), (std::vector<float>{100, 300}));
    steps(30);
    EXPECT_EQ(drawnXs(), (std::vector<float>{200, 300}));
    steps(30);
    EXPECT_EQ(drawnXs(), (std::vector<float>{200}));
    // The renderer is a local of this test, so the director must let go of it before it is
    // destroyed.
    director().setRenderer(nullptr);
}

TEST_F(DirectorTest, NullScenesAreRefused) {
    // Two refusals are made here, each with one log line: a null request to the director, and a
    // transition without an incoming scene, which yields a null Ptr. The running scene stays in
    // place.
    director().replaceScene(nullptr);
    EXPECT_FALSE(HalfwaySwap::create(1, nullptr));
    steps(1);
    EXPECT_EQ(director().runningScene(), scene.get());
    EXPECT_EQ(logs.size(), 2u);
}

// A frame that stores several values, each asking for a flush (a file
// written and synced), writes them once, at the end of its logic.
TEST_F(DirectorTest, AFramesSettingsAreFlushedOnceWithEveryValueIn) {
    std::vector<std::vector<int>> saved;
    auto store = std::make_unique<testsupport::CountingSettings>();
    // Records what the store holds at the moment of each flush, with 0 for a key not yet set. A
    // flush that came too early would show up as a row such as 1, 0, 0.
    store->onFlush = [&](const SettingsStore& held) {
        saved.push_back({held.getInt("k1", 0), held.getInt("k2", 0), held.getInt("k3", 0)});
    };
    installSettings(std::move(store));
    Ptr<Scene> s = Scene::create();
    director().runWithScene(s.get());
    // Runs the scene for one frame first, so that the action below is carried out within a step of
    // its own.
    director().step(kFrame);
    s->runAction(Call::create([] {
        for (int v : {1, 2, 3}) {
            settings().setInt("k" + std::to_string(v), v);
            settings().flush();
        }
    }));
    director().step(kFrame);
    EXPECT_EQ(saved, (std::vector<std::vector<int>>{{1, 2, 3}}));
    director().step(kFrame);
    EXPECT_EQ(saved.size(), 1u) << "a frame that stores nothing writes nothing";
    settings().flush();
    EXPECT_EQ(saved.size(), 2u) << "between frames a flush is immediate";
    // The installed store's callback refers to locals of this test, so it is replaced before they
    // go out of scope.
    installSettings(makeMemorySettings());
}

// The expected 0.35 is 0.25 + 0 + 0.1: a long delta is cut to a quarter of a second and a negative
// one counts as zero. All three calls still count as frames.
TEST_F(DirectorTest, StepClampsTheDeltaAndCountsTime) {
    director().step(1.0f);
    director().step(-3.0f);
    director().step(0.1f);
    EXPECT_NEAR(director().time(), 0.35, 1e-6);
    EXPECT_EQ(director().frames(), 3u);
}

}  // namespace

// Told to keep unchanged frames, the director draws a step's frame only when
// it would draw something else than the last one drawn.
TEST_F(DirectorTest, UnchangedFramesAreKeptAndAnyChangeIsDrawn) {
    NullRenderer r;
    director().setRenderer(&r);
    director().setKeepUnchangedFrames(true);
    Ptr<Sprite> s = Sprite::createWithTexture(Texture::fromPixels(2, 2, std::vector<uint8_t>(16, 255)));
    s->setPosition(100, 100);
    scene->addChild(s);
    // This second sprite never changes. It keeps the scene from being empty while the first one is
    // hidden, because a changed frame without draw calls would look like a kept one to the lambda
    // below.
    scene->addChild(Sprite::createWithTexture(Texture::fromPixels(2, 2, std::vector<uint8_t>(16, 255))));
    // Tells whether the step drew anything, by clearing the counts first, and checks each time
    // that frameChanged() agrees with the draw calls made.
    auto drew = [&] {
        r.beginFrame();
        steps(1);
        EXPECT_EQ(director().frameChanged(), r.drawCalls() > 0);
        return r.drawCalls() > 0;
    };
    EXPECT_TRUE(drew());
    EXPECT_FALSE(drew());
    EXPECT_FALSE(drew());
    struct Change {
        const char* name;
        std::function<void()> apply;
    };
    // Each change has to be noticed once and then become the new normal. The other picture has the
    // same size and pixels as the old one, so it is the texture object that counts, not its
    // content.
    const Change changes[] = {
        {"moved", [&] { s->setPosition(101, 100); }},
        {"faded", [&] { s->setOpacity(200); }},
        {"other picture", [&] { s->setTexture(Texture::fromPixels(2, 2, std::vector<uint8_t>(16, 255))); }},
        {"blend", [&] { s->setBlendFunc(BlendFunc::additive()); }},
        {"hidden", [&] { s->setVisible(false); }},
        {"window resized",
         [&] {
             director().setFrameSize({800, 600});
         }},
        {"told to", [&] { director().invalidateFrame(); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        c.apply();
        EXPECT_TRUE(drew()) << "after the change";
        EXPECT_FALSE(drew()) << "the frame after";
    }
    // A running action changes the frame every step.
    s->setVisible(true);
    s->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(drew());
    // Two frames were kept before the changes and one after each of the seven, which makes 9. The
    // first frame and the five with the running action were all drawn and add nothing.
    EXPECT_EQ(director().framesKept(), 9u);
    director().setRenderer(nullptr);
}

namespace {

// Keeps the damage the director tells it before each frame it draws.
class DamageRenderer : public NullRenderer {
public:
    void setScreenDamage(const ScreenDamage& d) override { told.push_back(d); }
    // Lets a test pretend that something was drawn off screen by raising the counter, without any
    // real render target.
    unsigned long targetWrites() const override { return writes; }
    std::vector<ScreenDamage> told;
    unsigned long writes = 0;
};

// The box around a damaged triangle.
Rect around(const ScreenDamage::Triangle& t) {
    const float x0 = std::min({t.a.x, t.b.x, t.c.x}), y0 = std::min({t.a.y, t.b.y, t.c.y});
    return {x0, y0, std::max({t.a.x, t.b.x, t.c.x}) - x0, std::max({t.a.y, t.b.y, t.c.y}) - y0};
}

// The box around every damaged triangle (empty for none).
Rect around(const ScreenDamage& d) {
    // The code below starts from the first triangle's box and not from zeros, which would pull the
    // origin into every result. It therefore needs at least one triangle.
    if (d.triangles.empty()) return {};
    const Rect first = around(d.triangles[0]);
    float x0 = first.minX(), y0 = first.minY(), x1 = first.maxX(), y1 = first.maxY();
    for (const ScreenDamage::Triangle& t : d.triangles) {
        const Rect r = around(t);
        x0 = std::min(x0, r.minX());
        y0 = std::min(y0, r.minY());
        x1 = std::max(x1, r.maxX());
        y1 = std::max(y1, r.maxY());
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

// A frame drawn after another is told what changed on screen: the boxes of
// what moved (where it was and where it is), appeared, went or changed
// places in the drawing order, and nothing of what stayed as it was.
TEST_F(DirectorTest, DamageIsWhereSomethingMovedAppearedOrWent) {
    DamageRenderer r;
    director().setRenderer(&r);
    director().setKeepUnchangedFrames(true);
    auto tex = [] { return Texture::fromPixels(10, 10, std::vector<uint8_t>(400, 255)); };
    auto sprite = [&](Vec2 at) {
        Ptr<Sprite> s = Sprite::createWithTexture(tex());
        s->setPosition(at);
        scene->addChild(s);
        return s;
    };
    Ptr<Sprite> mover = sprite({100, 100});
    Ptr<Sprite> under = sprite({300, 300});
    Ptr<Sprite> over = sprite({306, 300});
    Ptr<Sprite> still = sprite({800, 600});  // drawn last: never damaged
    // Kept in a Ptr of its own and not added yet, since the cases below add it, remove it and add
    // it again.
    Ptr<Sprite> extra = Sprite::createWithTexture(tex());
    extra->setPosition(500, 500);
    steps(1);
    ASSERT_EQ(r.told.size(), 1u);
    EXPECT_TRUE(r.told[0].whole) << "the first frame";
    struct Case {
        const char* name;
        std::function<void()> apply;
        Rect damaged;
    };
    // The cases build on one another, so their order matters. Sprites are 10 x 10 and centred:
    // moving from 100 to 140 damages 95..105 and 135..145, joined to a box 50 wide. In the last
    // case the mover returns to 100 while the other sprite appears at 500, so the joined box runs
    // from 95 to 505, which is 410 each way.
    const Case cases[] = {
        {"moved", [&] { mover->setPosition(140, 100); }, {95, 95, 50, 10}},
        {"appeared", [&] { scene->addChild(extra); }, {495, 495, 10, 10}},
        {"went", [&] { extra->removeFromParent(); }, {495, 495, 10, 10}},
        {"faded", [&] { mover->setOpacity(100); }, {135, 95, 10, 10}},
        {"raised", [&] { under->setLocalZOrder(1); }, {295, 295, 10, 10}},
        {"moved while another appeared before it",
         [&] {
             scene->addChild(extra, -1);
             mover->setPosition(100, 100);
         },
         {95, 95, 410, 410}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        r.told.clear();
        c.apply();
        steps(1);
        ASSERT_EQ(r.told.size(), 1u);
        EXPECT_FALSE(r.told[0].whole);
        EXPECT_EQ(around(r.told[0]), c.damaged);
        for (const ScreenDamage::Triangle& t : r.told[0].triangles)
            EXPECT_FALSE(around(t).intersects({795, 595, 10, 10})) << "the still sprite";
    }
    // What may change any picture, or what it is drawn onto, damages all.
    const std::pair<const char*, std::function<void()>> whole[] = {
        {"an off-screen write", [&] { ++r.writes; }},
        {"the window resized",
         [&] {
             director().setFrameSize({800, 600});
         }},
        {"the design surface changed",
         [&] {
             director().setDesignSize({1000, 700});
         }},
        {"told to", [&] { director().invalidateFrame(); }},
    };
    for (const auto& [name, apply] : whole) {
        SCOPED_TRACE(name);
        r.told.clear();
        // This small move alone would damage only two small boxes. A whole-screen report must
        // therefore come from the change applied next to it.
        mover->setPosition(mover->position() + Vec2(1, 0));
        apply();
        steps(1);
        ASSERT_EQ(r.told.size(), 1u);
        EXPECT_TRUE(r.told[0].whole);
    }
    r.told.clear();
    steps(1);
    EXPECT_TRUE(r.told.empty()) << "a kept frame is not drawn";
    director().setRenderer(nullptr);
}
