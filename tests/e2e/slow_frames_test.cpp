// Slow frames in a window: which frames are traced, with what.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/slow_frames.h"
#include "engine/trace.h"

namespace {

struct Recorded {
    double ms;
    std::string scene;
};

class SlowFramesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The listener captures this fixture, so TearDown has to remove it before the fixture is
        // destroyed.
        handle_ = eng::addTraceListener([this](const eng::TraceEvent& e) {
            if (e.ev != "slow") return;
            // A failed ASSERT leaves only this lambda, but that is enough to keep the indexing
            // below from running on missing fields.
            ASSERT_EQ(e.fields.size(), 2u);
            EXPECT_EQ(e.fields[0].first, "ms");
            EXPECT_EQ(e.fields[1].first, "scene");
            seen.push_back({std::get<double>(e.fields[0].second), std::get<std::string>(e.fields[1].second)});
        });
    }
    void TearDown() override { eng::removeTraceListener(handle_); }
    std::vector<Recorded> seen;

private:
    int handle_ = -1;
};

TEST_F(SlowFramesTest, OnlyFramesOverTheLimitAreTracedWithTheirLengthAndScene) {
    struct Case {
        double took;  // seconds since the frame before started
        bool traced;
        double ms;
    };
    // The rows close in on the limit from both sides, 19.9 ms and 20.1 ms. The last one checks
    // rounding: 33.47 ms is reported as 33.5.
    const Case cases[] = {
        {1.0 / 60, false, 0},  // a normal frame
        {0.0199, false, 0},   {0.0201, true, 20.1},  {0.0213, true, 21.3},
        {0.1, true, 100},     {0.03347, true, 33.5},  // tenths of a millisecond
    };
    app::SlowFrames watch;
    double now = 100.0;
    int asked = 0;
    // Each call gives a new name, so the recorded scene also shows which call it came from.
    const auto scene = [&] {
        ++asked;
        return std::string("Phase") + std::to_string(asked);
    };
    watch.frameStarted(now, scene);  // the first frame has nothing before it
    EXPECT_TRUE(seen.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.took);
        seen.clear();
        const int askedBefore = asked;
        // The clock adds up over the rows, so every frame is measured from the one before it, not
        // from the start.
        now += c.took;
        watch.frameStarted(now, scene);
        ASSERT_EQ(seen.size(), c.traced ? 1u : 0u);
        if (!c.traced) {
            EXPECT_EQ(asked, askedBefore) << "the scene is named only for a slow frame";
            continue;
        }
        EXPECT_DOUBLE_EQ(seen[0].ms, c.ms);
        EXPECT_EQ(seen[0].scene, "Phase" + std::to_string(asked));
    }
}

}  // namespace
