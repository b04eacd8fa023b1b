#include "engine_ext/skeleton_cache.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <map>
#include <memory>
#include <set>

#include "engine/ahead.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "engine/workers.h"
#include "engine_ext/settings_keys.h"
#include "skeleton/skeleton.h"

namespace {

using Table = std::array<std::unique_ptr<skel::SkeletonData>, kSkeletonCacheSlots>;

// Owned for the whole process; nodes only borrow.
Table& table() {
    static Table t;
    return t;
}

// Files being read ahead, by the name the game asks for.
using SkeletonFileRef = std::shared_ptr<const skel::SkeletonFile>;
eng::AheadResults<SkeletonFileRef>& ahead() {
    static eng::AheadResults<SkeletonFileRef> a;
    return a;
}

// The file read ahead for `jsonFile` (waiting for it), once; null when none.
SkeletonFileRef takeAhead(const std::string& jsonFile) { return ahead().take(jsonFile).value_or(nullptr); }

std::string flagKey(const std::string& atlas) { return "SpineDataFlag_" + atlas; }
std::string slotKey(const std::string& atlas) { return "SpineDataIndexNumber_" + atlas; }
std::string numberKey(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", n);
    return buf;
}

}  // namespace

skel::SkeletonData* cachedSkeletonData(int slot) {
    if (slot < 0 || slot >= kSkeletonCacheSlots) return nullptr;
    return table()[size_t(slot)].get();
}

eng::Ptr<skel::SkeletonNode> createCachedSkeleton(const std::string& jsonFile, const std::string& atlasFile,
                                                  float scale) {
    eng::SettingsStore& s = eng::settings();
    if (s.getBool(flagKey(atlasFile), false)) {
        skel::SkeletonData* data = cachedSkeletonData(s.getInt(slotKey(atlasFile), 0));
        if (data) {
            eng::log("%s Created From Cache Animations ", atlasFile.c_str());
            return skel::SkeletonNode::createWithData(data);
        }
        // A flag without data (the store outlived a table it does not match):
        // read the files again and record them afresh.
        eng::log("skeleton cache: %s is flagged but not in the table; reading it again", atlasFile.c_str());
    }

    int slot = setting::get(s, setting::kSpineIndex);
    if (slot < 1 || slot >= kSkeletonCacheSlots) {
        static std::set<std::string> warned;
        if (warned.insert(atlasFile).second)
            eng::log("skeleton cache: table full, %s loads from its files each time", atlasFile.c_str());
        return skel::SkeletonNode::createFromFiles(jsonFile, atlasFile, scale);
    }

    const std::shared_ptr<const skel::SkeletonFile> read = takeAhead(jsonFile);
    std::unique_ptr<skel::SkeletonData> data =
        skel::SkeletonData::load(jsonFile, atlasFile, scale, read.get());
    if (!data) return nullptr;  // logged by the runtime; nothing recorded
    skel::SkeletonData* raw = data.get();
    table()[size_t(slot)] = std::move(data);

    // The five writes reach the file together, once: each flush is a write
    // and an fsync, the better part of a scene's first frame.
    const eng::SettingsFlushBatch oneWrite;
    s.setBool(flagKey(atlasFile), true);
    s.flush();
    s.setInt(slotKey(atlasFile), slot);
    s.flush();
    setting::set(s, setting::kSpineIndex, slot + 1);
    s.flush();
    int number = setting::get(s, setting::kSpineResetData);
    s.setString(numberKey(number), atlasFile);
    s.flush();
    setting::set(s, setting::kSpineResetData, number + 1);
    s.flush();
    return skel::SkeletonNode::createWithData(raw);
}

void prefetchSkeletonFiles(const std::vector<std::string>& jsonFiles) {
    // Each file's copy that the load will try first; the thread reads only
    // those paths.
    std::vector<std::pair<std::string, eng::AheadResults<SkeletonFileRef>::Work>> reads;
    for (const std::string& file : jsonFiles) {
        if (ahead().has(file)) continue;
        const std::vector<std::string> paths = eng::Files::get().allPaths(file);
        if (!paths.empty())
            reads.emplace_back(file, [path = paths.front()] { return skel::SkeletonFile::read(path); });
    }
    ahead().start(std::move(reads));
}

void resetSkeletonCacheBookkeeping() {
    eng::SettingsStore& s = eng::settings();
    // A run records at most one number per slot, so anything beyond that
    // is a damaged store, not a list to walk.
    const int last = std::min(setting::get(s, setting::kSpineResetData), 1000 + kSkeletonCacheSlots);
    for (int i = 1000; i <= last; ++i) {
        std::string atlas = s.getString(numberKey(i), "");
        s.setBool(flagKey(atlas), false);
        s.flush();
    }
    setting::set(s, setting::kSpineIndex, 1);
    s.flush();
    setting::set(s, setting::kFirstSpineLaunch, false);
    s.flush();
    setting::set(s, setting::kSpineResetData, 1000);
    s.flush();
}

void clearSkeletonCacheTable() {
    for (auto& slot : table()) slot.reset();
}
