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
#include <type_traits>
#include <vector>

#include "engine/math.h"
#include "engine/node.h"
#include "engine/sprite.h"
#include "toolkit/helpers.h"

// The wide layout's edge shift: elements at the screen's edges move out by
// edgeShift() so that they stay at the edges of a wider screen; a figure
// that stands half way to an edge moves by half of it.
enum class Edge { None, Left, Right, HalfLeft, HalfRight };

// The wide layout, fitted to the window's shape. The layouts are made for a
// 16:9 screen, where the 4:3 design surface is stretched by a third: there
// the scene layer's horizontal scale of 0.8 gives back the pictures'
// proportions (within 7 %), the backgrounds widen by 1.3 and the edge
// elements move out by I5_Width (132). A wider window (up to 21:9, wider
// ones are taken as 21:9) shows more of the layer across: the layer's
// scale, the edge shift and the backgrounds' reach follow its shape. A
// narrower one (down to 4:3) shows 16:9's picture whole, fitted to its
// width, with room above and below: the layer keeps 16:9's width and is
// squeezed upright about the screen's middle by as much as the window is
// taller, so that the picture keeps 16:9's proportions there too; the
// backgrounds reach into that room. At 16:9 the numbers are exactly those
// above (and the upright scale 1). Read from the window at every use.
float wideLayerScaleX();
float wideLayerScaleY();
// The same for a window of `frame` pixels.
float wideLayerScaleXFor(eng::Size frame);
float wideLayerScaleYFor(eng::Size frame);
// How many layer units the screen spans across under that scale (1280 at
// 16:9), and upright (768 at 16:9 and wider).
float wideVisibleWidth();
float wideVisibleHeight();
// Which way and how far an edge moves: -1 Left, 1 Right, -0.5 HalfLeft,
// 0.5 HalfRight, 0 None.
float edgeSide(Edge edge);
// The edge shift for the window's shape (I5_Width at 16:9; 0 before launch,
// while I5_Width is 0), signed for `edge`: negative to the left.
float edgeShift(Edge edge);
// What the edge shift for `edge` adds to 16:9's on the window's shape (0 at
// 16:9): for an element that goes with an edge element but whose place is
// given without the shift (a name tag over a boy at the edge).
float edgeShiftBeyondWide(Edge edge);
// Carries a full-screen background's picture on past its edges
// (Sprite::setEdgeExtension) as far as the screen reaches beyond it at the
// window's shape, so that it covers the screen without being stretched;
// nothing where it covers already (16:9). Its parent's space is taken as
// the scene layer's (a sub-layer at rest).
void coverScreen(eng::Sprite* background);

// Design units (1024 x 768) to window units: (x * POSX, y * POSY), moved by
// the edge shift to the left or right for an edge element.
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
// means the scene layer itself (for a table of a part that is no node, such
// as a scene's component, no parent: every row of it names one).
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
        if constexpr (std::is_convertible_v<S*, eng::Node*>) return &scene;
        else return nullptr;
    }
};

// One sprite of a layout table.
template <class S>
struct Place {
    MemberRef<S> member = {};  // where the scene keeps it (may be empty)
    const char* image = nullptr;
    eng::Vec2 at;  // design units, in the parent's space
    int z = 0;
    ParentRef<S> parent = {};  // empty: the scene layer
    eng::Vec2 anchor = {0.5f, 0.5f};
    Edge edge = Edge::None;
    First first = First::Shown;
    float scale = 1;         // factor on the layout scale of createSprite
    bool meanScale = false;  // scaled uniformly by layoutMeanScale() (round buttons)
    bool cover = false;      // a full-screen dim: kept covering the screen (SceneFrame::keepCovering)
};

// Builds one sprite as a row describes it (anchor, extra scale, first
// state); null when the parent is missing or the engine gave no sprite. An
// edge row is marked on the scene frame it is built in (markEdge), a cover
// row kept covering the screen there.
eng::Sprite* buildPlace(eng::Node* parent, const char* image, eng::Vec2 at, int z, eng::Vec2 anchor,
                        Edge edge, First first, float scale, bool meanScale = false, bool cover = false);

// One row, for a sprite that must be built between two pieces of code
// (a skeleton before it, an action after it); returns the sprite or null.
template <class S>
eng::Sprite* buildRow(S& scene, const Place<S>& r) {
    eng::Sprite* s = buildPlace(r.parent.resolve(scene), r.image, r.at, r.z, r.anchor, r.edge, r.first,
                                r.scale, r.meanScale, r.cover);
    r.member.store(scene, s);
    return s;
}

template <class S, size_t N>
void buildLayout(S& scene, const Place<S> (&rows)[N]) {
    for (const Place<S>& r : rows) buildRow(scene, r);
}
