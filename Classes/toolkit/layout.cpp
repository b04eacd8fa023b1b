/*
 * Turns layout rows in design units into placed, scaled sprites, and formats numbered file names.
 */
#include "toolkit/layout.h"

#include <cstdio>

#include "base/globals.h"

eng::Vec2 design(float x, float y, Edge edge) {
    float shift = 0;
    if (edge == Edge::Left) shift = -float(I5_Width);
    if (edge == Edge::Right) shift = float(I5_Width);
    // The shift is added after scaling, so it is in window units: at POSX 1.25, x 100 on the left
    // edge gives 125 - I5_Width.
    return {x * POSX + shift, y * POSY};
}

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

eng::Sprite* buildPlace(eng::Node* parent, const char* image, eng::Vec2 at, int z,
                        eng::Vec2 anchor, Edge edge, First first, float scale, bool meanScale) {
    if (!parent || !image) return nullptr;
    eng::Sprite* s = createSprite(parent, image, design(at, edge), z);
    if (!s) return nullptr;
    s->setAnchorPoint(anchor);
    if (meanScale) s->setScale(layoutMeanScale());
    // Multiplies the scale already set: mean 1.125 with factor 0.8 gives 0.9. ScaleZero comes last
    // and overrides both.
    if (scale != 1) s->setScale(s->scaleX() * scale, s->scaleY() * scale);
    if (first == First::Hidden) s->setVisible(false);
    if (first == First::ScaleZero) s->setScale(0);
    return s;
}
