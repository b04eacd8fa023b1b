// Per-frame updates, keyed schedules and the order of one frame.
#include <string>
#include <vector>

#include "engine/actions.h"
#include "fixture.h"

using namespace eng;
using enginetest::EngineTest;
using enginetest::kFrame;

namespace {

// Writes into a vector it does not own, so the log has to outlive every frame in which the node
// still gets updates.
class Recorder : public Node {
public:
    static Ptr<Recorder> create(std::vector<std::string>* log) {
        Ptr<Recorder> r(new Recorder());
        r->log_ = log;
        return r;
    }
    void update(float) override { log_->push_back("update"); }

private:
    std::vector<std::string>* log_ = nullptr;
};

class SchedulerTest : public EngineTest {
protected:
    void SetUp() override {
        // The base part has to run first, because the scene used two lines below comes from the
        // fixture.
        EngineTest::SetUp();
        node = Node::create();
        scene->addChild(node);
    }
    // Frame numbers (1-based) in which `calls` grew.
    std::vector<int> run(int frames, const int& calls, float dt = kFrame) {
        // Compares the counter before and after each step and records the frame once per call, so
        // a frame in which it goes from 2 to 4 appears twice. The counter is taken by reference: a
        // copy would never be seen to grow.
        std::vector<int> at;
        for (int f = 1; f <= frames; ++f) {
            const int before = calls;
            director().step(dt);
            for (int k = before; k < calls; ++k) at.push_back(f);
        }
        return at;
    }
    Ptr<Node> node;
};

TEST_F(SchedulerTest, KeyedScheduleWithFirstDelayIntervalAndRepeat) {
    int calls = 0;
    // The repeat count leaves out the first call, so 2 means three calls. At 60 frames a second
    // the delay ends in frame 60, and each 0.5 s adds 30 frames.
    node->schedule([&](float) { ++calls; }, "tick", 0.5f, 2, 1.0f);
    // First after 1.0 s, then two more every 0.5 s.
    EXPECT_EQ(run(200, calls), (std::vector<int>{60, 90, 120}));
    // The last repeat also frees the key.
    EXPECT_FALSE(node->isScheduled("tick"));
}

TEST_F(SchedulerTest, IntervalWithoutDelayFirstFiresAfterOneInterval) {
    int calls = 0;
    node->schedule([&](float) { ++calls; }, "tick", 0.25f);
    EXPECT_EQ(run(61, calls), (std::vector<int>{15, 30, 45, 60}));
}

TEST_F(SchedulerTest, EveryFrameScheduleAndRunOnce) {
    int each = 0, once = 0;
    node->schedule([&](float) { ++each; }, "each");
    // 0.1 s is six frames; the checks after five and seven steps lie on either side of it.
    node->scheduleOnce([&](float) { ++once; }, 0.1f, "once");
    steps(5);
    EXPECT_EQ(each, 5);
    EXPECT_EQ(once, 0);
    steps(2);
    EXPECT_EQ(once, 1);
    steps(60);
    EXPECT_EQ(once, 1);
    EXPECT_FALSE(node->isScheduled("once"));
    EXPECT_TRUE(node->isScheduled("each"));
}

TEST_F(SchedulerTest, SchedulingAPendingKeyAgainKeepsItsTime) {
    int calls = 0;
    node->scheduleOnce([&](float) { ++calls; }, 1.0f, "back");
    steps(30);
    // Half of the second has passed here. The running timer is kept, so the call comes 30 frames
    // later; a restarted timer would give 60, and a second one an extra entry.
    node->scheduleOnce([&](float) { ++calls; }, 1.0f, "back");
    EXPECT_EQ(run(200, calls), (std::vector<int>{30}));  // frame 60 overall
}

TEST_F(SchedulerTest, IntervalDoesNotDriftWithUnevenSteps) {
    int calls = 0;
    node->schedule([&](float) { ++calls; }, "tick", 0.1f);
    // Five steps add up to 0.112 s, so 5000 steps cover about 112 s and 1120 calls. Dropping the
    // time left over at each firing would fall far behind that; the tolerance of 1 only covers
    // rounding.
    const float pattern[] = {0.013f, 0.031f, 0.017f, 0.049f, 0.002f};
    double t = 0;
    for (int i = 0; i < 5000; ++i) {
        director().step(pattern[i % 5]);
        t += pattern[i % 5];
    }
    EXPECT_NEAR(calls, int(t / 0.1), 1);
}

TEST_F(SchedulerTest, LargeDeltaFiresOncePerIntervalPassed) {
    int calls = 0;
    node->schedule([&](float) { ++calls; }, "tick", 0.05f);
    // One step spans five intervals (0.25 / 0.05), and all five calls are made within it.
    director().step(0.25f);
    EXPECT_EQ(calls, 5);
}

TEST_F(SchedulerTest, UnscheduleAllFromInsideACallbackIsSafe) {
    int a = 0, b = 0, c = 0;
    node->schedule(
        [&](float) {
            ++a;
            // Clears the node's other keys in the middle of the pass, so "b" and "c" must be
            // skipped even in this same frame.
            node->unscheduleAllCallbacks();
        },
        "a");
    node->schedule([&](float) { ++b; }, "b");
    node->schedule(
        [&](float) {
            ++c;
            node->unschedule("c");
        },
        "c", 0, kRepeatForever, 0);
    steps(5);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(director().scheduler().callbackCount(), 0u);
}

TEST_F(SchedulerTest, CallbackMayRescheduleItsOwnKeyAndRemoveItsNode) {
    int calls = 0;
    // A named std::function lets the callback pass itself on. Its key must already count as
    // finished while it runs: if it were still pending, as in the test above that schedules a key
    // twice, the chain would stop after one call.
    std::function<void(float)> again = [&](float) {
        if (++calls < 3) node->scheduleOnce(again, 0.1f, "again");
    };
    node->scheduleOnce(again, 0.1f, "again");
    steps(60);
    EXPECT_EQ(calls, 3);

    // The callback captures a plain pointer so that it does not keep the node alive itself.
    Node* raw = node.get();
    raw->schedule([raw](float) { raw->removeFromParent(); }, "bye");
    node = nullptr;  // only the scene holds it now
    steps(3);
    EXPECT_TRUE(scene->children().empty());
    EXPECT_FALSE(director().scheduler().isScheduled(raw, "bye"));
}

TEST_F(SchedulerTest, SchedulesWaitOutsideTheRunningTreeAndWhilePaused) {
    int calls = 0;
    Ptr<Node> loose = Node::create();
    loose->schedule([&](float) { ++calls; }, "t");
    steps(5);
    EXPECT_EQ(calls, 0);
    scene->addChild(loose);
    steps(5);
    EXPECT_EQ(calls, 5);
    loose->pause();
    steps(5);
    EXPECT_EQ(calls, 5);
    loose->resume();
    steps(1);
    EXPECT_EQ(calls, 6);
    loose->removeFromParent();  // cleanup drops its schedules
    // Unlike resuming after a pause, adding the node again does not bring its schedule back.
    scene->addChild(loose);
    steps(3);
    EXPECT_EQ(calls, 6);
}

TEST_F(SchedulerTest, FrameRunsInputActionsUpdatesSchedulesThenReplacement) {
    std::vector<std::string> log;
    Ptr<Recorder> r = Recorder::create(&log);
    r->setContentSize({1024, 768});
    scene->addChild(r);
    r->scheduleUpdate();
    r->schedule(
        [&](float) {
            log.push_back("schedule");
            // The first frame reaches this with four entries and returns. The second starts with
            // five fillers, so "schedule" is the eighth entry and the scene is replaced.
            if (log.size() < 8) return;
            Ptr<Scene> next = Scene::create();
            director().replaceScene(next);
        },
        "s");
    r->runAction(RepeatForever::create(
        Sequence::create({Delay::create(0), Call::create([&] { log.push_back("action"); })})));
    Ptr<TouchListener> l = TouchListener::create();
    l->onBegan = [&](Touch*) {
        log.push_back("input");
        return true;
    };
    director().dispatcher().addWithSceneGraphPriority(l, r.get());
    // "replaced" comes last in the log although the request is made inside a callback: the change
    // waits until the frame's schedules are done.
    director().setRunHook([&](Scene*) { log.push_back("replaced"); });
    touchDown({10, 10});
    steps(1);
    EXPECT_EQ(log, (std::vector<std::string>{"input", "action", "update", "schedule"}));
    log.clear();
    log.resize(5, "x");
    steps(1);
    EXPECT_EQ(
        log, (std::vector<std::string>{"x", "x", "x", "x", "x", "action", "update", "schedule", "replaced"}));
}

TEST_F(SchedulerTest, PausedDirectorDeliversInputButRunsNothingElse) {
    int calls = 0, touches = 0;
    node->schedule([&](float) { ++calls; }, "t");
    node->setContentSize({1024, 768});
    Ptr<TouchListener> l = TouchListener::create();
    l->onBegan = [&](Touch*) {
        ++touches;
        return true;
    };
    director().dispatcher().addWithSceneGraphPriority(l, node.get());
    director().pause();
    touchDown({5, 5});
    steps(3);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(touches, 1);
    director().resume();
    // One step gives one call, so the three paused frames are not made up for.
    steps(1);
    EXPECT_EQ(calls, 1);
}

}  // namespace
