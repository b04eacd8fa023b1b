// Clipper: the polygon is cut into triangles once (ear clipping), then each
// drawn triangle is clipped against each of them (they do not overlap).

#include "skeleton/clipping.h"

#include <algorithm>
#include <cmath>

namespace skel {

namespace {

// Cuts drawn triangles down to the part inside a polygon. begin splits the polygon into
// counter-clockwise triangles, and clip can then run for one mesh after another against these
// pieces until the next begin. Each clip replaces pos, uv and tris, so their content has to be
// used before the next call. Both steps rest on the sign of cross, which is positive when the
// third point lies left of the line through the first two.
float cross(float ax, float ay, float bx, float by, float cx, float cy) {
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

// Holds for counter-clockwise triangles only. Points on an edge or a corner count as inside.
bool inTriangle(const float* t, float px, float py) {
    return cross(t[0], t[1], t[2], t[3], px, py) >= 0 && cross(t[2], t[3], t[4], t[5], px, py) >= 0 &&
           cross(t[4], t[5], t[0], t[1], px, py) >= 0;
}

}  // namespace

// With fewer than three points clipping is still active but has no pieces, so clip gives nothing.
void Clipper::begin(const float* polygon, int count) {
    active_ = true;
    pieces_.clear();
    if (count < 3) return;
    ring_.assign(polygon, polygon + 2 * count);
    float area = 0;
    // Sums twice the signed area, with j one point behind i and starting at the last to close the
    // outline. The points (0,0), (1,0), (1,1) give 1, positive for counter-clockwise.
    for (int i = 0, j = count - 1; i < count; j = i++)
        area +=
            ring_[size_t(2 * j)] * ring_[size_t(2 * i + 1)] - ring_[size_t(2 * i)] * ring_[size_t(2 * j + 1)];
    if (area < 0)  // make it counter-clockwise
        for (int i = 0; i < count / 2; ++i) {
            std::swap(ring_[size_t(2 * i)], ring_[size_t(2 * (count - 1 - i))]);
            std::swap(ring_[size_t(2 * i + 1)], ring_[size_t(2 * (count - 1 - i) + 1)]);
        }
    // Ear clipping: cut off a convex corner with no other point inside.
    while (ring_.size() >= 6) {
        const size_t n = ring_.size() / 2;
        bool cut = false;
        for (size_t i = 0; i < n && !cut; ++i) {
            size_t a = (i + n - 1) % n, c = (i + 1) % n;
            const float t[6] = {ring_[2 * a],     ring_[2 * a + 1], ring_[2 * i],
                                ring_[2 * i + 1], ring_[2 * c],     ring_[2 * c + 1]};
            if (cross(t[0], t[1], t[2], t[3], t[4], t[5]) <= 0) continue;  // reflex or flat
            bool empty = true;
            for (size_t k = 0; k < n && empty; ++k)
                if (k != a && k != i && k != c && inTriangle(t, ring_[2 * k], ring_[2 * k + 1]))
                    empty = false;
            if (!empty) continue;
            pieces_.insert(pieces_.end(), t, t + 6);
            // Only the corner's own point goes, its neighbours close the gap. Each round removes
            // one point, so the outer loop ends.
            ring_.erase(ring_.begin() + long(2 * i), ring_.begin() + long(2 * i + 2));
            cut = true;
        }
        if (!cut) break;  // only flat corners left, or the outline crosses itself
    }
}

void Clipper::clip(const float* p, const float* t, const uint16_t* idx, int nIdx) {
    pos.clear();
    uv.clear();
    tris.clear();
    for (int i = 0; i + 2 < nIdx; i += 3) {
        const int i0 = idx[i], i1 = idx[i + 1], i2 = idx[i + 2];
        const float x0 = p[2 * i0], y0 = p[2 * i0 + 1], x1 = p[2 * i1], y1 = p[2 * i1 + 1];
        const float x2 = p[2 * i2], y2 = p[2 * i2 + 1];
        const float det = (y1 - y2) * (x0 - x2) + (x2 - x1) * (y0 - y2);
        // `det` is twice the triangle's signed area and the divisor of the weights below, so
        // triangles with practically no area are skipped. Either winding is fine, as the sign
        // cancels out there.
        if (std::fabs(det) < 1e-12f) continue;
        for (size_t k = 0; k + 5 < pieces_.size(); k += 6) {
            const float* piece = &pieces_[k];
            // Each piece starts again from the whole triangle, since clipping against the one
            // before has used up work_.
            work_ = {x0, y0, x1, y1, x2, y2};
            // Sutherland-Hodgman: keep what is left of each edge.
            for (int e = 0; e < 3 && !work_.empty(); ++e) {
                const float ax = piece[2 * e], ay = piece[2 * e + 1];
                const float bx = piece[(2 * e + 2) % 6], by = piece[(2 * e + 3) % 6];
                next_.clear();
                const size_t m = work_.size() / 2;
                for (size_t v = 0; v < m; ++v) {
                    const float px = work_[2 * v], py = work_[2 * v + 1];
                    const float qx = work_[2 * ((v + 1) % m)], qy = work_[2 * ((v + 1) % m) + 1];
                    const float sp = cross(ax, ay, bx, by, px, py), sq = cross(ax, ay, bx, by, qx, qy);
                    if (sp >= 0) next_.insert(next_.end(), {px, py});
                    if ((sp >= 0) != (sq >= 0)) {
                        // The ends lie on different sides, so the divisor cannot be zero. With sp
                        // = 3 and sq = -1 the crossing is 0.75 of the way to q.
                        float f = sp / (sp - sq);
                        next_.insert(next_.end(), {px + (qx - px) * f, py + (qy - py) * f});
                    }
                }
                work_.swap(next_);
            }
            const size_t m = work_.size() / 2;
            // Indices are 16 bits wide: a part that would take the vertices past 65535 is left out
            // whole, while a smaller later one may still fit.
            if (m < 3 || pos.size() / 2 + m > 65535) continue;
            const uint16_t base = uint16_t(pos.size() / 2);
            for (size_t v = 0; v < m; ++v) {
                // Texture coordinates by the point's barycentric weights.
                const float px = work_[2 * v], py = work_[2 * v + 1];
                const float w0 = ((y1 - y2) * (px - x2) + (x2 - x1) * (py - y2)) / det;
                const float w1 = ((y2 - y0) * (px - x2) + (x0 - x2) * (py - y2)) / det;
                const float w2 = 1 - w0 - w1;
                pos.insert(pos.end(), {px, py});
                uv.push_back(t[2 * i0] * w0 + t[2 * i1] * w1 + t[2 * i2] * w2);
                uv.push_back(t[2 * i0 + 1] * w0 + t[2 * i1 + 1] * w1 + t[2 * i2 + 1] * w2);
            }
            // What is left is convex, so a fan from its first point covers it: five points give
            // the triangles 0 1 2, 0 2 3 and 0 3 4, shifted by base.
            for (size_t v = 1; v + 1 < m; ++v)
                tris.insert(tris.end(), {base, uint16_t(base + v), uint16_t(base + v + 1)});
        }
    }
}

}  // namespace skel
