// Every skeleton of the generated content pack loads, plays each of its
// animations and draws.

#include <filesystem>

#include "skeleton_support.h"

namespace {

// Points the engine's file search at the content folder alone, then takes each listed skeleton
// through loading, one second of every animation and a draw into a Recorder, and puts the earlier
// search paths back at the end.
TEST(ContentSkeletons, LoadPlayAndDraw) {
    const std::string dir = std::string(ENGINE_DEFAULT_CONTENT_DIR) + "/";
    // One skeleton file stands for the whole pack: without it the test is skipped, not failed.
    if (!std::filesystem::exists(dir + "Boy_Girl.json")) GTEST_SKIP() << "no content pack";
    eng::setLogEcho(false);
    auto saved = eng::Files::get().searchPaths();
    eng::Files::get().setSearchPaths({dir});
    for (const char* base :
         {"Boy_Girl", "boy-1 body - ani", "boy-2 body", "boy-3 body ani", "girl1", "phase-1 -ani"}) {
        SCOPED_TRACE(base);
        auto node =
            skel::SkeletonNode::createFromFiles(std::string(base) + ".json", std::string(base) + ".atlas", 1);
        ASSERT_TRUE(node);
        ASSERT_FALSE(node->data()->animations().empty());
        EXPECT_FALSE(node->boundingBox().empty());
        for (const skel::AnimationInfo& a : node->data()->animations()) {
            ASSERT_NE(node->setAnimation(0, a.name, true), nullptr) << a.name;
            // Thirty steps of 1/30 s advance the looping animation by about one second, so the
            // draw sees a pose reached by playing.
            for (int f = 0; f < 30; ++f) node->update(1.0f / 30);
            skel_test::Recorder r;
            node->draw(r, eng::Affine::identity(), 255);
            EXPECT_FALSE(r.calls.empty()) << a.name;
            for (const auto& c : r.calls) EXPECT_NE(c.tex, nullptr);
        }
    }
    eng::Files::get().setSearchPaths(saved);
}

}  // namespace
