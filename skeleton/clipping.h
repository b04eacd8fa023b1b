// Clipping of drawn triangles to a polygon (convex or concave), for
// skeleton clipping attachments. Private to the skeleton runtime.
#pragma once

#include <cstdint>
#include <vector>

namespace skel {

class Clipper {
public:
    // Starts clipping to a polygon of `count` points (x,y pairs). A polygon
    // with no area clips everything away.
    void begin(const float* polygon, int count);
    void end() { active_ = false; }
    bool active() const { return active_; }

    // The parts of triangles (`tris` indexing `pos` and `uv`, x,y pairs)
    // inside the polygon, as new vertices (uv interpolated) and triangles.
    void clip(const float* pos, const float* uv, const uint16_t* tris, int nIdx);
    std::vector<float> pos, uv;
    std::vector<uint16_t> tris;

private:
    bool active_ = false;
    std::vector<float> pieces_;  // the polygon as counter-clockwise triangles, 6 floats each
    std::vector<float> ring_, work_, next_;
};

}  // namespace skel
