// The skeleton-data cache. Every skeleton node the game makes comes from
// here: the parsed data of an atlas is kept for the whole process in a table
// of 200 slots, keyed by the atlas file name alone, with its bookkeeping
// (flag, slot, counters) in the settings store. The launch clears the flags
// of the previous run (resetSkeletonCacheBookkeeping).
#pragma once

#include <string>
#include <vector>

#include "engine/ref.h"

namespace skel {
class SkeletonData;
class SkeletonNode;
}  // namespace skel

constexpr int kSkeletonCacheSlots = 200;

// A skeleton node on the cached data of `atlasFile` (a hit logs
// "<atlas> Created From Cache Animations " and reads no file); on a miss
// both files are read at `scale` and the data is recorded. Null when a file
// cannot be read (nothing is recorded then). With the table full, further
// atlases load from their files uncached (one log line per atlas).
eng::Ptr<skel::SkeletonNode> createCachedSkeleton(const std::string& jsonFile, const std::string& atlasFile,
                                                  float scale);

// Starts reading and parsing skeleton JSON files, in the order given, on one
// thread of its own, so that a later miss for one of them only builds the
// data (the frame that needs it does not parse). Nothing is recorded and
// nothing is logged here: a file that does not read is read (and reported)
// again by the miss.
void prefetchSkeletonFiles(const std::vector<std::string>& jsonFiles);

// The launch's reset: clears every flag recorded since the previous launch
// and restarts the counters ("SpineIndex" 1, "SpineResetData" 1000).
void resetSkeletonCacheBookkeeping();

// The data in a slot (null when empty or out of range).
skel::SkeletonData* cachedSkeletonData(int slot);
// Frees the table, as a new process starts without one. Only for relaunches
// within one process; nodes built on the data must be gone.
void clearSkeletonCacheTable();
