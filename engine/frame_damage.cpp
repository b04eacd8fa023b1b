// Frame signatures and damage: what a frame would draw, beside the last one drawn.
#include "engine/frame_damage.h"

#include <algorithm>
#include <cstring>

#include "engine/node.h"
#include "engine/texture.h"

namespace eng {

namespace {

constexpr uint64_t kGolden = 0x9E3779B97F4A7C15ull;

uint64_t mixHash(uint64_t h, uint64_t v) {
    h ^= v + kGolden + (h << 6) + (h >> 2);
    return h * 0xFF51AFD7ED558CCDull;
}

uint64_t hashBytes(uint64_t h, const void* p, size_t n) {
    if (!p) return h;
    const auto* b = static_cast<const unsigned char*>(p);
    uint64_t w = 0;
    for (; n >= 8; n -= 8, b += 8) {
        std::memcpy(&w, b, 8);
        h = mixHash(h, w);
    }
    w = 0;
    std::memcpy(&w, b, n);
    return mixHash(h, w ^ uint64_t(n) << 56);  // size_t may be 32 bits
}

// How far ahead the damage finder looks for a triangle that moved in the
// order (others appeared or went in between).
constexpr size_t kLookAhead = 32;

}  // namespace

// Visits a frame drawing nothing: hashes what it would draw and keeps, for
// every triangle, its own hash and its corners. Two frames with the same
// signature put the same pixels on the screen: a texture is known by its
// serial (never reused) and whether it can draw yet. A triangle's hash
// includes its draw's texture, blend, colour mask and blend override.
class FrameDamage::Recorder : public Renderer {
public:
    void reset(uint64_t seed) {
        h_ = seed ^ kGolden;
        state_ = 0;
        override_.reset();
        draws_.clear();
    }
    uint64_t value() const { return h_; }
    std::vector<DrawRecord>& draws() { return draws_; }

    void drawTriangles(Texture* tex, const Vertex* verts, int nVerts, const uint16_t* idx, int nIdx,
                       BlendFunc blend) override {
        draw(tex, verts, nVerts, sizeof(Vertex), idx, nIdx, blend, 1,
             changingUv(tex, override_.value_or(blend), true));
    }
    void drawTintedTriangles(Texture* tex, const TintVertex* verts, int nVerts, const uint16_t* idx, int nIdx,
                             BlendFunc blend) override {
        // A texel of zeros stays zero where the texture is taken as premultiplied.
        const bool zeroStaysZero = verts && std::all_of(verts, verts + std::max(nVerts, 0),
                                                        [](const TintVertex& v) { return v.da == 255; });
        draw(tex, verts, nVerts, sizeof(TintVertex), idx, nIdx, blend, 2,
             changingUv(tex, override_.value_or(blend), zeroStaysZero));
    }
    void setColorMask(ColorMask m) override { state(uint64_t(m.r) | m.g << 1 | m.b << 2 | m.a << 3 | 0x30); }
    void setBlendOverride(std::optional<BlendFunc> b) override {
        override_ = b;
        state(b ? (uint64_t(b->src) << 32 | b->dst) : 0x40);
    }
    void flush() override {}
    int drawCalls() const override { return 0; }

private:
    void state(uint64_t v) {
        h_ = mixHash(h_, v);
        state_ = mixHash(state_, v);
    }
    // Vertex types start with the position (x, y) and texture coordinates
    // (u, v), as floats. A draw is kept as its triangles (a skeleton that
    // breathes moves some of them), with where their texture can change
    // pixels (`changing`), for their damage.
    void draw(Texture* tex, const void* verts, int nVerts, size_t stride, const uint16_t* idx, int nIdx,
              BlendFunc blend, uint64_t kind, const UvBox& changing) {
        uint64_t d = mixHash(state_, kind);
        if (tex) {
            d = mixHash(d, tex->serial());
            const uint64_t ready = tex->glName() != 0 || tex->pixelsArrived();
            d = mixHash(d, ready | uint64_t(tex->filter()) << 1);
        }
        d = mixHash(d, uint64_t(blend.src) << 32 | blend.dst);
        const size_t n = size_t(std::max(nVerts, 0));
        h_ = mixHash(h_, hashBytes(hashBytes(d, verts, stride * n), idx,
                                   sizeof(uint16_t) * size_t(std::max(nIdx, 0))));
        const auto* v = static_cast<const unsigned char*>(verts);
        if (!v || !idx) return;
        for (int t = 0; t + 2 < nIdx; t += 3) {
            uint64_t th = d;
            Vec2 corners[3], uv[3];
            for (int c = 0; c < 3; ++c) {
                const size_t i = idx[t + c];
                if (i >= n) return;  // a broken mesh draws nothing
                th = hashBytes(th, v + i * stride, stride);
                float p[4];
                std::memcpy(p, v + i * stride, sizeof p);
                corners[c] = {p[0], p[1]};
                uv[c] = {p[2], p[3]};
            }
            draws_.push_back({th, {corners[0], corners[1], corners[2]}, {uv[0], uv[1], uv[2]}, changing});
        }
    }
    std::optional<BlendFunc> override_;
    uint64_t h_ = 0, state_ = 0;
    std::vector<DrawRecord> draws_;
};

FrameDamage::FrameDamage() : recorder_(std::make_unique<Recorder>()) {}
FrameDamage::~FrameDamage() = default;

bool FrameDamage::record(Node* scene, unsigned long targetWrites, Size frame, Size design) {
    recorder_->reset(targetWrites);
    if (scene) scene->visit(*recorder_, Affine::identity(), 255);
    recorded_.swap(recorder_->draws());
    recordedWrites_ = targetWrites;
    recordedFrame_ = frame;
    recordedDesign_ = design;
    // What the frame is drawn onto: the window's size and the design surface.
    const float sizes[4] = {frame.width, frame.height, design.width, design.height};
    uint64_t s[2];
    std::memcpy(s, sizes, sizeof s);
    recordedSignature_ = recorder_->value() ^ (s[0] * 0xC2B2AE3D27D4EB4Full) ^ (s[1] * 0x165667B19E3779F9ull);
    return !valid_ || recordedSignature_ != signature_;
}

ScreenDamage FrameDamage::drawn() {
    ScreenDamage damage;
    // Off-screen writes may change what any draw of a target shows.
    if (valid_ && recordedWrites_ == drawnWrites_ && recordedFrame_ == drawnFrame_ &&
        recordedDesign_ == drawnDesign_)
        damage = damageSince(drawn_, recorded_);
    drawn_.swap(recorded_);
    drawnWrites_ = recordedWrites_;
    drawnFrame_ = recordedFrame_;
    drawnDesign_ = recordedDesign_;
    signature_ = recordedSignature_;
    valid_ = true;
    return damage;
}

void FrameDamage::reset() {
    valid_ = false;
    drawn_.clear();
    recorded_.clear();
}

// Pairs the triangles of the two frames in order (equal hashes, neither list
// reordered); every triangle left without a partner changed, appeared or
// went, and the screen under it is damaged. Elsewhere a pixel is covered by
// the same triangles in the same order in both frames.
ScreenDamage FrameDamage::damageSince(const std::vector<DrawRecord>& before,
                                      const std::vector<DrawRecord>& now) {
    ScreenDamage d;
    d.whole = false;
    // The part of a triangle that can change pixels: the whole of it, or
    // what its texture coordinates reach of `changing`, in triangles.
    auto damage = [&](const DrawRecord& r) {
        if (r.corners.cross() == 0) return;  // a flat one covers no pixel
        if (r.changing.whole()) return d.triangles.push_back(r.corners);
        const Vec2 p[3] = {r.corners.a, r.corners.b, r.corners.c};
        Vec2 part[7];
        const int n = clipToUv(p, r.uv, r.changing, part);
        for (int k = 1; k + 1 < n; ++k) d.triangles.push_back({part[0], part[k], part[k + 1]});
    };
    size_t i = 0, j = 0;
    while (i < before.size() && j < now.size()) {
        if (before[i].hash == now[j].hash) {
            ++i;
            ++j;
            continue;
        }
        // The nearer of: this old triangle further on in the new list (some
        // appeared), or this new one further on in the old list (some went).
        size_t ahead = 0, behind = 0;
        for (size_t k = 1; k <= kLookAhead && !ahead && j + k < now.size(); ++k)
            if (now[j + k].hash == before[i].hash) ahead = k;
        for (size_t k = 1; k <= kLookAhead && !behind && i + k < before.size(); ++k)
            if (before[i + k].hash == now[j].hash) behind = k;
        if (ahead && (!behind || ahead <= behind)) {
            for (size_t k = 0; k < ahead; ++k) damage(now[j + k]);
            j += ahead;
        } else if (behind) {
            for (size_t k = 0; k < behind; ++k) damage(before[i + k]);
            i += behind;
        } else {
            damage(before[i++]);
            damage(now[j++]);
        }
    }
    for (; i < before.size(); ++i) damage(before[i]);
    for (; j < now.size(); ++j) damage(now[j]);
    return d;
}

}  // namespace eng
