// Animation events: each key heard once per pass in the frame its time is
// crossed, with its values, through the node's listener.

#include <string>
#include <vector>

#include "skeleton_support.h"

namespace {

constexpr float kDt = 1.0f / 64;  // exact in binary, so key times land on frames

struct Heard {
    int frame, track;
    std::string animation, name;
    int i;
    float f;
    std::string s;
    uint64_t serial;
};

class Events : public skel_test::SkeletonTest {
protected:
    void SetUp() override {
        SkeletonTest::SetUp();
        node = skel::SkeletonNode::createFromFiles("events.json", "hero.atlas", 1);
        ASSERT_TRUE(node);
        node->setEventListener([this](int track, const skel::TrackEntry& e, const skel::Event& ev) {
            heard.push_back(
                {frame, track, e.animation, ev.name, ev.intValue, ev.floatValue, ev.stringValue, e.serial});
        });
    }
    void play(int frames, float dt = kDt) {
        for (int i = 0; i < frames; ++i) {
            ++frame;
            node->update(dt);
        }
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const Heard& h : heard) out.push_back(std::to_string(h.frame) + " " + h.name);
        return out;
    }
    eng::Ptr<skel::SkeletonNode> node;
    std::vector<Heard> heard;
    int frame = 0;
};

using Lines = std::vector<std::string>;

TEST_F(Events, KeysFireInTheFrameTheirTimeIsCrossedWithTheirValues) {
    const skel::TrackEntry* e = node->setAnimation(0, "Walk", false);
    play(40);
    // 0 s in the first frame; 0.25 s at frame 16; 0.5 s (the end) at frame 32.
    EXPECT_EQ(names(), (Lines{"1 step", "16 sing", "32 step"}));
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0].animation, "Walk");
    EXPECT_EQ(heard[0].serial, e->serial);
    EXPECT_EQ(heard[0].i, 1);
    EXPECT_EQ(heard[0].s, "left");
    EXPECT_FLOAT_EQ(heard[1].f, 2.5f);  // the key's value over the event's 0.5
    EXPECT_EQ(heard[2].i, 2);
    EXPECT_EQ(heard[2].s, "right");
}

TEST_F(Events, LoopsFireOncePerPassAndOnTheirOwnTrack) {
    node->setAnimation(2, "Walk", true);
    play(64);  // two passes of 0.5 s: a pass's end key and the next one's start key meet
    EXPECT_EQ(names(), (Lines{"1 step", "16 sing", "32 step", "32 step", "48 sing", "64 step", "64 step"}));
    for (const Heard& h : heard) EXPECT_EQ(h.track, 2);

    // One long frame over three passes hears every key of each pass.
    heard.clear();
    frame = 0;
    node->setAnimation(0, "Wave", true);
    node->clearTrack(2);
    play(1, 2.3f);  // Wave is 0.75 s: keys at 0.75, 1.5, 2.25
    EXPECT_EQ(names(), (Lines{"1 sing", "1 sing", "1 sing"}));
}

TEST_F(Events, ListenerMayChangeTheTracksAndCanBeRemoved) {
    node->setEventListener([this](int, const skel::TrackEntry&, const skel::Event& ev) {
        heard.push_back({frame, 0, "", ev.name, 0, 0, "", 0});
        if (ev.name == "sing") node->setAnimation(0, "Wave", false);
    });
    node->setAnimation(0, "Walk", false);
    play(70);
    // Walk's last step never comes: the sing key swapped in Wave, whose key
    // at 0.75 s is crossed 48 frames later.
    EXPECT_EQ(names(), (Lines{"1 step", "16 sing", "64 sing"}));

    heard.clear();
    node->setEventListener(nullptr);
    node->setAnimation(0, "Walk", true);
    play(10);
    EXPECT_TRUE(heard.empty());
}

}  // namespace
