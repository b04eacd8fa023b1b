#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "engine/actions.h"
#include "engine/random.h"
#include "engine/sprite.h"
#include "skeleton/skeleton.h"
#include "toolkit/character_cycle.h"
#include "toolkit/helpers.h"
#include "toolkit_fixture.h"

namespace {

const AnimationList kGirlList = {"Happy_EB", "Happy",      "Idle_EB", "Idle",    "Laugh_EB",    "Laugh",
                                 "Left",     "Lookaround", "Right",   "Thiking", "Watch_in_tab"};
const AnimationList kBoyList = {"Happy_EB",   "Happy", "Idle_EB",       "Idle",       "Left",
                                "Lookaround", "Right", "Idle_Smile_EB", "Idle_Smile", "Random"};

constexpr uint32_t kSeed = 777;

// An entry that took over track 0 (or 1), seen frame by frame.
struct Transition {
    std::string name;
    double at;
    std::string previous;
    float previousPlayed;  // how long the previous entry had played when last seen
    bool previousLooped;
};

class CharacterCycleTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        cycle_.setScene(layer_);
    }

    // Steps `seconds` and records each new entry on the track.
    std::vector<Transition> watchTrack(skel::SkeletonNode* s, int track, double seconds) {
        std::vector<Transition> out;
        const skel::TrackEntry* e = s->current(track);
        std::string name = e ? e->animation : "";
        float played = e ? e->trackTime : 0;
        bool loop = e && e->loop;
        const double until = now() + seconds;
        while (now() < until - kFrame / 2) {
            frames(1);
            e = s->current(track);
            const std::string n = e ? e->animation : "";
            const float t = e ? e->trackTime : 0;
            if (n != name || t < played) out.push_back({n, now(), name, played, loop});
            name = n;
            played = t;
            loop = e && e->loop;
        }
        return out;
    }

    // The picker's draws as the rules give them, from the same seed: the
    // names queued, and how many random numbers each one used.
    // With a limit, names above it idle instead.
    static std::vector<std::pair<std::string, int>> predictedPicks(const AnimationList& list, int last,
                                                                   int count, int limit = -1) {
        if (limit < 0) limit = last;
        eng::seedRandom(kSeed);
        std::vector<std::pair<std::string, int>> out;
        for (int i = 0; i < count; ++i) {
            const uint32_t r = eng::randomU32() % static_cast<uint32_t>(last + 5) + 1;
            if (r <= static_cast<uint32_t>(limit)) out.push_back({list[r], 1});
            else out.push_back({(eng::randomU32() & 1u) ? "Idle_EB" : "Idle", 2});
        }
        return out;
    }

    // How many numbers were drawn since seeding with kSeed (draws one more).
    static int drawsSinceSeed() {
        const uint32_t next = eng::randomU32();
        eng::seedRandom(kSeed);
        for (int i = 0; i < 200000; ++i)
            if (eng::randomU32() == next) return i;
        return -1;
    }

    CharacterCycle cycle_;
};

// The picker draws r in 1 .. last + 5 and plays list[r] up to its limit
// (the last index unless a boy shares a longer list: last 9, limit 6); the
// rest of the draws idle.
TEST_F(CharacterCycleTest, PickerDrawsOnlyFromOneToTheLastIndexAndPlaysUpToTheLimit) {
    struct Case {
        int last, limit;
    };
    for (const Case c : {Case{6, 6}, Case{9, 6}}) {
        SCOPED_TRACE(c.last);
        skel::SkeletonNode* boy = addSkeleton();
        ASSERT_NE(boy, nullptr);
        const auto predicted = predictedPicks(kBoyList, c.last, 400, c.limit);
        eng::seedRandom(kSeed);
        if (c.limit == c.last) cycle_.schedulePicker("CHARACTER2", boy, kBoyList, c.last);
        else
            cycle_.schedulePicker(
                "CHARACTER2", [this, boy, c] { cycle_.AnimationExpression(boy, kBoyList, c.last, c.limit); });
        const std::vector<Transition> seen = watchTrack(boy, 0, 150);
        ASSERT_GT(seen.size(), 100u);

        std::set<std::string> names;
        for (size_t i = 0; i < seen.size(); ++i) {
            ASSERT_EQ(seen[i].name, predicted[i].first) << "follow-up " << i;
            names.insert(seen[i].name);
        }
        // Index 0 and the names past the limit are never queued.
        for (const char* never : {"Happy_EB", "Idle_Smile_EB", "Idle_Smile", "Random"})
            EXPECT_EQ(names.count(never), 0u) << never;
        for (int i = 1; i <= c.limit; ++i) EXPECT_EQ(names.count(kBoyList[i]), 1u) << kBoyList[i];
        cycle_.unschedulePicker("CHARACTER2");
        boy->removeFromParent();
    }
}

TEST_F(CharacterCycleTest, PickerQueuesExactlyOneFollowUpPerEnding) {
    skel::SkeletonNode* girl = addSkeleton();
    ASSERT_NE(girl, nullptr);
    const int last = 10;
    const auto predicted = predictedPicks(kGirlList, last, 200);
    eng::seedRandom(kSeed);
    cycle_.schedulePicker(kMainPickerKey, girl, kGirlList, last);
    const std::vector<Transition> seen = watchTrack(girl, 0, 40);
    ASSERT_GT(seen.size(), 20u);

    int draws = 0;
    for (size_t i = 0; i < seen.size(); ++i) {
        const Transition& t = seen[i];
        SCOPED_TRACE(testing::Message() << "follow-up " << i << " " << t.name);
        ASSERT_EQ(t.name, predicted[i].first);
        draws += predicted[i].second;
        // Each entry played through once and was followed at its end (the
        // looping "Idle" we started with: at one of its loop boundaries).
        const float d = fixtureDuration(t.previous);
        EXPECT_GE(t.previousPlayed, d - 1e-3f);
        EXPECT_LT(t.previousPlayed, (t.previousLooped ? 2 * d : d) + 1.5f * kFrame);
    }
    // No draw went to a second follow-up: at most the one for the entry
    // playing now is queued.
    const int used = drawsSinceSeed();
    EXPECT_TRUE(used == draws || used == draws + predicted[seen.size()].second)
        << "draws " << used << ", expected " << draws;
}

TEST_F(CharacterCycleTest, PickerLeavesAnEmptyTrackAlone) {
    skel::SkeletonNode* s = addSkeleton();
    s->clearTracks();
    eng::seedRandom(kSeed);
    cycle_.schedulePicker("CHARACTER1", s, kBoyList, 9);
    step(2);
    EXPECT_EQ(s->current(0), nullptr);
    EXPECT_EQ(drawsSinceSeed(), 0);
}

TEST_F(CharacterCycleTest, VoiceCueLocksEveryWatchedSkeletonUntilItsExpressionEnds) {
    skel::SkeletonNode* a = addSkeleton();
    skel::SkeletonNode* b = addSkeleton();
    eng::Ptr<eng::Sprite> lock = eng::Sprite::create("toolkit_a.png");
    layer_->addChild(lock);
    a->setAnimation(0, "Sad", false);
    a->addAnimation(0, "Idle", true, 0);
    b->setAnimation(0, "Laugh", true);
    step(0.3);  // the cue pass starts while "Sad" still has 0.3 s to go
    Cooldown hold;
    layer_->schedule([&](float) { CharacterCycle::voiceCuePass({a, b}, hold, lock.get()); }, "cues");
    step(2.5);

    const double t0 = 0.3;
    const float sad = fixtureDuration("Sad"), laugh = fixtureDuration("Laugh");
    ASSERT_GE(played_.size(), 3u);
    EXPECT_EQ(played_[0].file, "Boy 1_Sad.mp3");
    EXPECT_NEAR(played_[0].at, t0, 3 * kFrame);
    // The second boy laughed all along, but waited for the first cue's
    // cooldown (as long as "Sad"), then cues once per "Laugh".
    EXPECT_EQ(played_[1].file, "Boy 1_Laugh.mp3");
    EXPECT_NEAR(played_[1].at - played_[0].at, sad, 2 * kFrame);
    EXPECT_EQ(played_[2].file, "Boy 1_Laugh.mp3");
    EXPECT_NEAR(played_[2].at - played_[1].at, laugh, 2 * kFrame);
    for (size_t i = 1; i < played_.size(); ++i) EXPECT_GT(played_[i].at, played_[i - 1].at);
}

TEST_F(CharacterCycleTest, RandomCuesOnlyForTheFirstWatchedSkeleton) {
    struct Case {
        bool randomFirst;
        int expectedRandomCues;
    };
    for (const Case c : {Case{true, 1}, Case{false, 0}}) {
        played_.clear();
        skel::SkeletonNode* r = addSkeleton();
        skel::SkeletonNode* idle = addSkeleton();
        r->setAnimation(0, "Random", true);
        eng::Ptr<eng::Node> lock = eng::Node::create();
        layer_->addChild(lock);
        Cooldown hold;
        const std::vector<skel::SkeletonNode*> watched = c.randomFirst
                                                             ? std::vector<skel::SkeletonNode*>{r, idle}
                                                             : std::vector<skel::SkeletonNode*>{idle, r};
        for (int i = 0; i < 30; ++i) {
            CharacterCycle::voiceCuePass(watched, hold, lock.get());
            frames(1);
        }
        EXPECT_EQ(soundCount("Boy 1_Random.mp3"), c.expectedRandomCues) << c.randomFirst;
        EXPECT_EQ(played_.size(), static_cast<size_t>(c.expectedRandomCues));
        EXPECT_EQ(lock->numberOfRunningActions(), c.expectedRandomCues);
    }
}

// The quiz reads the table first and either boy's face; the other scenes
// read each boy in turn, and "Random" only from the first.
TEST_F(CharacterCycleTest, TheCueOrderDecidesWhichFaceIsHeard) {
    using Order = CharacterCycle::CueOrder;
    struct Case {
        Order order;
        const char* first;   // the first watched skeleton's face
        const char* second;  // the second's
        const char* heard;   // "" for silence
    };
    const Case cases[] = {
        {Order::BySkeleton, "Sad", "Laugh", "Boy 1_Sad.mp3"},
        {Order::ByTable, "Sad", "Laugh", "Boy 1_Laugh.mp3"},  // "Laugh" stands before "Sad"
        {Order::BySkeleton, "Idle", "Random", ""},
        {Order::ByTable, "Idle", "Random", "Boy 1_Random.mp3"},
    };
    for (const Case& c : cases) {
        played_.clear();
        skel::SkeletonNode* a = addSkeleton();
        skel::SkeletonNode* b = addSkeleton();
        a->setAnimation(0, c.first, true);
        b->setAnimation(0, c.second, true);
        eng::Ptr<eng::Node> lock = eng::Node::create();
        layer_->addChild(lock);
        Cooldown hold;
        CharacterCycle::voiceCuePass({a, b}, hold, lock.get(), c.order);
        CharacterCycle::voiceCuePass({a, b}, hold, lock.get(),
                                     c.order);  // the cooldown holds the second pass
        const bool silent = std::string(c.heard).empty();
        ASSERT_EQ(played_.size(), silent ? 0u : 1u) << c.first << " / " << c.second;
        if (!silent) {
            EXPECT_EQ(played_[0].file, c.heard);
        }
        EXPECT_EQ(lock->numberOfRunningActions(), silent ? 0 : 1);
    }
}

TEST_F(CharacterCycleTest, LipsyncTwiceKeepsOnlyTheLaterDelay) {
    skel::SkeletonNode* girl = addSkeleton();
    cycle_.setMainCharacter(girl, kGirlList);
    cycle_.schedulePicker(kMainPickerKey, girl, kGirlList, 10);
    cycle_.lipsingAnimation(girl, 2.0f);
    step(0.5);
    cycle_.lipsingAnimation(girl, 2.0f);
    // Had the first delay survived, the picker would end the 0.25 s lip loop
    // by 2.3 s.
    while (now() < 0.5 + 2.0 - kFrame / 2) {
        ASSERT_EQ(girl->current(0)->animation, "Lipasing") << "at " << now();
        frames(1);
    }
    step(fixtureDuration("Lipasing") + 3 * kFrame);
    EXPECT_NE(girl->current(0)->animation, "Lipasing");
}

// Each line the character speaks ends its own lip loop, even when a longer
// line follows a shorter one and the track's entries are made afresh (the
// allocator may hand the new loop the address of one the picker followed).
TEST_F(CharacterCycleTest, EveryLipsyncEndsAfterItsOwnClip) {
    skel::SkeletonNode* girl = addSkeleton();
    cycle_.setMainCharacter(girl, kGirlList);
    eng::seedRandom(kSeed);
    const float lip = fixtureDuration("Lipasing");
    for (const float seconds : {1.0f, 2.0f, 3.5f, 1.5f, 4.0f}) {
        SCOPED_TRACE(testing::Message() << "clip of " << seconds << " s");
        cycle_.lipsingAnimation(girl, seconds);
        step(seconds - 2 * kFrame);
        ASSERT_EQ(girl->current(0)->animation, "Lipasing");
        step(lip + 4 * kFrame);
        EXPECT_NE(girl->current(0)->animation, "Lipasing");
        // The next line starts while the follow-up plays.
    }
    // The same through soundPlay, and through a scene starting the lip loop
    // itself, restarting the picker with a delay as the scenes do.
    for (const bool viaSoundPlay : {true, false}) {
        for (const float seconds : {1.0f, 2.5f, 4.0f}) {
            SCOPED_TRACE(testing::Message()
                         << (viaSoundPlay ? "soundPlay" : "scene's own loop") << " of " << seconds << " s");
            if (viaSoundPlay) cycle_.soundPlay("Boy 1_Happy.mp3", girl);
            else girl->setAnimation(0, "Lipasing", true);
            cycle_.schedulePicker(kMainPickerKey, girl, kGirlList, 10, seconds);
            step(seconds + lip + 4 * kFrame);
            EXPECT_NE(girl->current(0)->animation, "Lipasing");
        }
    }
    // The picker stopped right after it followed a loop, and the scene
    // starts a new loop once the old one has gone.
    cycle_.lipsingAnimation(girl, 1.0f);
    step(1.0 + kFrame);
    cycle_.unschedulePicker(kMainPickerKey);
    step(lip + 4 * kFrame);
    ASSERT_NE(girl->current(0)->animation, "Lipasing");
    girl->setAnimation(0, "Lipasing", true);
    cycle_.schedulePicker(kMainPickerKey, girl, kGirlList, 10, 2.0f);
    step(2.0 + lip + 4 * kFrame);
    EXPECT_NE(girl->current(0)->animation, "Lipasing");
}

TEST_F(CharacterCycleTest, LipsyncBringsBackTheMainCharactersPicker) {
    skel::SkeletonNode* girl = addSkeleton();
    skel::SkeletonNode* boy = addSkeleton();
    cycle_.setMainCharacter(girl, kGirlList);
    girl->setAnimation(0, "Lipasing", true);
    // The boy speaks, but the picker that comes back is the girl's.
    cycle_.lipsingAnimation(boy, 1.0f);
    EXPECT_TRUE(layer_->isScheduled(kMainPickerKey));
    step(1.0 + fixtureDuration("Lipasing") + 3 * kFrame);
    EXPECT_NE(girl->current(0)->animation, "Lipasing");
    step(3);
    EXPECT_EQ(boy->current(0)->animation, "Lipasing");
}

TEST_F(CharacterCycleTest, SoundPlayStopsTheCurrentVoiceAndLeavesSchedulesAlone) {
    skel::SkeletonNode* s = addSkeleton();
    const unsigned first = cycle_.soundPlay("toolkit_voice.mp3", s);
    EXPECT_EQ(s->current(0)->animation, "Lipasing");
    EXPECT_TRUE(s->current(0)->loop);
    const unsigned second = cycle_.soundPlay("toolkit_clip.mp3", s);
    EXPECT_NE(first, second);
    EXPECT_EQ(cycle_.currentVoice(), second);
    EXPECT_TRUE(stopped(static_cast<int>(first)));
    EXPECT_FALSE(stopped(static_cast<int>(second)));
    EXPECT_EQ(soundFiles(), (std::vector<std::string>{"toolkit_voice.mp3", "toolkit_clip.mp3"}));
    EXPECT_FALSE(layer_->isScheduled(kMainPickerKey));
}

TEST_F(CharacterCycleTest, BurstQueuesAnExpressionThenTheIdlesAndWaitsForThemAll) {
    skel::SkeletonNode* boy = addSkeleton();
    Cooldown hold;
    CharacterCycle::char_Random_Anim(boy, 1, hold);
    frames(1);
    ASSERT_NE(boy->current(1), nullptr);
    EXPECT_EQ(boy->current(0), nullptr);  // the tracks were cleared
    const std::string first = boy->current(1)->animation;
    const float total = fixtureDuration(first) + 2 * fixtureDuration("Idle_EB") + fixtureDuration("Idle");
    // Ticks during the cooldown change nothing.
    CharacterCycle::char_Random_Anim(boy, 1, hold);
    const std::vector<Transition> seen = watchTrack(boy, 1, total - 3 * kFrame);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].name, "Idle_EB");
    EXPECT_EQ(seen[1].name, "Idle");
    EXPECT_EQ(seen[2].name, "Idle_EB");
    EXPECT_EQ(boy->numberOfRunningActions(), 1);
    EXPECT_TRUE(hold.running());
    frames(4);
    EXPECT_EQ(boy->numberOfRunningActions(), 0);
    EXPECT_FALSE(hold.running());
}

TEST_F(CharacterCycleTest, BurstDrawsPerBoyWithTheirSounds) {
    struct Case {
        int boy;
        std::set<std::string> expressions;
        const char* happy;
    };
    const Case cases[] = {
        {1, {"Happy_EB", "Lookaround", "Left", "Right", "Idle_Smile", "Random"}, "Boy 1_Happy.mp3"},
        {2, {"Happy_EB", "Lookaround", "Left", "Right"}, "Boy 3_Happy.mp3"},
        {3, {"Happy_EB", "Lookaround", "Left", "Right"}, "Boy 2_Happy.mp3"},
    };
    for (const Case& c : cases) {
        skel::SkeletonNode* boy = addSkeleton();
        Cooldown hold;
        std::set<std::string> seen;
        for (int i = 0; i < 120; ++i) {
            played_.clear();
            boy->stopAllActions();  // skip the cooldown
            CharacterCycle::char_Random_Anim(boy, c.boy, hold);
            frames(1);
            ASSERT_NE(boy->current(1), nullptr);
            const std::string name = boy->current(1)->animation;
            seen.insert(name);
            std::vector<std::string> expectedSound;
            if (name == "Happy_EB") expectedSound = {c.happy};
            if (name == "Random") expectedSound = {"Boy 1_Random.mp3"};
            EXPECT_EQ(soundFiles(), expectedSound) << "boy " << c.boy << " " << name;
        }
        EXPECT_EQ(seen, c.expressions) << "boy " << c.boy;
    }
}

TEST_F(CharacterCycleTest, BurstNeverFiresDuringTheBurstLipsync) {
    skel::SkeletonNode* boy = addSkeleton();
    Cooldown hold;
    layer_->schedule([boy, &hold](float) { CharacterCycle::char_Random_Anim(boy, 1, hold); }, "burst", 0.3f);
    step(1.0);
    CharacterCycle::lipsingAnim(boy, 3.0f, hold);
    played_.clear();
    const double end = now() + 3.0 - kFrame / 2;
    while (now() < end) {
        frames(1);
        ASSERT_NE(boy->current(1), nullptr);
        ASSERT_EQ(boy->current(1)->animation, "Lipasing_EB") << "at " << now();
        ASSERT_EQ(boy->current(0), nullptr);
    }
    EXPECT_TRUE(played_.empty());
    step(0.3 + 2 * kFrame);
    ASSERT_NE(boy->current(1), nullptr);
    EXPECT_NE(boy->current(1)->animation, "Lipasing_EB");
}

// The bursts wait for their hold, whatever else the skeleton runs (a walk,
// a line's timeline), and a scene holds them off by starting the hold.
TEST_F(CharacterCycleTest, BurstsWaitForTheirHoldNotForTheSkeletonsOtherActions) {
    struct Case {
        const char* what;
        bool holdStarted;
        bool burst;
    };
    for (const Case c : {Case{"a walk", false, true}, Case{"a walk under the hold", true, false}}) {
        skel::SkeletonNode* boy = addSkeleton();
        Cooldown hold;
        eng::Ptr<eng::TimedAction> walk = eng::MoveBy::create(2.0f, {100, 0});
        if (c.holdStarted) hold.start(boy, walk);
        else boy->runAction(walk);
        frames(1);
        CharacterCycle::char_Random_Anim(boy, 1, hold);
        frames(1);
        EXPECT_EQ(boy->current(1) != nullptr, c.burst) << c.what;
        boy->stopAllActions();  // stopping the skeleton's actions ends the hold
        EXPECT_FALSE(hold.running()) << c.what;
    }
}

}  // namespace
