// Scene layouts as tables. A scene lists its sprites as rows of `Place<S>`
// (where the scene keeps the sprite, the image, the position in design
// units, the z-order, the parent, the anchor, the edge shift and the first
// state) in a constexpr table at the top of its .cpp, and builds them with one
// call to buildLayout. Rows are built in table order, so a row may name as
// parent any member an earlier row (or the scene before the call) filled.
//
//     struct GirlMainView::Layout {
//         static constexpr Place<GirlMainView> kScene[] = {
//             {&GirlMainView::chair_, "GitlMain_chair.png", {688, 159}},
//             {.member = &GirlMainView::next_, .image = "Setting_Next.png",
//              .at = {87, 77}, .z = 99, .edge = Edge::Left, .first = First::ScaleZero},
//         };
//     };
//     buildLayout(*this, Layout::kScene);
//
// (`struct Layout;` declared inside the scene class gives the tables access
// to its private members.)
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/node.h"
#include "engine/sprite.h"
#include "toolkit/helpers.h"

// The wide layout's edge shift: elements at the screen's edges move out by
// I5_Width so that they stay at the edges of a wider screen; a figure that
// stands half way to an edge moves by half of it.
enum class Edge { None, Left, Right, HalfLeft, HalfRight };

// Design units (1024 x 768) to window units: (x * POSX, y * POSY), moved by
// I5_Width to the left or right for an edge element.
eng::Vec2 design(float x, float y, Edge edge = Edge::None);
inline eng::Vec2 design(eng::Vec2 p, Edge edge = Edge::None) { return design(p.x, p.y, edge); }

// A file name with a number in it: numbered("facebook_msg_%d.png", 2).
std::string numbered(const char* pattern, int n);
// Same with two numbers: numbered("Phs2_Boy%d_Item_%d.png", 1, 3).
std::string numbered(const char* pattern, int a, int b);

// How an element first appears.
enum class First {
    Shown,
    Hidden,     // built invisible
    ScaleZero,  // built at scale 0, to be scaled in later
};

// Where a scene keeps a built sprite: a single member, or a list member the
// rows append to in order (messages 1 to 3 -> messages_[0..2]).
template <class S>
struct MemberRef {
    eng::Sprite* S::*one = nullptr;
    std::vector<eng::Sprite*> S::*list = nullptr;
    constexpr MemberRef() = default;
    constexpr MemberRef(eng::Sprite* S::*m) : one(m) {}
    constexpr MemberRef(std::vector<eng::Sprite*> S::*m) : list(m) {}
    void store(S& scene, eng::Sprite* sprite) const {
        if (one) scene.*one = sprite;
        if (list) (scene.*list).push_back(sprite);
    }
};

// The parent of a row: a sprite, layer or node member of the scene; empty
// means the scene layer itself.
template <class S>
struct ParentRef {
    eng::Sprite* S::*sprite = nullptr;
    eng::Layer* S::*layer = nullptr;
    eng::Node* S::*node = nullptr;
    constexpr ParentRef() = default;
    constexpr ParentRef(eng::Sprite* S::*m) : sprite(m) {}
    constexpr ParentRef(eng::Layer* S::*m) : layer(m) {}
    constexpr ParentRef(eng::Node* S::*m) : node(m) {}
    eng::Node* resolve(S& scene) const {
        if (sprite) return scene.*sprite;
        if (layer) return scene.*layer;
        if (node) return scene.*node;
        return &scene;
    }
};

// One sprite of a layout table.
template <class S>
struct Place {
    MemberRef<S> member = {};     // where the scene keeps it (may be empty)
    const char* image = nullptr;
    eng::Vec2 at;                 // design units, in the parent's space
    int z = 0;
    ParentRef<S> parent = {};     // empty: the scene layer
    eng::Vec2 anchor = {0.5f, 0.5f};
    Edge edge = Edge::None;
    First first = First::Shown;
    float scale = 1;              // factor on the layout scale of createSprite
    bool meanScale = false;       // scaled uniformly by layoutMeanScale() (round buttons)
};

// Builds one sprite as a row describes it (anchor, extra scale, first
// state); null when the parent is missing or the engine gave no sprite.
eng::Sprite* buildPlace(eng::Node* parent, const char* image, eng::Vec2 at, int z,
                        eng::Vec2 anchor, Edge edge, First first, float scale,
                        bool meanScale = false);

// One row, for a sprite that must be built between two pieces of code
// (a skeleton before it, an action after it); returns the sprite or null.
template <class S>
eng::Sprite* buildRow(S& scene, const Place<S>& r) {
    eng::Sprite* s = buildPlace(r.parent.resolve(scene), r.image, r.at, r.z, r.anchor, r.edge, r.first,
                                r.scale, r.meanScale);
    r.member.store(scene, s);
    return s;
}

template <class S, size_t N>
void buildLayout(S& scene, const Place<S> (&rows)[N]) {
    for (const Place<S>& r : rows) buildRow(scene, r);
}
