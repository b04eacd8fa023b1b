/*
 * Keeps track of which renderer is current and works out which part of a textured triangle can
 * change the screen. The current renderers form a linked stack with gCurrent on top, which
 * makeCurrent() and the destructor relink. changingUv() gives a box in texture coordinates, and
 * clipToUv() cuts a triangle down to such a box.
 */
#include "engine/renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/texture.h"

namespace eng {

namespace {
Renderer* gCurrent = nullptr;
unsigned gGenerations = 0;
}  // namespace

UvBox changingUv(const Texture* tex, BlendFunc blend, bool zeroStaysZero) {
    // Other destination factors may alter a pixel even where the source adds nothing, so the
    // answer is the whole plane.
    if (!tex || (blend.dst != kOne && blend.dst != kOneMinusSrcAlpha)) return {};
    if (blend.src == kSrcAlpha) return tex->visible(false);
    if (blend.src == kOne && zeroStaysZero) return tex->visible(true);
    return {};
}

int clipToUv(const Vec2 p[3], const Vec2 uv[3], const UvBox& box, Vec2 out[7]) {
    if (box.u0 > box.u1 || box.v0 > box.v1) return 0;
    struct Corner {
        Vec2 p, uv;
    };
    // Each of the four sides adds at most one corner to a convex polygon, so 3 + 4 = 7 is the most
    // there can be.
    Corner poly[8], next[8];
    int n = 3;
    for (int i = 0; i < 3; ++i) poly[i] = {p[i], uv[i]};
    // One side at a time: what lies on the kept side of `edge` along u (or v),
    // `keepAbove` saying which side that is.
    auto clip = [&](bool alongU, float edge, bool keepAbove) {
        if (std::isinf(edge)) return;
        auto inside = [&](const Corner& c) {
            const float t = alongU ? c.uv.x : c.uv.y;
            return keepAbove ? t >= edge : t <= edge;
        };
        int m = 0;
        for (int i = 0; i < n; ++i) {
            const Corner &a = poly[i], &b = poly[(i + 1) % n];
            if (inside(a)) next[m++] = a;
            if (inside(a) != inside(b)) {
                const float ta = alongU ? a.uv.x : a.uv.y, tb = alongU ? b.uv.x : b.uv.y;
                // The two corners lie on different sides of the edge, so tb - ta is not 0. With
                // edge 0.5, ta 0.25 and tb 1.25, f is 0.25, and the position moves by the same
                // fraction.
                const float f = (edge - ta) / (tb - ta);
                next[m++] = {a.p + (b.p - a.p) * f, a.uv + (b.uv - a.uv) * f};
            }
        }
        n = m;
        std::copy(next, next + m, poly);
    };
    clip(true, box.u0, true);
    clip(true, box.u1, false);
    clip(false, box.v0, true);
    clip(false, box.v1, false);
    if (n < 3) return 0;
    for (int i = 0; i < n; ++i) out[i] = poly[i].p;
    return n;
}

Renderer::Renderer() : generation_(++gGenerations) {}

// The current renderers form a stack through before_; one that goes leaves
// it wherever it stands.
Renderer::~Renderer() {
    if (gCurrent == this) {
        gCurrent = before_;
        return;
    }
    for (Renderer* r = gCurrent; r; r = r->before_)
        if (r->before_ == this) {
            r->before_ = before_;
            return;
        }
}

unsigned Renderer::createTarget(Texture*) {
    log("Renderer: this renderer cannot draw off screen");
    return 0;
}

Renderer* Renderer::current() { return gCurrent; }

void Renderer::makeCurrent() {
    if (gCurrent == this) return;
    // Without this step a renderer could be linked in twice: with A above B, making B current
    // would give the endless chain B, A, B.
    for (Renderer* r = gCurrent; r; r = r->before_)  // out of the stack first
        if (r->before_ == this) r->before_ = before_;
    before_ = gCurrent;
    gCurrent = this;
}

}  // namespace eng
