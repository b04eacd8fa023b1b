/*
 * Flattens a scene graph into DumpNode records, prints them as JSON and picks points to tap.
 * collectNodes walks the tree in draw order and the searches rely on it: they read their lists
 * backwards, so what is drawn last is found first. Boxes and outlines are put into world space
 * during the walk, so the later functions work from the records alone and don't touch the nodes
 * again.
 */
#include "app/scene_dump.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/json_out.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/sprite.h"
#include "skeleton/skeleton.h"

namespace app {

namespace {

// Boxes to a thousandth of a design unit: readable, and still exact enough.
Json coord(float v) { return jsonNumber(std::round(double(v) * 1000.0) / 1000.0); }

Json box(const eng::Rect& b) {
    return {coord(b.origin.x), coord(b.origin.y), coord(b.size.width), coord(b.size.height)};
}

// A node without a size, or with a zero scale, comes back as an empty box at its world origin,
// which walk then records as not shown.
eng::Rect worldBox(const eng::Node& n) {
    // Skeletons size themselves by their attachments, given in the parent's space.
    if (std::strcmp(n.kind(), "skeleton") == 0) {
        const eng::Affine parent = n.parent() ? n.parent()->nodeToWorld() : eng::Affine::identity();
        return parent.apply(n.boundingBox());
    }
    const eng::Size s = n.contentSize();
    if (s.width <= 0 || s.height <= 0 || n.scaleX() == 0 || n.scaleY() == 0)
        return eng::Rect(n.nodeToWorld().apply(eng::Vec2()), eng::Size());
    // A background reaching past its picture: what it draws.
    if (const auto* sprite = dynamic_cast<const eng::Sprite*>(&n))
        return n.nodeToWorld().apply(sprite->drawnRect());
    return n.nodeToWorld().apply(eng::Rect(0, 0, s.width, s.height));
}

// Relies on children sorted by localZOrder: the first loop stops at the first child of order 0 or
// more and the second carries on from the same index. With orders -2, -1, 0, 3 the node itself is
// listed between the second and third child. Visibility is passed down, so a hidden node hides its
// whole subtree, yet those nodes are still listed.
void walk(const eng::Node& n, bool parentVisible, int depth, std::vector<DumpNode>& out) {
    const bool visible = parentVisible && n.isVisible();
    const auto& kids = n.children();
    size_t i = 0;
    for (; i < kids.size() && kids[i]->localZOrder() < 0; ++i) walk(*kids[i], visible, depth + 1, out);

    DumpNode d;
    // A plain pointer without ownership, good only while the scene keeps the node alive.
    d.node = &n;
    d.kind = n.kind();
    d.tag = n.tag();
    d.z = n.localZOrder();
    d.depth = depth;
    d.box = worldBox(n);
    d.opacity = n.displayedOpacity();
    d.shown = visible && d.opacity > 0 && !d.box.empty();
    d.actions = n.numberOfRunningActions();
    if (d.kind == "sprite" || d.kind == "menuitem") {
        d.image = n.imageName();
        d.hasImage = true;
    }
    if (const auto* label = dynamic_cast<const eng::Label*>(&n)) {
        d.text = label->string();
        d.hasText = true;
    }
    if (const auto* skeleton = dynamic_cast<const skel::SkeletonNode*>(&n)) {
        d.skeleton = skeleton->data() ? skeleton->data()->jsonFile() : std::string();
        d.hasSkeleton = true;
        for (int t = 0; t < skeleton->trackCount(); ++t) {
            const skel::TrackEntry* e = skeleton->current(t);
            d.animations.push_back(e ? e->animation : std::string());
        }
        const eng::Affine toWorld = n.nodeToWorld();
        for (const skel::SkeletonNode::HitBox& hb : skeleton->hitBoxes()) {
            DumpNode::Box b{hb.name, {}, {}};
            float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
            for (eng::Vec2 p : hb.points) {
                // Points go to world space before the limits are taken: under a rotation, a box
                // measured in local space and then turned could come out larger than the outline
                // needs.
                p = toWorld.apply(p);
                b.outline.push_back(p);
                minX = std::min(minX, p.x);
                maxX = std::max(maxX, p.x);
                minY = std::min(minY, p.y);
                maxY = std::max(maxY, p.y);
            }
            // Without points the limits are still infinite, so the box keeps its default.
            if (!b.outline.empty()) b.box = {minX, minY, maxX - minX, maxY - minY};
            d.boxes.push_back(std::move(b));
        }
    }
    out.push_back(std::move(d));

    for (; i < kids.size(); ++i) walk(*kids[i], visible, depth + 1, out);
}

}  // namespace

// A null root gives an empty list. The scenes inside a transition are walked at depth 1 and start
// out visible, whatever the transition's own flag says.
std::vector<DumpNode> collectNodes(eng::Scene* root) {
    std::vector<DumpNode> out;
    if (!root) return out;
    walk(*root, true, 0, out);
    if (auto* tr = dynamic_cast<eng::TransitionScene*>(root)) {
        if (tr->outgoing()) walk(*tr->outgoing(), true, 1, out);
        if (tr->incoming()) walk(*tr->incoming(), true, 1, out);
    }
    return out;
}

std::string dumpJson(double t, const std::string& sceneName, const std::vector<DumpNode>& nodes) {
    Json head;
    head["scene"] = sceneName;
    std::string out = jsonWithTime(t, head);
    // Takes off the head object's closing brace so that the nodes array lands inside it; the last
    // append puts the brace back.
    out.pop_back();  // one node a line, for people reading it
    out += ",\"nodes\":[";
    bool first = true;
    for (const DumpNode& d : nodes) {
        // The separator goes before a node, so no comma is left after the last one and an empty
        // list still gives a valid array.
        out += first ? "\n" : ",\n";
        first = false;
        Json n;
        n["kind"] = d.kind;
        if (d.hasImage) n["image"] = d.image;
        if (d.hasText) n["text"] = d.text;
        if (d.hasSkeleton) {
            n["skeleton"] = d.skeleton;
            n["animations"] = d.animations;
        }
        if (!d.boxes.empty()) {
            Json boxes = Json::array();
            for (const auto& b : d.boxes) {
                Json e;
                e["name"] = b.name;
                e["box"] = box(b.box);
                boxes.push_back(std::move(e));
            }
            n["boxes"] = std::move(boxes);
        }
        n["tag"] = d.tag;
        n["z"] = d.z;
        n["depth"] = d.depth;
        n["box"] = box(d.box);
        n["shown"] = d.shown;
        n["opacity"] = d.opacity;
        n["actions"] = d.actions;
        out += jsonText(n);
    }
    out += "\n]}\n";
    return out;
}

std::optional<DumpNode> topmostShown(const std::vector<DumpNode>& nodes, const std::string& image) {
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
        if (it->shown && ((it->hasImage && it->image == image) || (it->hasSkeleton && it->skeleton == image)))
            return *it;
    return std::nullopt;
}

// Each axis is clipped by itself. In a window 1024 wide, a box from x 900 to 1200 gives 962; one
// from 1100 to 1200 has no part inside, so its plain centre 1150 is returned, off the window.
eng::Vec2 tapPoint(const DumpNode& node, eng::Size window) {
    const eng::Rect& b = node.box;
    const float x0 = std::max(b.minX(), 0.0f), x1 = std::min(b.maxX(), window.width);
    const float y0 = std::max(b.minY(), 0.0f), y1 = std::min(b.maxY(), window.height);
    return {x0 < x1 ? (x0 + x1) / 2 : b.midX(), y0 < y1 ? (y0 + y1) / 2 : b.midY()};
}

std::optional<eng::Vec2> boxTapPoint(const DumpNode& node, const std::string& box) {
    for (auto b = node.boxes.rbegin(); b != node.boxes.rend(); ++b) {
        if (b->name != box || b->outline.size() < 3) continue;
        const skel::SkeletonNode::HitBox outline{{}, b->name, b->outline};
        if (outline.contains({b->box.midX(), b->box.midY()})) return eng::Vec2{b->box.midX(), b->box.midY()};
        // An outline that curls round its middle: the middle of a corner of it.
        const std::vector<eng::Vec2>& p = b->outline;
        // Tries the triangles fanning out from the first point: (0,0), (30,0), (30,30) has its
        // centre at (20,10). In a concave outline such a centre can fall outside, hence the test;
        // if none passes, the search moves on to an earlier box of the same name.
        for (size_t i = 1; i + 1 < p.size(); ++i) {
            const eng::Vec2 c{(p[0].x + p[i].x + p[i + 1].x) / 3, (p[0].y + p[i].y + p[i + 1].y) / 3};
            if (outline.contains(c)) return c;
        }
    }
    return std::nullopt;
}

}  // namespace app
