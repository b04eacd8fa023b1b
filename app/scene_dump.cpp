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
Json coord(float v) { return jsonNumber(std::round(double(v) * 1000.0) / 1000.0); }

eng::Rect worldBox(const eng::Node& n) {
    // Skeletons size themselves by their attachments, given in the parent's space.
    if (std::strcmp(n.kind(), "skeleton") == 0) {
        const eng::Affine parent = n.parent() ? n.parent()->nodeToWorld() : eng::Affine::identity();
        return parent.apply(n.boundingBox());
    }
    const eng::Size s = n.contentSize();
    if (s.width <= 0 || s.height <= 0 || n.scaleX() == 0 || n.scaleY() == 0)
        return eng::Rect(n.nodeToWorld().apply(eng::Vec2()), eng::Size());
    return n.nodeToWorld().apply(eng::Rect(0, 0, s.width, s.height));
}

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
    }
    out.push_back(std::move(d));

    for (; i < kids.size(); ++i) walk(*kids[i], visible, depth + 1, out);
}

}  // namespace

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
    out.pop_back();  // one node a line, for people reading it
    out += ",\"nodes\":[";
    bool first = true;
    for (const DumpNode& d : nodes) {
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
        n["tag"] = d.tag;
        n["z"] = d.z;
        n["depth"] = d.depth;
        n["box"] = {coord(d.box.origin.x), coord(d.box.origin.y), coord(d.box.size.width),
                    coord(d.box.size.height)};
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

eng::Vec2 tapPoint(const DumpNode& node, eng::Size window) {
    const eng::Rect& b = node.box;
    const float x0 = std::max(b.minX(), 0.0f), x1 = std::min(b.maxX(), window.width);
    const float y0 = std::max(b.minY(), 0.0f), y1 = std::min(b.maxY(), window.height);
    return {x0 < x1 ? (x0 + x1) / 2 : b.midX(), y0 < y1 ? (y0 + y1) / 2 : b.midY()};
}

}  // namespace app
