/*
 * Flattens the engine's scene tree into a list of records in draw order, writes that list as JSON
 * and picks touch points from it. collectNodes fills the list through the recursive walk;
 * topmostShown searches it from the back, so the node drawn last wins, and tapPoint or boxTapPoint
 * turn the record found into a coordinate. The records are values taken at one moment, and their
 * raw node pointer is good only while that node lives.
 */
#include "app/scene_dump.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/json_out.h"
#include "engine/director.h"
#include "engine/label.h"
#include "skeleton/skeleton.h"

namespace app {

namespace {

// Boxes to a thousandth of a design unit: readable, and still exact enough.
void appendCoord(std::string& out, float v) { appendJsonNumber(out, std::round(double(v) * 1000.0) / 1000.0); }

void appendBox(std::string& out, const eng::Rect& box) {
    out += '[';
    appendCoord(out, box.origin.x);
    out += ',';
    appendCoord(out, box.origin.y);
    out += ',';
    appendCoord(out, box.size.width);
    out += ',';
    appendCoord(out, box.size.height);
    out += ']';
}

eng::Rect worldBox(const eng::Node& n) {
    // Skeletons size themselves by their attachments, given in the parent's space.
    if (std::strcmp(n.kind(), "skeleton") == 0) {
        // Applying the node's own transform here would count it twice. A skeleton without a parent
        // has its box used as it is.
        const eng::Affine parent = n.parent() ? n.parent()->nodeToWorld() : eng::Affine::identity();
        return parent.apply(n.boundingBox());
    }
    const eng::Size s = n.contentSize();
    // No area to cover: only the world position is kept, in an empty box, and walk then marks the
    // node as not shown.
    if (s.width <= 0 || s.height <= 0 || n.scaleX() == 0 || n.scaleY() == 0)
        return eng::Rect(n.nodeToWorld().apply(eng::Vec2()), eng::Size());
    return n.nodeToWorld().apply(eng::Rect(0, 0, s.width, s.height));
}

// Children with a negative z are drawn behind their parent, so the node's own record goes in
// between the two loops, which share one index. This needs children() sorted by z: with -1, 0 and
// 2 the first loop takes one child and stops, and the second takes the other two.
void walk(const eng::Node& n, bool parentVisible, int depth, std::vector<DumpNode>& out) {
    const bool visible = parentVisible && n.isVisible();
    const auto& kids = n.children();
    size_t i = 0;
    for (; i < kids.size() && kids[i]->localZOrder() < 0; ++i) walk(*kids[i], visible, depth + 1, out);

    DumpNode d;
    d.node = &n;
    d.kind = n.kind();
    d.tag = n.tag();
    d.z = n.localZOrder();
    d.depth = depth;
    d.box = worldBox(n);
    d.opacity = n.displayedOpacity();
    // A hidden ancestor counts through `visible`, a faded one through the cascaded opacity. Nodes
    // that are not shown stay in the list.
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
            // A clear track still adds an entry, so the index in the list remains the track
            // number.
            d.animations.push_back(e ? e->animation : std::string());
        }
        const eng::Affine toWorld = n.nodeToWorld();
        for (const skel::SkeletonNode::HitBox& hb : skeleton->hitBoxes()) {
            DumpNode::Box b{hb.name, {}, {}};
            float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
            for (eng::Vec2 p : hb.points) {
                p = toWorld.apply(p);
                b.outline.push_back(p);
                minX = std::min(minX, p.x);
                maxX = std::max(maxX, p.x);
                minY = std::min(minY, p.y);
                maxY = std::max(maxY, p.y);
            }
            if (!b.outline.empty()) b.box = {minX, minY, maxX - minX, maxY - minY};
            d.boxes.push_back(std::move(b));
        }
    }
    out.push_back(std::move(d));

    for (; i < kids.size(); ++i) walk(*kids[i], visible, depth + 1, out);
}

}  // namespace

std::vector<DumpNode> collectNodes(eng::Scene* root) {
    std::vector<DumpNode> out;
    if (!root) return out;
    walk(*root, true, 0, out);
    // Both scenes start as visible, at depth 1. The incoming one is listed last, so topmostShown
    // finds it first when both hold the same image.
    if (auto* tr = dynamic_cast<eng::TransitionScene*>(root)) {
        if (tr->outgoing()) walk(*tr->outgoing(), true, 1, out);
        if (tr->incoming()) walk(*tr->incoming(), true, 1, out);
    }
    return out;
}

// The flags decide which optional keys appear, not the values: a label with empty text still gets
// a "text" key, a sprite gets none.
std::string dumpJson(double t, const std::string& sceneName, const std::vector<DumpNode>& nodes) {
    std::string out = "{\"t\":";
    appendJsonTime(out, t);
    out += ",\"scene\":";
    appendJsonString(out, sceneName);
    out += ",\"nodes\":[";
    bool first = true;
    for (const DumpNode& d : nodes) {
        out += first ? "\n" : ",\n";
        first = false;
        out += "{\"kind\":";
        appendJsonString(out, d.kind);
        if (d.hasImage) {
            out += ",\"image\":";
            appendJsonString(out, d.image);
        }
        if (d.hasText) {
            out += ",\"text\":";
            appendJsonString(out, d.text);
        }
        if (d.hasSkeleton) {
            out += ",\"skeleton\":";
            appendJsonString(out, d.skeleton);
            out += ",\"animations\":[";
            for (size_t i = 0; i < d.animations.size(); ++i) {
                if (i) out += ',';
                appendJsonString(out, d.animations[i]);
            }
            out += ']';
        }
        if (!d.boxes.empty()) {
            out += ",\"boxes\":[";
            for (size_t i = 0; i < d.boxes.size(); ++i) {
                out += i ? ",{\"name\":" : "{\"name\":";
                appendJsonString(out, d.boxes[i].name);
                out += ",\"box\":";
                appendBox(out, d.boxes[i].box);
                out += '}';
            }
            out += ']';
        }
        out += ",\"tag\":" + std::to_string(d.tag);
        out += ",\"z\":" + std::to_string(d.z);
        out += ",\"depth\":" + std::to_string(d.depth);
        out += ",\"box\":";
        appendBox(out, d.box);
        out += ",\"shown\":";
        out += d.shown ? "true" : "false";
        out += ",\"opacity\":" + std::to_string(d.opacity);
        out += ",\"actions\":" + std::to_string(d.actions);
        out += '}';
    }
    out += "\n]}\n";
    return out;
}

// Returns a copy, so the result outlives a temporary list such as the one playScript passes.
std::optional<DumpNode> topmostShown(const std::vector<DumpNode>& nodes, const std::string& image) {
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
        if (it->shown && ((it->hasImage && it->image == image) || (it->hasSkeleton && it->skeleton == image)))
            return *it;
    return std::nullopt;
}

eng::Vec2 tapPoint(const DumpNode& node, eng::Size window) {
    const eng::Rect& b = node.box;
    const float x0 = std::max(b.minX(), 0.0f), x1 = std::min(b.maxX(), window.width);
    const float y0 = std::max(b.minY(), 0.0f), y1 = std::min(b.maxY(), window.height);
    return {x0 < x1 ? (x0 + x1) / 2 : b.midX(), y0 < y1 ? (y0 + y1) / 2 : b.midY()};
}

std::optional<eng::Vec2> boxTapPoint(const DumpNode& node, const std::string& box) {
    // The box drawn last is tried first; if it yields no point, an earlier one of the same name
    // gets its turn.
    for (auto b = node.boxes.rbegin(); b != node.boxes.rend(); ++b) {
        if (b->name != box || b->outline.size() < 3) continue;
        const skel::SkeletonNode::HitBox outline{{}, b->name, b->outline};
        if (outline.contains({b->box.midX(), b->box.midY()})) return eng::Vec2{b->box.midX(), b->box.midY()};
        // An outline that curls round its middle: the middle of a corner of it.
        const std::vector<eng::Vec2>& p = b->outline;
        // Tries the triangles that fan out from corner 0: for (0,0), (9,0), (9,3) the middle is
        // (6,1). In a bent outline some triangles reach outside it, so each middle must pass
        // contains().
        for (size_t i = 1; i + 1 < p.size(); ++i) {
            const eng::Vec2 c{(p[0].x + p[i].x + p[i + 1].x) / 3, (p[0].y + p[i].y + p[i + 1].y) / 3};
            if (outline.contains(c)) return c;
        }
    }
    return std::nullopt;
}

}  // namespace app
