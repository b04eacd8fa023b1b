// The skeleton-data cache: keyed by atlas, bookkeeping in the settings,
// reset at every launch.

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/director.h"
#include "engine/files.h"
#include "menus/MainScreen.h"
#include "engine/settings.h"
#include "engine_ext/skeleton_cache.h"
#include "skeleton/skeleton.h"
#include "support/counting_settings.h"
#include "support/harness.h"

namespace {

constexpr const char* kJson = "Boy_Girl.json";
constexpr const char* kAtlas = "Boy_Girl.atlas";

// SetUp leaves a launched game with its records cleared, so the log checks below judge what the
// test itself does. When the content pack lacks either file, the skip returns from SetUp early and
// the test body does not run.
class Cache : public ::testing::Test {
protected:
    void SetUp() override {
        h.launch();
        if (eng::Files::get().fullPath(kAtlas).empty() || eng::Files::get().fullPath(kJson).empty())
            GTEST_SKIP() << "content pack without " << kAtlas;
        h.clearRecords();
    }
    GameHarness h;
};

TEST_F(Cache, FirstCreationReadsAndRecordsSecondIsAHit) {
    auto first = createCachedSkeleton(kJson, kAtlas, 0.5f);
    ASSERT_TRUE(first);
    EXPECT_FALSE(h.logged("Created From Cache Animations"));
    EXPECT_TRUE(h.getBool("SpineDataFlag_Boy_Girl.atlas"));
    // Index 1 is the first one handed out and SpineIndex holds the next free one, hence 2. The
    // atlas name is stored under the key "1000", the value SpineResetData had before the miss,
    // which then moves on to 1001.
    EXPECT_EQ(h.getInt("SpineDataIndexNumber_Boy_Girl.atlas"), 1);
    EXPECT_EQ(h.getInt("SpineIndex"), 2);
    EXPECT_EQ(h.getString("1000"), kAtlas);
    EXPECT_EQ(h.getInt("SpineResetData"), 1001);
    EXPECT_EQ(cachedSkeletonData(1), first->data());

    // Another skeleton file and scale with the same atlas: the first data.
    auto second = createCachedSkeleton("girl1.json", kAtlas, 2.0f);
    // The atlas alone decides the hit: asked for girl1.json at scale 2, the caller still gets the
    // data of Boy_Girl.json built at 0.5.
    ASSERT_TRUE(second);
    EXPECT_EQ(second->data(), first->data());
    EXPECT_EQ(h.logCount("Boy_Girl.atlas Created From Cache Animations "), 1);
    EXPECT_EQ(h.getInt("SpineIndex"), 2);

    // Nodes only borrow: the data outlives them.
    first = nullptr;
    second = nullptr;
    ASSERT_NE(cachedSkeletonData(1), nullptr);
    auto third = createCachedSkeleton(kJson, kAtlas, 0.5f);
    EXPECT_EQ(third->data(), cachedSkeletonData(1));
}

// A miss records its five values and saves them in one go, the last one
// included (each flush writes and syncs the whole file).
TEST_F(Cache, AMissSavesItsBookkeepingOnce) {
    auto store = std::make_unique<testsupport::CountingSettings>();
    testsupport::CountingSettings* counting = store.get();
    int savedResetData = 0;
    // The value is read at the moment of the flush, so bookkeeping written after it would show up
    // here as a stale 1000, and no flush at all would leave 0.
    counting->onFlush = [&](const eng::SettingsStore& held) {
        savedResetData = held.getInt("SpineResetData", 0);
    };
    // The replacement store lacks what the launch wrote, so the two counters get their
    // after-launch values by hand. They go to the inner store, past the counting layer.
    counting->inner->setInt("SpineIndex", 1);
    counting->inner->setInt("SpineResetData", 1000);
    // Ownership moves to the engine here; the raw pointer taken above stays usable as long as this
    // store remains installed.
    eng::installSettings(std::move(store));
    ASSERT_TRUE(createCachedSkeleton(kJson, kAtlas, 1.0f));
    EXPECT_EQ(counting->flushes, 1);
    EXPECT_EQ(savedResetData, 1001);
    EXPECT_TRUE(h.getBool("SpineDataFlag_Boy_Girl.atlas"));
    EXPECT_EQ(h.getString("1000"), kAtlas);
    ASSERT_TRUE(createCachedSkeleton(kJson, kAtlas, 1.0f));
    EXPECT_EQ(counting->flushes, 1) << "a hit writes nothing";
}

TEST_F(Cache, AfterARelaunchTheFilesAreReadAgain) {
    ASSERT_TRUE(createCachedSkeleton(kJson, kAtlas, 1.0f));
    h.relaunch();
    // The fallback is true, so a false answer shows that the relaunch stored false under the key
    // rather than leaving it absent.
    EXPECT_FALSE(h.getBool("SpineDataFlag_Boy_Girl.atlas", true));
    auto again = createCachedSkeleton(kJson, kAtlas, 1.0f);
    ASSERT_TRUE(again);
    EXPECT_FALSE(h.logged("Created From Cache Animations"));
    EXPECT_EQ(h.getInt("SpineDataIndexNumber_Boy_Girl.atlas"), 1);
    EXPECT_EQ(h.getString("1000"), kAtlas);
}

TEST_F(Cache, MissingFilesRecordNothing) {
    EXPECT_FALSE(createCachedSkeleton("nope.json", "nope.atlas", 1.0f));
    EXPECT_FALSE(h.getBool("SpineDataFlag_nope.atlas"));
    // A failed load uses up neither an index nor a reset key: both counters stay at their launch
    // values.
    EXPECT_EQ(h.getInt("SpineIndex"), 1);
    EXPECT_EQ(h.getInt("SpineResetData"), 1000);
    EXPECT_TRUE(h.logged("Error reading atlas file."));
    // The next attempt tries the files again (and logs again).
    EXPECT_FALSE(createCachedSkeleton("nope.json", "nope.atlas", 1.0f));
    EXPECT_EQ(h.logCount("Error reading atlas file."), 2);
}

TEST_F(Cache, AFullTableLoadsUncachedWithOneLogLine) {
    // An index equal to the slot count already means that no slot is left. Both loads below then
    // build their own data, while the log mentions the full table once.
    eng::settings().setInt("SpineIndex", kSkeletonCacheSlots);
    auto a = createCachedSkeleton(kJson, kAtlas, 1.0f);
    auto b = createCachedSkeleton(kJson, kAtlas, 1.0f);
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    EXPECT_NE(a->data(), b->data());
    EXPECT_FALSE(h.getBool("SpineDataFlag_Boy_Girl.atlas"));
    EXPECT_EQ(h.logCount("table full"), 1);
}

TEST_F(Cache, AFlagWithoutDataReadsTheFilesInsteadOfFailing) {
    // The flag claims an entry at index 7, where this launch has stored nothing. SpineIndex is
    // still 1, so the reload takes slot 1 and overwrites the stale 7.
    eng::settings().setBool("SpineDataFlag_Boy_Girl.atlas", true);
    eng::settings().setInt("SpineDataIndexNumber_Boy_Girl.atlas", 7);
    auto node = createCachedSkeleton(kJson, kAtlas, 1.0f);
    ASSERT_TRUE(node);
    EXPECT_EQ(h.getInt("SpineDataIndexNumber_Boy_Girl.atlas"), 1);
    EXPECT_EQ(node->data(), cachedSkeletonData(1));
}

}  // namespace

namespace {

TEST_F(Cache, TheMainScreenCoupleComesFromTheCacheOnASecondVisit) {
    h.step(2.1);
    ASSERT_EQ(h.runningSceneName(), "MainScreen");
    EXPECT_TRUE(h.getBool("SpineDataFlag_Boy_Girl.atlas"));
    EXPECT_FALSE(h.logged("Boy_Girl.atlas Created From Cache Animations "));
    // The first visit was a miss that set the flag without a cache line in the log. Building the
    // scene again must therefore add exactly one such line.
    eng::Director::get().replaceScene(MainScreen::createScene());
    h.frames(1);
    ASSERT_EQ(h.runningSceneName(), "MainScreen");
    EXPECT_EQ(h.logCount("Boy_Girl.atlas Created From Cache Animations "), 1);
}

}  // namespace

// A skeleton file read ahead is what the load builds from, but only for the
// copy the search would read, and only when it parsed.
TEST_F(Cache, AFileReadAheadIsUsedForItsOwnCopyWhenItParsed) {
    const std::string path = eng::Files::get().fullPath(kJson);
    // Data that failed to load gives an empty list, the same as a skeleton without animations.
    auto animations = [](const std::unique_ptr<skel::SkeletonData>& d) {
        std::vector<std::string> names;
        if (d)
            for (const skel::AnimationInfo& a : d->animations()) names.push_back(a.name);
        return names;
    };
    const auto plain = animations(skel::SkeletonData::load(kJson, kAtlas, 1.0f));
    ASSERT_FALSE(plain.empty());
    // This text is valid but has no animations, so a load built from it gives an empty list. That
    // is why the plain list must not be empty: otherwise the two sources could not be told apart.
    const std::string bare = R"({"skeleton": {}, "bones": [{"name": "root"}]})";
    struct Case {
        const char* name;
        std::shared_ptr<const skel::SkeletonFile> ahead;
        bool plainData;
    };
    // The path given to parse says which copy the text stands for. The bare text counts under the
    // searched path and is ignored under the ".elsewhere" one, while "{" fails to parse and the
    // load goes back to the file on disk.
    const Case cases[] = {
        {"the file itself", skel::SkeletonFile::read(path), true},
        {"other text for its copy", skel::SkeletonFile::parse(bare, path), false},
        {"another copy", skel::SkeletonFile::parse(bare, path + ".elsewhere"), true},
        {"did not parse", skel::SkeletonFile::parse("{", path), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto data = skel::SkeletonData::load(kJson, kAtlas, 1.0f, c.ahead.get());
        ASSERT_TRUE(data);
        EXPECT_EQ(animations(data) == plain, c.plainData);
    }
    // A failed parse or read still returns an object, with ok() false, so the result can be asked
    // without a null check.
    EXPECT_FALSE(skel::SkeletonFile::parse("{", path)->ok());
    EXPECT_FALSE(skel::SkeletonFile::read(path + ".missing")->ok());
}
