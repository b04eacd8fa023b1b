// Track timing: queued entries, loop boundaries, delays, clearing, and the
// node advancing inside the engine's frame.

#include <cmath>
#include <string>
#include <vector>

#include "engine/director.h"
#include "skeleton_support.h"

using skel::SkeletonNode;
using skel::TrackEntry;

namespace {

// Exact in binary, so durations of the fixture (0.25, 0.5, 0.75, 1) fall on frames.
constexpr float kDt = 1.0f / 64;

class Tracks : public skel_test::SkeletonTest {
protected:
    void SetUp() override {
        SkeletonTest::SetUp();
        node = hero();
        ASSERT_TRUE(node);
    }
    std::string playing(int track = 0) const {
        TrackEntry* e = node->current(track);
        return e ? e->animationName() : std::string("-");
    }
    eng::Ptr<SkeletonNode> node;
};

TEST_F(Tracks, QueuedEntryStartsInTheFrameAfterTheEndOnce) {
    // Happy lasts 0.5 s = 32 frames; Blink is queued with no delay.
    for (float dt : {kDt, 1.0f / 60}) {
        SCOPED_TRACE(dt);
        node->setAnimation(0, "Happy", false);
        ASSERT_NE(node->addAnimation(0, "Blink", false, 0), nullptr);
        int endFrame = -1, switchFrame = -1, switches = 0;
        float timeAtEnd = 0;
        std::string last = playing();
        for (int f = 1; f <= 120; ++f) {
            node->update(dt);
            TrackEntry* e = node->current(0);
            ASSERT_NE(e, nullptr);
            if (playing() != last) {
                ++switches;
                switchFrame = f;
                last = playing();
                // The time left over past the end is kept.
                EXPECT_NEAR(e->trackTime, timeAtEnd - 0.5f + dt, 1e-5f);
            }
            if (endFrame < 0 && e->animationName() == "Happy" && e->trackTime >= e->animationDuration()) {
                endFrame = f;
                timeAtEnd = e->trackTime;
            }
        }
        EXPECT_EQ(switches, 1);
        EXPECT_EQ(switchFrame, endFrame + 1);
        EXPECT_EQ(playing(), "Blink");
        if (dt == kDt) {
            EXPECT_EQ(endFrame, 32);
        }
    }
}

TEST_F(Tracks, FollowUpQueuedAtTheEndIsQueuedOncePerEnding) {
    // What a picker does after the node advanced: once the entry has played
    // through, queue the next one. Each ending must produce one follow-up.
    const std::vector<std::string> cycle = {"Happy", "Blink", "Wave"};
    node->setAnimation(0, "Happy", false);
    int queued = 0, started = 0;
    TrackEntry* pending = nullptr;
    int pendingFrame = 0;
    for (int f = 1; f <= 400; ++f) {
        node->update(kDt);
        TrackEntry* e = node->current(0);
        ASSERT_NE(e, nullptr);
        if (pending) {
            // It starts in the very next frame.
            EXPECT_EQ(f, pendingFrame + 1);
            EXPECT_EQ(e, pending);
            ++started;
            pending = nullptr;
        }
        if (e->trackTime >= e->animationDuration()) {
            ASSERT_EQ(pending, nullptr);
            pending = node->addAnimation(0, cycle[size_t(queued % 3)], false, 0);
            pendingFrame = f;
            ++queued;
        }
    }
    EXPECT_GT(queued, 10);
    EXPECT_GE(started, queued - 1);
}

TEST_F(Tracks, LoopingEntryEndsItsPassAtTheNextLoopBoundary) {
    // Wave loops every 0.75 s (48 frames).
    struct Case {
        int queueAtFrame;  // frames played before queueing
        int startFrame;    // first frame showing the queued entry
    };
    for (Case c : {Case{10, 49}, Case{48, 97}, Case{60, 97}, Case{100, 145}}) {
        SCOPED_TRACE(c.queueAtFrame);
        node->setAnimation(0, "Wave", true);
        for (int f = 1; f <= c.queueAtFrame; ++f) node->update(kDt);
        node->addAnimation(0, "Happy", false, 0);
        int f = c.queueAtFrame;
        while (playing() == "Wave" && f < 400) {
            node->update(kDt);
            ++f;
        }
        EXPECT_EQ(f, c.startFrame);
        EXPECT_EQ(playing(), "Happy");
        EXPECT_FLOAT_EQ(node->current(0)->trackTime, kDt);
    }
}

TEST_F(Tracks, PlayedTimeDelaysAndTimeScale) {
    TrackEntry* e = node->setAnimation(0, "Idle", true);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->animationName(), "Idle");
    EXPECT_FLOAT_EQ(e->animationDuration(), 1.0f);
    EXPECT_FLOAT_EQ(e->trackTime, 0);
    for (int i = 0; i < 80; ++i) node->update(kDt);
    // A looping entry's played time keeps growing past its duration.
    EXPECT_FLOAT_EQ(node->current(0)->trackTime, 80 * kDt);

    node->setTimeScale(2);
    node->update(kDt);
    EXPECT_FLOAT_EQ(node->current(0)->trackTime, 82 * kDt);
    node->setTimeScale(1);

    // On an empty track a delay holds the entry back; its time starts after it.
    e = node->addAnimation(1, "Happy", false, 0.25f);
    ASSERT_EQ(node->current(1), e);
    for (int i = 0; i < 16; ++i) node->update(kDt);
    EXPECT_FLOAT_EQ(node->current(1)->trackTime, 0);
    node->update(kDt);
    EXPECT_FLOAT_EQ(node->current(1)->trackTime, kDt);

    // A positive delay counts from the start of the previous entry, even
    // before it ends.
    node->setAnimation(2, "Happy", false);
    node->addAnimation(2, "Blink", false, 0.125f);
    int f = 0;
    while (playing(2) == "Happy" && f < 100) {
        node->update(kDt);
        ++f;
    }
    EXPECT_EQ(f, 9);  // 0.125 s = 8 frames, then the next frame
}

TEST_F(Tracks, QueueChainsAfterTheLastEntry) {
    // Four entries queued at once on an empty track play back to back.
    node->clearTracks();
    node->addAnimation(1, "Happy", false, 0);  // 32 frames
    node->addAnimation(1, "Blink", false, 0);  // 16
    node->addAnimation(1, "Wave", false, 0);   // 48
    node->addAnimation(1, "Blink", false, 0);  // 16
    std::vector<std::pair<int, std::string>> starts;
    std::string last;
    for (int f = 1; f <= 200; ++f) {
        node->update(kDt);
        if (playing(1) != last) {
            last = playing(1);
            starts.push_back({f, last});
        }
    }
    const std::vector<std::pair<int, std::string>> expected = {
        {1, "Happy"}, {33, "Blink"}, {49, "Wave"}, {97, "Blink"}};
    EXPECT_EQ(starts, expected);
}

TEST_F(Tracks, SetReplacesAndClearEmpties) {
    node->setAnimation(0, "Happy", false);
    node->addAnimation(0, "Blink", false, 0);
    node->setAnimation(0, "Idle", true);  // drops the queue too
    for (int i = 0; i < 200; ++i) node->update(kDt);
    EXPECT_EQ(playing(0), "Idle");

    node->setAnimation(1, "Wave", true);
    node->clearTrack(1);
    EXPECT_EQ(node->current(1), nullptr);
    EXPECT_EQ(playing(0), "Idle");
    node->setAnimation(3, "Wave", true);
    node->clearTracks();
    for (int t = 0; t < 5; ++t) EXPECT_EQ(node->current(t), nullptr);
    node->update(kDt);  // nothing to advance, nothing breaks
    EXPECT_EQ(node->current(-1), nullptr);
    EXPECT_EQ(node->setAnimation(-1, "Idle", true), nullptr);
}

TEST_F(Tracks, UnknownAnimationChangesNothingAndLogsOneLine) {
    node->setAnimation(0, "Happy", false);
    node->addAnimation(0, "Blink", false, 0);
    TrackEntry* before = node->current(0);
    skel_test::LogRecorder log;
    EXPECT_EQ(node->setAnimation(0, "happy", false), nullptr);
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(node->addAnimation(0, "Nope", false, 0), nullptr);
    EXPECT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(node->current(0), before);
    for (int i = 0; i < 40; ++i) node->update(kDt);
    EXPECT_EQ(playing(0), "Blink");  // the queue survived
}

TEST_F(Tracks, NodeAdvancesBeforeKeyedSchedulesInTheFrame) {
    auto& dir = eng::Director::get();
    dir.reset();
    auto scene = eng::Scene::create();
    scene->addChild(node);
    dir.runWithScene(scene);
    node->setAnimation(0, "Happy", false);
    // A keyed per-frame callback, as a picker would run, sees the state of
    // this frame already advanced.
    std::vector<float> seen;
    scene->schedule([&](float) { seen.push_back(node->current(0)->trackTime); }, "PICK");
    for (int i = 0; i < 3; ++i) dir.step(kDt);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_FLOAT_EQ(seen.back(), node->current(0)->trackTime);
    EXPECT_FLOAT_EQ(node->current(0)->trackTime, 3 * kDt);
    dir.reset();
}

}  // namespace

namespace {

// Crossfades: the pose between the two animations' poses over the mix.
class Crossfades : public Tracks {
protected:
    // Where `bone` is with `anim` alone at `time`.
    eng::Vec2 alone(const std::string& anim, float time, const std::string& bone, bool loop = false) {
        auto ref = hero();
        ref->setAnimation(0, anim, loop);
        ref->update(time);
        return ref->bonePosition(bone);
    }
    // fade.json as another exporter version wrote it.
    eng::Ptr<SkeletonNode> fadeRig(const std::string& version) {
        std::string text = *eng::Files::get().readText("fade.json");
        text.replace(text.find("3.8.99"), 6, version);
        write("fade-" + version + ".json", text);
        return SkeletonNode::createFromFiles("fade-" + version + ".json", "hero.atlas", 1);
    }
    // `got` lies on the way from `from` to `to`, `t` of it, and on neither end.
    static void expectBetween(eng::Vec2 got, eng::Vec2 from, eng::Vec2 to, float t) {
        EXPECT_NEAR(got.x, from.x + (to.x - from.x) * t, 1e-3f);
        EXPECT_NEAR(got.y, from.y + (to.y - from.y) * t, 1e-3f);
        EXPECT_GT(std::hypot(got.x - from.x, got.y - from.y), 1e-3f);
        EXPECT_GT(std::hypot(got.x - to.x, got.y - to.y), 1e-3f);
    }
};

TEST_F(Crossfades, SetAnimationBlendsFromTheOldPoseOverTheMixTime) {
    // Lift holds the hip 10 up; Happy walks it 10 right over 0.5 s. The mix
    // of 0.25 s is 16 frames.
    ASSERT_TRUE(node->setMix("Lift", "Happy", 0.25f));
    node->setAnimation(0, "Lift", true);
    for (int f = 0; f < 8; ++f) node->update(kDt);
    TrackEntry* e = node->setAnimation(0, "Happy", false);
    ASSERT_NE(e, nullptr);
    EXPECT_FLOAT_EQ(e->mixDuration, 0.25f);
    // At the switch the old pose still shows.
    node->update(0);
    EXPECT_EQ(node->bonePosition("neck"), alone("Lift", 8 * kDt, "neck", true));
    for (int f = 1; f <= 20; ++f) {
        SCOPED_TRACE(f);
        node->update(kDt);
        const float t = float(f) * kDt;
        eng::Vec2 from = alone("Lift", 8 * kDt + t, "neck", true), to = alone("Happy", t, "neck");
        eng::Vec2 got = node->bonePosition("neck");
        if (f < 16) {
            // Strictly between the two poses, by the fraction of the mix played.
            expectBetween(got, from, to, t / 0.25f);
        } else {
            EXPECT_NEAR(got.x, to.x, 1e-4f);
            EXPECT_NEAR(got.y, to.y, 1e-4f);
        }
    }
    EXPECT_EQ(playing(), "Happy");
}

TEST_F(Crossfades, RotationsFadeTheShortWayRound) {
    // Spin starts at 350 degrees, Wave at 0: the arm turns 10 degrees, not 350.
    node->setDefaultMix(0.5f);
    node->setAnimation(0, "Spin", false);
    node->update(0);
    node->setAnimation(0, "Wave", false);
    node->update(0);
    eng::Vec2 start = node->bonePosition("tip");
    for (int f = 0; f < 32; ++f) {
        node->update(kDt);
        eng::Vec2 p = node->bonePosition("tip");
        EXPECT_LT(std::hypot(p.x - start.x, p.y - start.y), 8.0f) << f;
    }
    EXPECT_EQ(node->bonePosition("tip"), alone("Wave", 0.5f, "tip"));
}

TEST_F(Crossfades, PairsDefaultsAndNoMix) {
    struct Case {
        float defaultMix;
        const char* from;
        const char* to;
        float pair;  // < 0: no pair set
        float want;
    };
    const Case cases[] = {
        {0, "Lift", "Happy", -1, 0},  // nothing set: at once, as the game's scenes play
        {0.5f, "Lift", "Happy", -1, 0.5f},     {0.5f, "Lift", "Happy", 0.125f, 0.125f},
        {0.5f, "Happy", "Lift", 0.125f, 0.5f},  // the pair is one way
        {0.5f, "Lift", "Happy", 0, 0},          // a pair can turn a default off
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        auto n = hero();
        n->setDefaultMix(c.defaultMix);
        if (c.pair >= 0) {
            ASSERT_TRUE(n->setMix("Lift", "Happy", c.pair));
        }
        n->setAnimation(0, c.from, false);
        n->update(kDt);
        TrackEntry* e = n->setAnimation(0, c.to, false);
        EXPECT_FLOAT_EQ(e->mixDuration, c.want);
        n->update(kDt);
        const bool snapped = n->bonePosition("neck") == alone(c.to, kDt, "neck");
        EXPECT_EQ(snapped, c.want == 0);
    }
    // Nothing playing yet: nothing to fade from.
    auto n = hero();
    n->setDefaultMix(0.5f);
    EXPECT_FLOAT_EQ(n->setAnimation(0, "Happy", false)->mixDuration, 0);
    skel_test::LogRecorder log;
    EXPECT_FALSE(n->setMix("Lift", "happy", 1));
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST_F(Crossfades, QueuedEntryFadesInToEndWithThePreviousOne) {
    // Happy (0.5 s) then Lift with a 0.25 s mix: Lift starts 0.25 s before
    // Happy's end and has taken over fully when Happy would have ended.
    node->setMix("Happy", "Lift", 0.25f);
    node->setAnimation(0, "Happy", false);
    node->addAnimation(0, "Lift", false, 0);
    int f = 0;
    while (playing() == "Happy" && f < 100) {
        node->update(kDt);
        ++f;
    }
    EXPECT_EQ(f, 17);  // 16 frames of Happy seen, then the next frame
    ASSERT_EQ(playing(), "Lift");
    EXPECT_FLOAT_EQ(node->current(0)->mixTime, kDt);
    for (; f < 31; ++f) node->update(kDt);
    EXPECT_GT(node->bonePosition("neck").x, alone("Lift", 0, "neck").x);  // Happy still shows
    node->update(kDt);
    EXPECT_EQ(node->bonePosition("neck"), alone("Lift", 16 * kDt, "neck"));
}

TEST_F(Crossfades, AQueuedFadeCountsFromTheFrameItStartsIn) {
    // At 60 frames a second Lift's start (0.26 s into Happy, a mix of 0.24 s
    // before its end) falls inside a frame: the entry keeps the time left
    // over, the fade counts only that frame's.
    const float dt = 1.0f / 60;
    node->setMix("Happy", "Lift", 0.24f);
    node->setAnimation(0, "Happy", false);
    node->addAnimation(0, "Lift", false, 0);
    int f = 0;
    while (playing() == "Happy" && f < 100) {
        node->update(dt);
        ++f;
    }
    ASSERT_EQ(playing(), "Lift");
    const TrackEntry* e = node->current(0);
    const float happyTime = float(f) * dt;
    EXPECT_NEAR(e->trackTime, happyTime - 0.26f, 1e-5f);
    EXPECT_GT(e->trackTime, dt + 1e-3f);
    EXPECT_FLOAT_EQ(e->mixTime, dt);
    // Its first frame: a sixtieth of 0.24 s of the way to Lift.
    expectBetween(node->bonePosition("neck"), alone("Happy", happyTime, "neck"),
                  alone("Lift", e->trackTime, "neck"), dt / 0.24f);
}

TEST_F(Crossfades, AFadingBoneKeepsTheWayRoundItFirstTook) {
    // Swing turns the arm from 170 to 190 degrees, Rest holds it at 0, over
    // a fade of 1 s. The short way from 170 is down through 90; half way
    // through, the swing crosses 180 and the short way flips to up through
    // 270. From 3.6 the fade goes on down; before, it takes the short way
    // every frame.
    for (const char* version : {"3.5.51", "3.6.53", "3.8.99"}) {
        SCOPED_TRACE(version);
        auto n = fadeRig(version);
        ASSERT_TRUE(n);
        const bool keeps = std::string(version) >= "3.6";
        n->setMix("Swing", "Rest", 1);
        n->setAnimation(0, "Swing", false);
        n->update(0);
        n->setAnimation(0, "Rest", false);
        for (int f = 1; f < 64; ++f) {
            SCOPED_TRACE(f);
            n->update(kDt);
            const float t = float(f) * kDt, from = 170 + 20 * t;  // Swing's angle, and the fade's share
            const float turn = keeps ? -from : std::remainder(-from, 360.0f);
            const float r = (from + turn * t) * eng::kPi / 180;
            const eng::Vec2 tip = n->bonePosition("tip");
            EXPECT_NEAR(tip.x, 10 * std::cos(r), 1e-3f);
            EXPECT_NEAR(tip.y, 10 * std::sin(r), 1e-3f);
        }
    }
}

TEST_F(Crossfades, DeformsFadeOutOnTheAttachmentShownNowFrom37) {
    // Talk shows the smile and keys the frown's deform (8 up) without showing
    // it; Sulk shows the undeformed frown. A quarter into the fade the frown
    // shows, its deform three quarters of the way up in 3.7 and later; before
    // 3.7 a deform fades only when both animations show its attachment.
    const struct {
        const char* version;
        float lift;
    } cases[] = {{"3.6.53", 0}, {"3.7.94", 6}, {"3.8.99", 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        auto n = fadeRig(c.version);
        ASSERT_TRUE(n);
        n->setMix("Talk", "Sulk", 1);
        n->setAnimation(0, "Talk", false);
        n->update(0);
        n->setAnimation(0, "Sulk", false);
        n->update(0.25f);
        const eng::Rect box = n->boundingBox();
        EXPECT_NEAR(box.minX(), 20, 1e-4f);
        EXPECT_NEAR(box.minY(), c.lift, 1e-4f);
        EXPECT_NEAR(box.size.height, 10, 1e-4f);
        n->update(0.75f);
        EXPECT_NEAR(n->boundingBox().minY(), 0, 1e-4f);
    }
}

TEST_F(Crossfades, QuickSwitchesFadeFromTheFadeAndEventsOfTheOldEntryStop) {
    node->setDefaultMix(0.25f);
    std::vector<std::string> heard;
    node->setEventListener(
        [&](int, const TrackEntry& e, const skel::Event&) { heard.push_back(e.animation); });
    node->setAnimation(0, "Cheer", true);
    for (int i = 0; i < 120; ++i) node->update(kDt);  // Cheer fires at 2 s: not yet
    node->setAnimation(0, "Lift", false);
    node->update(kDt);
    node->setAnimation(0, "Happy", false);
    for (int i = 0; i < 40; ++i) node->update(kDt);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(node->bonePosition("neck"), alone("Happy", 40 * kDt, "neck"));
}

}  // namespace
