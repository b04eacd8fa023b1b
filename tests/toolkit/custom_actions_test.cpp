/*
 * Checks timed actions that play a sound, swap a sprite's image or set a node's tag, both run
 * alone and as steps of a larger action. A test puts a node on the fixture's layer_, starts an
 * action, moves the clock with step() in seconds or frames() in frames, then reads the node or the
 * fixture's played_ and stopped_ records. The steps of a test add up, so an expectation belongs to
 * one point on that test's timeline. The alias gives these tests a suite name of their own while
 * they share ToolkitTest.
 */
#include <gtest/gtest.h>

#include "engine/actions.h"
#include "engine/sprite.h"
#include "toolkit/custom_actions.h"
#include "toolkit/helpers.h"
#include "toolkit_fixture.h"

namespace {

using CustomActionsTest = ToolkitTest;

TEST_F(CustomActionsTest, SoundActionBoundsItsSoundToItsDuration) {
    // How the action ends: on its own, as a step of a sequence, beside a
    // longer part of a spawn, or with its target's actions stopped.
    enum class Ending { Alone, InSequence, InSpawn, TargetStopped };
    // loop goes to SoundAction::create as an int and must come back from getIDD() unchanged, while
    // the sound played only records whether it was non-zero.
    struct Case {
        Ending ending;
        int loop;
        double expectStopAt;  // seconds after the start
    };
    // The action lasts 0.2 s, looped or not, so the stop is due 0.2 s after the start unless
    // stopAllActions() cuts it at 0.1 s. The 1.0 s delays in the sequence and the spawn outlast
    // the 0.5 s step below, so a stop at 0.2 s cannot come from the container ending.
    const Case cases[] = {
        {Ending::Alone, 0, 0.2},   {Ending::Alone, 1, 0.2},         {Ending::InSequence, 0, 0.2},
        {Ending::InSpawn, 1, 0.2}, {Ending::TargetStopped, 1, 0.1},
    };
    for (const Case& c : cases) {
        // Both records start empty for each case, so that size 1 and index 0 below mean this
        // case's sound.
        played_.clear();
        stopped_.clear();
        eng::Ptr<eng::Node> target = eng::Node::create();
        layer_->addChild(target);
        eng::Ptr<SoundAction> sound = SoundAction::create("toolkit_clip.mp3", 0.2f, c.loop);
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(sound->getFileName(), "toolkit_clip.mp3");
        EXPECT_EQ(sound->getIDD(), c.loop);
        // Nothing has been played yet, so the ID is 0. Once the action runs, it must match the ID
        // of the recorded sound.
        EXPECT_EQ(sound->getID(), 0u);
        switch (c.ending) {
            case Ending::Alone:
            case Ending::TargetStopped: target->runAction(sound); break;
            case Ending::InSequence:
                target->runAction(eng::Sequence::create({sound, eng::Delay::create(1.0f)}));
                break;
            case Ending::InSpawn:
                target->runAction(eng::Spawn::create({sound, eng::Delay::create(1.0f)}));
                break;
        }
        const double t0 = now();
        if (c.ending == Ending::TargetStopped) {
            step(0.1);
            target->stopAllActions();
        } else {
            step(0.5);
        }
        SCOPED_TRACE(testing::Message() << "case " << static_cast<int>(c.ending) << " loop " << c.loop);
        ASSERT_EQ(played_.size(), 1u);
        EXPECT_EQ(played_[0].file, "toolkit_clip.mp3");
        EXPECT_EQ(played_[0].loop, c.loop != 0);
        EXPECT_EQ(sound->getID(), static_cast<unsigned>(played_[0].id));
        const StoppedSound* stop = stopOf(played_[0].id);
        ASSERT_NE(stop, nullptr) << "the clip ran on past its action";
        // Actions advance frame by frame, so the stop may land up to a frame off the nominal time;
        // the extra half frame leaves room for rounding.
        EXPECT_NEAR(stop->at - t0, c.expectStopAt, 1.5 * kFrame);
        // Stopped once, even though the action is stopped again by its holder.
        int stops = 0;
        for (const StoppedSound& s : stopped_) stops += s.id == played_[0].id;
        EXPECT_EQ(stops, 1);
        target->removeFromParent();
    }
}

TEST_F(CustomActionsTest, SoundActionCopiesKeepFileDurationAndLoop) {
    eng::Ptr<SoundAction> a = SoundAction::create("toolkit_clip.mp3", 3.67f, 1);
    eng::Ptr<eng::Action> copy = a->clone();
    auto* c = dynamic_cast<SoundAction*>(copy.get());
    ASSERT_NE(c, nullptr);
    eng::Ptr<SoundAction> r = a->reverse();
    // These are bare pointers into copy and r, which keep both actions alive for the loop.
    // Reversing must give the same sound again, with its length and loop value intact.
    for (SoundAction* s : {c, r.get()}) {
        EXPECT_EQ(s->getFileName(), "toolkit_clip.mp3");
        EXPECT_FLOAT_EQ(s->duration(), 3.67f);
        EXPECT_EQ(s->getIDD(), 1);
    }
}

TEST_F(CustomActionsTest, ImageChangeWithNoDelaySwapsAndLetsTheNextStepStart) {
    eng::Sprite* sprite = createSprite(layer_, "toolkit_a.png", 100, 100);
    ASSERT_NE(sprite, nullptr);
    sprite->runAction(
        eng::Sequence::create({eng::ScaleTo::create(0.2f, 2.0f), ImageChange::create("toolkit_b.png", 0),
                               eng::ScaleTo::create(0.2f, 1.0f)}));
    step(0.1);
    EXPECT_EQ(sprite->imageName(), "toolkit_a.png");
    step(0.1);  // the first scale is done
    EXPECT_NEAR(sprite->scaleX(), 2.0f, 1e-3);
    frames(3);
    EXPECT_EQ(sprite->imageName(), "toolkit_b.png");
    EXPECT_EQ(sprite->contentSize(), eng::Size(30, 10));
    // The scale back down began at once: no time went to the swap.
    EXPECT_LT(sprite->scaleX(), 2.0f);
    // Three frames of the scale down are already spent, so this remainder brings the clock to 0.4
    // s: 0.2 up, 0 for the swap and 0.2 down.
    step(0.2 - 3 * kFrame);
    EXPECT_NEAR(sprite->scaleX(), 1.0f, 1e-3);
    EXPECT_EQ(sprite->imageName(), "toolkit_b.png");
}

TEST_F(CustomActionsTest, ImageChangeWithADelaySwapsAfterItAndStillWhenStopped) {
    eng::Sprite* sprite = createSprite(layer_, "toolkit_a.png", 100, 100);
    eng::Ptr<ImageChange> change = ImageChange::create("toolkit_b.png", 0.5f);
    ASSERT_NE(change, nullptr);
    EXPECT_EQ(change->getFileName(), "toolkit_b.png");
    eng::Ptr<eng::Action> cloned = change->clone();
    auto* copy = dynamic_cast<ImageChange*>(cloned.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_FLOAT_EQ(copy->duration(), 0.5f);
    EXPECT_EQ(copy->getFileName(), "toolkit_b.png");

    sprite->runAction(change);
    // The clock stands at 0.45 s, short of the 0.5 s delay; the 0.1 s step after the stop takes it
    // to 0.55 s, just past it.
    step(0.45);
    EXPECT_EQ(sprite->imageName(), "toolkit_a.png");
    // Stopping the action itself does not call off the swap already set up.
    sprite->stopAction(change.get());
    step(0.1);
    EXPECT_EQ(sprite->imageName(), "toolkit_b.png");
}

TEST_F(CustomActionsTest, TagChangeTakesNoTime) {
    eng::Ptr<eng::Node> node = eng::Node::create();
    layer_->addChild(node);
    node->setTag(10);
    // The tag changes fall due at 0.1 s and 0.2 s. The steps below sample 0.05 s (still 10), 0.15
    // s (0) and 0.2 s (42).
    node->runAction(eng::Sequence::create(
        {eng::Delay::create(0.1f), TagChange::create(0), eng::Delay::create(0.1f), TagChange::create(42)}));
    step(0.05);
    EXPECT_EQ(node->tag(), 10);
    step(0.1);
    EXPECT_EQ(node->tag(), 0);
    step(0.05);
    EXPECT_EQ(node->tag(), 42);
    frames(1);
    EXPECT_EQ(node->numberOfRunningActions(), 0);

    // Run on its own, the node carries the new tag as soon as it starts.
    node->runAction(TagChange::create(7));
    EXPECT_EQ(node->tag(), 7);
    frames(1);
    EXPECT_EQ(node->tag(), 7);
    EXPECT_EQ(node->numberOfRunningActions(), 0);
}

}  // namespace
