// The three boys of the story by number (1 Willion, 2 David, 3 Jack, the
// value of Which_Char) and the skeleton each is drawn from. David wears the
// "boy-3" files and Jack the "boy-2" ones. Where a boy stands, how large
// and what he says stay in each scene's own table.
//
//     if (auto boy = createBoy(n)) { boy->setPosition(design(at)); addChild(boy); }
#pragma once

#include "engine/ref.h"

namespace skel {
class SkeletonNode;
}

struct BoyFiles {
    const char* name;   // "Willion", "David", "Jack"
    const char* json;   // skeleton file
    const char* atlas;  // its atlas
};

// Boy `n`'s files; null outside 1 to 3.
const BoyFiles* boyFiles(int n);

// Boy `n`'s skeleton at scale 1, from the skeleton cache; null outside 1 to
// 3 or when it cannot be made.
eng::Ptr<skel::SkeletonNode> createBoy(int n);
