// Action timing and composition as scenes rely on them.
#include <climits>
#include <cmath>

#include "engine/actions.h"
#include "engine/sprite.h"
#include "fixture.h"

using namespace eng;
using enginetest::EngineTest;
using enginetest::kFrame;

namespace {

// The node hangs in the fixture's scene, so stepping the director also steps its actions. The base
// SetUp has to come first, because addChild needs the scene.
class ActionsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        node = Node::create();
        scene->addChild(node);
    }
    Ptr<Node> node;
};

// A game-style timed action that records its lifecycle.
class Probe : public TimedAction {
public:
    // The log belongs to the test and is held by plain pointer, so it must outlive the probe and
    // its clones.
    static Ptr<Probe> create(float d, std::vector<std::string>* log) {
        Ptr<Probe> p(new Probe(d));
        p->log_ = log;
        return p;
    }
    void start(Node* t) override {
        TimedAction::start(t);
        log_->push_back("start");
    }
    // Only the final progress value is logged, which tells a probe that ran out ("end", then
    // "stop") from one that was cut short ("stop" alone).
    void update(float t) override {
        if (t >= 1) log_->push_back("end");
    }
    void stop() override {
        log_->push_back("stop");
        TimedAction::stop();
    }
    // The copy writes to the same log, so the entries of the original and the copy appear in one
    // order.
    Ptr<Action> clone() const override { return create(duration_, log_); }

private:
    explicit Probe(float d) : TimedAction(d) {}
    std::vector<std::string>* log_ = nullptr;
};

TEST_F(ActionsTest, OneSecondMoveEndsOnTheSixtiethFrameExactlyOnTarget) {
    node->setPosition(10, 20);
    node->runAction(MoveTo::create(1.0f, Vec2(110.3f, -7.7f)));
    steps(59);
    EXPECT_EQ(node->numberOfRunningActions(), 1);
    // After 59 of 60 frames x is about 108.6, so an action that ends one frame early is caught
    // here.
    EXPECT_LT(node->position().x, 110.3f);
    steps(1);
    EXPECT_EQ(node->numberOfRunningActions(), 0);
    EXPECT_EQ(node->position(), Vec2(110.3f, -7.7f));
}

TEST_F(ActionsTest, FirstStepComesInTheFrameAfterRunAction) {
    node->setPosition(0, 0);
    // Started from inside a frame (a schedule): the next frame steps it first.
    node->scheduleOnce([&](float) { node->runAction(MoveBy::create(1.0f, Vec2(60, 0))); }, 0, "go");
    // The callback runs inside this step and adds the move, which must not advance yet. The next
    // step moves it by 60 / 60 = 1.
    steps(1);
    EXPECT_EQ(node->position().x, 0);
    steps(1);
    EXPECT_NEAR(node->position().x, 1.0f, 1e-4);
}

TEST_F(ActionsTest, DelayThenCallFiresInTheFrameTheDelayEnds) {
    int frame = 0, firedAt = -1;
    // The callback captures frame by reference and so records the number of the step that is
    // running when it fires.
    node->runAction(Sequence::create({Delay::create(1.0f), Call::create([&] { firedAt = frame; })}));
    for (frame = 1; frame <= 70; ++frame) director().step(kFrame);
    EXPECT_EQ(firedAt, 60);
}

TEST_F(ActionsTest, LeftoverTimeCarriesIntoTheNextPart) {
    node->setPosition(0, 0);
    node->runAction(Sequence::create({Delay::create(0.25f), MoveBy::create(1.0f, Vec2(100, 0))}));
    director().step(0.2f);
    director().step(0.2f);  // 0.15 s of this step belongs to the move
    // The two steps make 0.4 s, the delay takes 0.25 s, and 0.15 s of a 100-unit move gives 15. If
    // the rest of the step were lost, x would still be 0.
    EXPECT_NEAR(node->position().x, 15.0f, 1e-3);
}

TEST_F(ActionsTest, SpawnLastsAsLongAsItsLongestPart) {
    int doneAt = -1;
    // The call sits behind the spawn, so it fires only when the longest part, the 1 s fade, is
    // over. While a step runs, frames() does not count it yet, hence the + 1.
    node->runAction(Sequence::create(
        {Spawn::create({MoveBy::create(0.5f, Vec2(50, 0)), FadeTo::create(1.0f, 0), Delay::create(0.25f)}),
         Call::create([&] { doneAt = int(director().frames()) + 1; })}));
    // Half a second in, the move has ended but the fade is only half done, so the spawn must still
    // be running.
    steps(30);
    EXPECT_EQ(node->position().x, 50);
    EXPECT_GT(node->opacity(), 0);
    steps(40);
    EXPECT_EQ(doneAt, 60);
    EXPECT_EQ(node->opacity(), 0);
}

TEST_F(ActionsTest, RepeatForeverKeepsItsPeriod) {
    // Uneven frame times: calls must still come once per 0.5 s of game time.
    std::vector<double> at;
    node->runAction(RepeatForever::create(
        Sequence::create({Delay::create(0.5f), Call::create([&] { at.push_back(director().time()); })})));
    // One round of the pattern is 0.127 s, so 3000 steps make 76.2 s and 152 calls are due. No
    // step divides 0.5 s evenly, so a repeat that dropped its leftover time would fall behind.
    const float pattern[] = {0.016f, 0.033f, 0.021f, 0.05f, 0.007f};
    for (int i = 0; i < 3000; ++i) director().step(pattern[i % 5]);
    const double total = director().time();
    ASSERT_EQ(at.size(), size_t(total / 0.5));
    for (size_t k = 0; k < at.size(); ++k) {
        // Each call lands within one frame after its due time: no drift.
        EXPECT_GE(at[k], 0.5 * double(k + 1) - 1e-3);
        // The longest step is 0.05 s, so a call can come at most that long after its due time; the
        // extra 1e-3 allows for rounding.
        EXPECT_LT(at[k], 0.5 * double(k + 1) + 0.05 + 1e-3);
    }
}

TEST_F(ActionsTest, RepeatRunsTheGivenNumberOfTimesAndAcceptsTheLargestCount) {
    int calls = 0;
    node->runAction(
        Repeat::create(Sequence::create({Delay::create(0.1f), Call::create([&] { ++calls; })}), 3));
    steps(60);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(node->numberOfRunningActions(), 0);

    calls = 0;
    // With the largest count the repeat must neither overflow nor count as finished: 600 frames
    // are 10 s, which gives 100 calls of 0.1 s each and leaves the action running.
    Ptr<Repeat> r =
        Repeat::create(Sequence::create({Delay::create(0.1f), Call::create([&] { ++calls; })}), UINT_MAX);
    node->runAction(r);
    steps(600);
    EXPECT_EQ(calls, 100);
    EXPECT_EQ(node->numberOfRunningActions(), 1);
    EXPECT_FALSE(r->isDone());
}

// make is a function and not a ready action, so each case builds its action when its turn comes.
// atTarget compares with ==, because a tween must land on the given value itself and not just near
// it.
struct EaseCase {
    const char* name;
    std::function<Ptr<TimedAction>()> make;
    std::function<bool(const Node&)> atTarget;
};

TEST_F(ActionsTest, EasedAndPlainTweensEndExactlyOnTarget) {
    const std::vector<EaseCase> cases = {
        {"bounce-out move",
         [] { return Ptr<TimedAction>(BounceOut::create(MoveTo::create(0.7f, Vec2(333.3f, 71.1f)))); },
         [](const Node& n) { return n.position() == Vec2(333.3f, 71.1f); }},
        {"back-out scale",
         [] { return Ptr<TimedAction>(BackOut::create(ScaleTo::create(0.3f, 1.37f, 0.61f))); },
         [](const Node& n) { return n.scaleX() == 1.37f && n.scaleY() == 0.61f; }},
        {"back-out sequence",
         [] {
             // The easing wraps the sequence as a whole, so the end value has to come from the
             // second move even though the eased progress overshoots.
             return Ptr<TimedAction>(BackOut::create(Sequence::create(
                 {MoveTo::create(0.2f, Vec2(5, 5)), MoveTo::create(0.2f, Vec2(9.9f, 1.1f))})));
         },
         [](const Node& n) { return n.position() == Vec2(9.9f, 1.1f); }},
        {"rotate to the short way", [] { return Ptr<TimedAction>(RotateTo::create(0.5f, -170.0f)); },
         [](const Node& n) { return n.rotation() == -170.0f; }},
        {"rotate by", [] { return Ptr<TimedAction>(RotateBy::create(0.5f, 725.5f)); },
         [](const Node& n) { return n.rotation() == 725.5f; }},
        {"skew", [] { return Ptr<TimedAction>(SkewTo::create(0.4f, 12.5f, -3.25f)); },
         [](const Node& n) { return n.skewX() == 12.5f && n.skewY() == -3.25f; }},
        {"fade", [] { return Ptr<TimedAction>(FadeTo::create(0.9f, 77)); },
         [](const Node& n) { return n.opacity() == 77; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one node, so what the last one changed is put back first; "rotate by",
        // for one, reaches 725.5 only from 0.
        node->setPosition(0, 0);
        node->setScale(1);
        node->setRotation(0);
        node->setSkew(0, 0);
        node->setOpacity(255);
        node->runAction(c.make());
        // 70 steps of 0.0173 s make about 1.21 s, longer than the longest tween of 0.9 s. The step
        // does not divide the durations evenly, so the last one runs past the end and the target
        // must still be met exactly.
        steps(70, 0.0173f);
        EXPECT_EQ(node->numberOfRunningActions(), 0);
        EXPECT_TRUE(c.atTarget(*node));
    }
}

TEST_F(ActionsTest, BackOutOvershootsBeforeSettling) {
    node->setPosition(0, 0);
    node->runAction(BackOut::create(MoveTo::create(1.0f, Vec2(100, 0))));
    float peak = 0;
    for (int i = 0; i < 60; ++i) {
        director().step(kFrame);
        // The overshoot is visible only on the way, so the highest x of all frames is kept; it
        // must pass the target of 100 by more than 5.
        peak = std::max(peak, node->position().x);
    }
    EXPECT_GT(peak, 105);
    EXPECT_EQ(node->position().x, 100);
}

// A bounce over parts running together bounces each of them (the play
// button grows and spins under one bounce-out).
TEST_F(ActionsTest, BounceOutOverASpawnDropsBackBeforeSettling) {
    node->setScale(0);
    node->setRotation(0);
    node->runAction(BounceOut::create(
        Spawn::create({ScaleTo::create(0.6f, 2.0f), RotateBy::create(0.6f, 360), Show::create()})));
    bool reached = false, droppedAfter = false;
    for (int i = 0; i < 36; ++i) {
        director().step(kFrame);
        // The scale also lies below 1.7 while it first grows, so a low value counts as a bounce
        // only after 1.9 has been passed.
        if (node->scaleX() > 1.9f) reached = true;
        else if (reached && node->scaleX() < 1.7f) droppedAfter = true;
    }
    EXPECT_TRUE(reached);
    EXPECT_TRUE(droppedAfter) << "the scale bounces back below its end after first reaching it";
    EXPECT_EQ(node->scaleX(), 2.0f);
    EXPECT_EQ(node->rotation(), 360.0f);
    EXPECT_EQ(node->numberOfRunningActions(), 0);
}

TEST_F(ActionsTest, StopReachesTheRunningPartOfASequence) {
    std::vector<std::string> log;
    node->runAction(
        Sequence::create({Probe::create(0.5f, &log), Probe::create(0.5f, &log), Delay::create(1)}));
    steps(30);  // first probe ends, second starts
    EXPECT_EQ(log, (std::vector<std::string>{"start", "end", "stop", "start"}));
    steps(10);
    // The second probe is 10 frames into its 30, so it logs "stop" with no "end" before it. The
    // delay has not started and has nothing to stop.
    node->stopAllActions();
    EXPECT_EQ(log, (std::vector<std::string>{"start", "end", "stop", "start", "stop"}));
    // A further second shows that no part of the stopped sequence is stepped again.
    steps(60);
    EXPECT_EQ(log.size(), 5u);
}

TEST_F(ActionsTest, StopReachesSpawnPartsAndRepeatBodies) {
    std::vector<std::string> a, b;
    // The returned pointer is kept so that the spawn can still be asked whether it was stopped
    // after the node has let go of it.
    Ptr<Action> spawn = node->runAction(Spawn::create({Probe::create(0.1f, &a), Probe::create(1.0f, &b)}));
    // 12 frames are 0.2 s: the first probe has run out by itself, while the second still has 0.8 s
    // to go and must be stopped through the spawn.
    steps(12);
    EXPECT_EQ(a, (std::vector<std::string>{"start", "end", "stop"}));
    node->stopAction(spawn.get());
    EXPECT_EQ(b, (std::vector<std::string>{"start", "stop"}));
    EXPECT_TRUE(spawn->isStopped());

    std::vector<std::string> c;
    node->runAction(RepeatForever::create(Probe::create(0.2f, &c)))->setTag(7);
    // One round takes 12 frames, so the 13th falls in the second round. That is why the log holds
    // a second "start" before the stop by tag.
    steps(13);
    node->stopActionByTag(7);
    EXPECT_EQ(c, (std::vector<std::string>{"start", "end", "stop", "start", "stop"}));
}

TEST_F(ActionsTest, DestroyedNodeDropsItsActionsWithoutStoppingThem) {
    std::vector<std::string> log;
    {
        Ptr<Node> loose = Node::create();
        // The node never enters the scene, so no step reaches this action; the single "start" in
        // the log comes from runAction itself.
        loose->runAction(Probe::create(1, &log));
        loose->scheduleOnce([](float) {}, 1, "later");
    }
    // The block held the only reference, so the node is already gone. These steps would run the 1
    // s action and callback to their end if either had been left behind.
    steps(70);
    EXPECT_EQ(log, (std::vector<std::string>{"start"}));
    EXPECT_EQ(director().actions().totalCount(), 0u);
    EXPECT_EQ(director().scheduler().callbackCount(), 0u);
}

TEST_F(ActionsTest, TagsCountsAndStopByTag) {
    Ptr<Action> a = MoveBy::create(1, Vec2(1, 0));
    a->setTag(3);
    node->runAction(a);
    node->runAction(FadeOut::create(1));
    EXPECT_EQ(node->numberOfRunningActions(), 2);
    EXPECT_EQ(node->actionByTag(3), a.get());
    EXPECT_EQ(node->actionByTag(4), nullptr);
    // Only the tagged move goes; the fade, which was given no tag, keeps running.
    node->stopActionByTag(3);
    EXPECT_EQ(node->numberOfRunningActions(), 1);
    EXPECT_EQ(node->actionByTag(3), nullptr);
}

TEST_F(ActionsTest, ActionsWaitWhileTheNodeIsOutsideARunningScene) {
    Ptr<Node> loose = Node::create();
    loose->runAction(MoveBy::create(0.5f, Vec2(30, 0)));
    // These 60 frames are twice the length of the move. The 30 frames after addChild then cover
    // all 30 units, so the time spent outside the scene is not counted.
    steps(60);
    EXPECT_EQ(loose->position().x, 0);
    scene->addChild(loose);
    steps(30);
    EXPECT_EQ(loose->position().x, 30);
}

TEST_F(ActionsTest, PausedNodeHoldsItsActions) {
    node->runAction(MoveBy::create(0.5f, Vec2(30, 0)));
    node->pause();
    // Paused time must be lost, not saved up: a full second passes here, and the move still needs
    // its own 30 frames after resume.
    steps(60);
    EXPECT_EQ(node->position().x, 0);
    node->resume();
    steps(30);
    EXPECT_EQ(node->position().x, 30);
}

TEST_F(ActionsTest, CallThatStopsItsOwnNodeIsSafe) {
    int after = 0;
    node->runAction(
        Sequence::create({Call::create([&] { node->stopAllActions(); }), Call::create([&] { ++after; })}));
    // The 0.01 s delay is shorter than one frame, so this call would fire in the same step as the
    // one that stops everything. It checks that actions later in the list are dropped at once and
    // not only from the next step on.
    node->runAction(Sequence::create({Delay::create(0.01f), Call::create([&] { ++after; })}));
    steps(5);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(node->numberOfRunningActions(), 0);
}

TEST_F(ActionsTest, RemoveSelfTakesTheNodeOutAndStopsTheRest) {
    Node* raw = node.get();
    int later = 0;
    // RemoveSelf makes the scene give up the node while the node's own sequence is being stepped.
    // The parts behind it must not run, so later stays 0 although 10 frames go well past the 0.1 s
    // delay.
    node->runAction(
        Sequence::create({Delay::create(0.1f), RemoveSelf::create(), Call::create([&] { ++later; })}));
    node = nullptr;  // only the scene holds it now
    steps(10);
    EXPECT_TRUE(scene->children().empty());
    EXPECT_EQ(later, 0);
    (void)raw;
}

TEST_F(ActionsTest, ShowHidePlaceAndFades) {
    node->runAction(Sequence::create({Hide::create(), Place::create(Vec2(4, 5)), FadeOut::create(0.1f)}));
    // Hide and Place take no time, so a single step runs both and goes on into the fade.
    steps(1);
    EXPECT_FALSE(node->isVisible());
    EXPECT_EQ(node->position(), Vec2(4, 5));
    steps(10);
    EXPECT_EQ(node->opacity(), 0);
    node->runAction(Sequence::create({Show::create(), FadeIn::create(0.1f)}));
    steps(10);
    EXPECT_TRUE(node->isVisible());
    EXPECT_EQ(node->opacity(), 255);
}

TEST_F(ActionsTest, MovesAddUp) {
    node->setPosition(0, 0);
    // Each move adds its own offset and does not set an absolute position, so two moves at once
    // end at (60, 60) and neither undoes the other.
    node->runAction(MoveBy::create(1, Vec2(60, 0)));
    node->runAction(MoveBy::create(1, Vec2(0, 60)));
    steps(60);
    EXPECT_EQ(node->position(), Vec2(60, 60));
}

TEST_F(ActionsTest, CloneRunsTheSameWayAgain) {
    int calls = 0;
    Ptr<Sequence> s = Sequence::create({MoveBy::create(0.5f, Vec2(10, 0)), Call::create([&] { ++calls; })});
    node->runAction(s);
    // The copy is made while the original is already running, so it must have progress of its own:
    // each adds 10 to x and makes one call.
    node->runAction(s->clone());
    steps(30);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(node->position().x, 20);
}

TEST_F(ActionsTest, BadArgumentsAreRefusedWithALogLine) {
    EXPECT_EQ(node->runAction(nullptr), nullptr);
    EXPECT_EQ(logsContaining("null action"), 1);
    // A single null part refuses the whole sequence; create returns null and does not leave the
    // part out.
    EXPECT_FALSE(Sequence::create({Delay::create(1), nullptr}));
    EXPECT_FALSE(MoveTo::create(-1, Vec2()));
    EXPECT_FALSE(Repeat::create(nullptr, 2));
    EXPECT_FALSE(Animate::create(FrameAnimation{}));
    // There are five refused requests in this test, the null action included, and each must leave
    // at least one line.
    EXPECT_GE(logs.size(), 5u);
}

TEST_F(ActionsTest, AnimateShowsEachFrameForItsDelayAndCanRestore) {
    // Frames are found by file name; missing files still swap the name.
    Ptr<Sprite> s = Sprite::createEmpty();
    // 16 bytes are 2 x 2 pixels of 4 bytes each. The name given here is the one that must come
    // back when the animation ends.
    s->setTexture(Texture::fromPixels(2, 2, std::vector<uint8_t>(16, 255), "base.png"));
    scene->addChild(s);
    FrameAnimation anim;
    anim.frames = {"a.png", "b.png", "c.png"};
    anim.delay = 0.1f;
    anim.restoreOriginal = true;
    s->runAction(Animate::create(anim));
    std::vector<std::string> shown;
    // Each picture lasts 0.1 s, or 6 frames, and shown[i] is taken after step i + 1. So shown[8]
    // is at 0.15 s, within "b.png", and shown[17] is at 0.3 s, where the animation ends.
    for (int i = 0; i < 18; ++i) {
        director().step(kFrame);
        shown.push_back(s->imageName());
    }
    EXPECT_EQ(shown[0], "a.png");
    EXPECT_EQ(shown[3], "a.png");
    EXPECT_EQ(shown[8], "b.png");
    EXPECT_EQ(shown[14], "c.png");
    EXPECT_EQ(shown[17], "base.png");  // restored at the end
}

}  // namespace

namespace {

TEST_F(ActionsTest, ForeverInsideASpawnLetsTheFinitePartsFinish) {
    int ticks = 0;
    node->runAction(Spawn::create(
        {MoveTo::create(0.5f, Vec2(50, 0)),
         RepeatForever::create(Sequence::create({Delay::create(0.25f), Call::create([&] { ++ticks; })}))}));
    // The 61 frames are just over 1 s, so ticks fall at 0.25, 0.5, 0.75 and 1.0 s. The move ended
    // at 0.5 s, but the spawn stays on the node because its other part never ends.
    steps(61);
    EXPECT_EQ(node->position(), Vec2(50, 0));
    EXPECT_EQ(ticks, 4);
    EXPECT_EQ(node->numberOfRunningActions(), 1);
    // An infinite duration is what makes a spawn last as long as the repeat inside it.
    EXPECT_TRUE(std::isinf(RepeatForever::create(Delay::create(1))->duration()));
}

}  // namespace
