/*
 * Maps a boy's number to his skeleton files and builds his skeleton from them.
 */
#include "toolkit/boys.h"

#include "engine_ext/skeleton_cache.h"
#include "skeleton/skeleton.h"

namespace {

// Row order is the number less one: boyFiles(2) reads kBoys[1], David's row.
constexpr BoyFiles kBoys[3] = {
    {"Willion", "boy-1 body - ani.json", "boy-1 body - ani.atlas"},
    {"David", "boy-3 body ani.json", "boy-3 body ani.atlas"},
    {"Jack", "boy-2 body.json", "boy-2 body.atlas"},
};

}  // namespace

const BoyFiles* boyFiles(int n) { return n >= 1 && n <= 3 ? &kBoys[n - 1] : nullptr; }

eng::Ptr<skel::SkeletonNode> createBoy(int n) {
    const BoyFiles* files = boyFiles(n);
    if (!files) return nullptr;
    return createCachedSkeleton(files->json, files->atlas, 1.0f);
}
