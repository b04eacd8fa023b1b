// The running scene as a flat list of nodes in draw order, for dumps and for
// finding what a child could tap.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/node.h"

namespace app {

struct DumpNode {
    const eng::Node* node = nullptr;
    std::string kind;
    std::string image;                    // sprites and menu items
    std::string text;                     // labels
    std::string skeleton;                 // skeletons: the JSON file
    std::vector<std::string> animations;  // skeletons: per track, "" where clear
    struct Box {
        std::string name;                // the bounding-box attachment
        std::vector<eng::Vec2> outline;  // world space (design units)
        eng::Rect box;                   // around the outline
    };
    std::vector<Box> boxes;  // skeletons: the bounding boxes shown, in draw order
    bool hasImage = false, hasText = false, hasSkeleton = false;
    int tag = -1, z = 0, depth = 0;
    eng::Rect box;       // world space (design units), axis-aligned
    bool shown = false;  // visible along its path, opacity above 0, non-empty box
    int opacity = 255;   // effective (cascaded)
    int actions = 0;
};

// Every node under `root` (itself included) in draw order. A transition
// scene lists its outgoing scene, then its incoming one.
std::vector<DumpNode> collectNodes(eng::Scene* root);

// The dump as JSON: {"t":..,"scene":..,"nodes":[..]}.
std::string dumpJson(double t, const std::string& sceneName, const std::vector<DumpNode>& nodes);

// The topmost (last drawn) shown node whose image is `image`, or, for a
// skeleton, whose JSON file is `image`.
std::optional<DumpNode> topmostShown(const std::vector<DumpNode>& nodes, const std::string& image);

// Where to tap a found node: the centre of its box clipped to the window
// (a skeleton's box may reach below the window's edge).
eng::Vec2 tapPoint(const DumpNode& node, eng::Size window);

// Where to tap a skeleton's bounding box of that name: a point inside its
// outline (the middle of its box when that is inside); none when it shows
// no such box.
std::optional<eng::Vec2> boxTapPoint(const DumpNode& node, const std::string& box);

}  // namespace app
