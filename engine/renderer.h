// What nodes draw through. Vertices are in design (world) coordinates; the
// renderer owns the projection and batches consecutive draws that share the
// texture, blend function and colour mask. A null renderer (headless logic
// tests) accepts everything and draws nothing.
//
// Off-screen targets (what render textures draw into) are made, entered,
// cleared and read back through here too, by the renderer that is current:
// the live GL renderer, or a null renderer a test made current, whose
// targets keep only their clear colour.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/math.h"

namespace eng {

class Texture;

// GL blend factor values, so they pass straight through to glBlendFunc.
enum BlendFactor : uint32_t {
    kZero = 0,
    kOne = 1,
    kSrcColor = 0x0300,
    kOneMinusSrcColor = 0x0301,
    kSrcAlpha = 0x0302,
    kOneMinusSrcAlpha = 0x0303,
    kDstAlpha = 0x0304,
    kOneMinusDstAlpha = 0x0305,
    kDstColor = 0x0306,
    kOneMinusDstColor = 0x0307,
};

struct BlendFunc {
    uint32_t src = kSrcAlpha, dst = kOneMinusSrcAlpha;
    constexpr bool operator==(const BlendFunc&) const = default;
    static constexpr BlendFunc alpha() { return {kSrcAlpha, kOneMinusSrcAlpha}; }
    static constexpr BlendFunc premultiplied() { return {kOne, kOneMinusSrcAlpha}; }
    static constexpr BlendFunc additive() { return {kSrcAlpha, kOne}; }
};

struct ColorMask {
    bool r = true, g = true, b = true, a = true;
    constexpr bool operator==(const ColorMask&) const = default;
};

struct Vertex {
    float x, y;          // world / design units
    float u, v;          // texture coordinates, v = 0 at the image's top row
    uint8_t r, g, b, a;  // straight (not premultiplied) colour
};

// A vertex with two tint colours (skeleton slots): the texture's black is
// drawn as `dark`, its white as the light colour, the rest in between;
// alpha is the texture's times the light alpha.
struct TintVertex {
    float x, y;
    float u, v;
    uint8_t r, g, b, a;      // light, straight colour
    uint8_t dr, dg, db, da;  // dark; da 255: the texture's colours are premultiplied by its alpha
};

// What the next screen frame must draw again: the whole screen, or only the
// triangles (design units) that changed since the last frame drawn.
struct ScreenDamage {
    struct Triangle {
        Vec2 a, b, c;
        // Twice the signed area: 0 for a flat triangle, which covers no pixel.
        float cross() const { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }
    };
    bool whole = true;
    std::vector<Triangle> triangles;
};

// Where a draw with texture `tex` and `blend` can change the screen: the box
// of texture coordinates outside which it leaves every pixel as it was (the
// whole plane when it may change any). That is where the texture samples
// only texels that add nothing (alpha 0 under the source alpha as source
// factor; zero in every channel under a factor of one, when the draw's
// colour makes zero of such a texel: `zeroStaysZero`) and the destination
// is kept (a factor of one, or one less the source alpha).
UvBox changingUv(const Texture* tex, BlendFunc blend, bool zeroStaysZero);

// The part of triangle `p` (texture coordinates `uv`) whose texture
// coordinates lie in `box`, a convex polygon written to `out`: the number of
// its corners (0 when none; `p` itself for the whole plane).
int clipToUv(const Vec2 p[3], const Vec2 uv[3], const UvBox& box, Vec2 out[7]);

class Renderer {
public:
    Renderer();
    virtual ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // The renderer render textures are made with; null when none is current.
    static Renderer* current();
    // Changes with every renderer (GL context): targets made by another are
    // not valid here.
    unsigned generation() const { return generation_; }

    // Triangles with an index list; tex may be null (solid colour).
    virtual void drawTriangles(Texture* tex, const Vertex* verts, int nVerts, const uint16_t* idx, int nIdx,
                               BlendFunc blend) = 0;
    // Convenience: one quad, vertices in order bottom-left, bottom-right,
    // top-left, top-right.
    void drawQuad(Texture* tex, const Vertex quad[4], BlendFunc blend) {
        static const uint16_t idx[6] = {0, 1, 2, 2, 1, 3};
        drawTriangles(tex, quad, 4, idx, 6, blend);
    }
    // Two-colour tinted triangles, drawn in order with the other draws. A
    // renderer without a two-colour pipeline draws them with the light colour.
    virtual void drawTintedTriangles(Texture* tex, const TintVertex* verts, int nVerts, const uint16_t* idx,
                                     int nIdx, BlendFunc blend) {
        std::vector<Vertex> plain;
        plain.reserve(size_t(nVerts > 0 ? nVerts : 0));
        for (int i = 0; i < nVerts; ++i) {
            const TintVertex& t = verts[i];
            plain.push_back({t.x, t.y, t.u, t.v, t.r, t.g, t.b, t.a});
        }
        drawTriangles(tex, plain.data(), nVerts, idx, nIdx, blend);
    }
    // Colour mask for following draws (render textures erase with alpha only).
    virtual void setColorMask(ColorMask m) = 0;
    virtual void flush() = 0;
    // Draw calls issued since the last beginFrame (benchmarks read this).
    virtual int drawCalls() const = 0;
    // Counts draws and clears into off-screen targets: what a target shows
    // may have changed when this did.
    virtual unsigned long targetWrites() const { return 0; }
    // Called once a frame before drawing: a renderer may take in a few
    // pictures ahead of their first draw, so that no one frame takes all.
    virtual void uploadAhead() {}
    // Told just before the director draws a screen frame: outside `d` that
    // frame draws what the last one drew. A renderer whose screen keeps its
    // last frame may redraw only inside `d`; the rest draw it all.
    virtual void setScreenDamage(const ScreenDamage& /*d*/) {}

    // --- off-screen targets ---------------------------------------------
    // A renderer that cannot make targets keeps these defaults (createTarget
    // fails, the rest does nothing).
    // Largest side a target may have (0: no limit known).
    virtual int maxTargetSize() const { return 0; }
    // A target drawing into `tex` (a Texture::forTarget), cleared to
    // transparent; 0 on failure (logged).
    virtual unsigned createTarget(Texture* tex);
    virtual void deleteTarget(unsigned /*target*/) {}
    // Redirects drawing into a target of w x h pixels (design units 1:1,
    // origin bottom-left). Nested pushes restore in order.
    virtual void pushTarget(unsigned /*target*/, int /*w*/, int /*h*/) {}
    virtual void popTarget() {}
    // Clears the current target (all channels, whatever the colour mask).
    virtual void clearTarget(Color4F /*c*/) {}
    // While set, every draw uses this blend function instead of its own.
    virtual void setBlendOverride(std::optional<BlendFunc> /*b*/) {}
    // RGBA8 rows of a target, top row first.
    virtual std::vector<uint8_t> readTarget(unsigned /*target*/, int /*w*/, int /*h*/) { return {}; }

protected:
    // Makes this the current renderer until it goes or another is made
    // current; the one current before comes back when this one goes.
    void makeCurrent();

private:
    unsigned generation_;
    Renderer* before_ = nullptr;
};

}  // namespace eng
