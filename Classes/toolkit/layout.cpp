#include "toolkit/layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/globals.h"
#include "engine/director.h"
#include "toolkit/scene_frame.h"

namespace {

// The screen's span in the layer at 16:9, where the layer's scale is 0.8.
constexpr float kWideVisibleWidth = 1280;

// How many layer units a window of this shape spans across: 16:9's 1280
// stretched by the shape, 720 x width / height (1600 at 20:9), exact for the
// usual sizes; shapes past 21:9 count as 21:9. A window narrower than 16:9
// keeps 16:9's span: the layouts place things out to the 1280 units a wide
// screen shows, and a narrower span would cut them at the sides (what those
// screens need is room above and below, not less at the sides).
float visibleWidthFor(eng::Size f) {
    if (f.width <= 0 || f.height <= 0) return kWideVisibleWidth;
    return std::clamp(720 * f.width / f.height, kWideVisibleWidth, 1680.0f);
}

}  // namespace

float wideLayerScaleXFor(eng::Size frame) { return 1024 / visibleWidthFor(frame); }

// A window narrower than 16:9 is taller than its width's 16:9 picture by
// 16/9 over its shape: the layer is squeezed upright by the inverse (0.75 at
// 4:3, 0.9 at 16:10; 1 from 16:9 wider).
float wideLayerScaleYFor(eng::Size f) {
    if (f.width <= 0 || f.height <= 0) return 1;
    return std::min(1.0f, 9 * f.width / (16 * f.height));
}

float wideLayerScaleX() { return wideLayerScaleXFor(eng::Director::get().frameSize()); }

float wideLayerScaleY() { return wideLayerScaleYFor(eng::Director::get().frameSize()); }

float wideVisibleWidth() { return visibleWidthFor(eng::Director::get().frameSize()); }

float wideVisibleHeight() { return 768 / wideLayerScaleY(); }

float edgeSide(Edge edge) {
    switch (edge) {
        case Edge::Left: return -1;
        case Edge::Right: return 1;
        case Edge::HalfLeft: return -0.5f;
        case Edge::HalfRight: return 0.5f;
        case Edge::None: break;
    }
    return 0;
}

float edgeShift(Edge edge) {
    // An edge element keeps the distance to the screen's edge it has at 16:9.
    const float shift = I5_Width > 0 ? float(I5_Width) + (wideVisibleWidth() - kWideVisibleWidth) / 2 : 0;
    return edgeSide(edge) * shift;
}

float edgeShiftBeyondWide(Edge edge) { return edgeShift(edge) - edgeSide(edge) * float(I5_Width); }

void coverScreen(eng::Sprite* background) {
    if (!background) return;
    background->setEdgeExtension({});
    const eng::Size cs = background->contentSize();
    const float sx = std::abs(background->scaleX()), sy = std::abs(background->scaleY());
    if (cs.width <= 0 || cs.height <= 0 || sx <= 0 || sy <= 0) return;
    // The screen in the layer's units, about the design's middle, against
    // the picture's reach (its box without extension).
    const float halfW = wideVisibleWidth() * POSX / 2, halfH = wideVisibleHeight() * POSY / 2;
    const float midX = 512 * POSX, midY = 384 * POSY;
    const eng::Rect box = background->boundingBox();
    // Content units past each side; a hair of slack keeps an exact fit (16:9) as it is.
    auto beyond = [](float reach, float scale) { return reach > 0.01f ? reach / scale : 0.0f; };
    eng::Sprite::Margins m;
    m.left = beyond(box.minX() - (midX - halfW), sx);
    m.right = beyond(midX + halfW - box.maxX(), sx);
    m.bottom = beyond(box.minY() - (midY - halfH), sy);
    m.top = beyond(midY + halfH - box.maxY(), sy);
    if (background->scaleX() < 0) std::swap(m.left, m.right);
    if (background->scaleY() < 0) std::swap(m.bottom, m.top);
    background->setEdgeExtension(m);
}

eng::Vec2 design(float x, float y, Edge edge) { return {x * POSX + edgeShift(edge), y * POSY}; }

std::string numbered(const char* pattern, int n) {
    char buf[160];
    std::snprintf(buf, sizeof buf, pattern, n);
    return buf;
}

std::string numbered(const char* pattern, int a, int b) {
    char buf[160];
    std::snprintf(buf, sizeof buf, pattern, a, b);
    return buf;
}

eng::Sprite* buildPlace(eng::Node* parent, const char* image, eng::Vec2 at, int z, eng::Vec2 anchor,
                        Edge edge, First first, float scale, bool meanScale, bool cover) {
    if (!parent || !image) return nullptr;
    eng::Sprite* s = createSprite(parent, image, design(at, edge), z);
    if (!s) return nullptr;
    s->setAnchorPoint(anchor);
    if (meanScale) s->setScale(layoutMeanScale());
    if (scale != 1) s->setScale(s->scaleX() * scale, s->scaleY() * scale);
    if (first == First::Hidden) s->setVisible(false);
    if (first == First::ScaleZero) s->setScale(0);
    for (eng::Node* n = parent; n && (edge != Edge::None || cover); n = n->parent())
        if (auto* frame = dynamic_cast<SceneFrame*>(n)) {
            frame->markEdge(s, edge);
            if (cover) frame->keepCovering(s);
            break;
        }
    return s;
}
