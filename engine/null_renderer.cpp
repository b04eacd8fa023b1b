/*
 * Stands in for a real renderer without drawing. Draw calls are counted and, while recording, kept
 * with a copy of their vertices until the next beginFrame. Targets are RGBA byte buffers in
 * memory: clearTarget fills the one drawingInto() names and readTarget returns a copy, but
 * drawTriangles leaves their pixels unchanged.
 */
#include "engine/null_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/texture.h"

namespace eng {

void NullRenderer::drawTriangles(Texture* tex, const Vertex* verts, int nVerts, const uint16_t*, int,
                                 BlendFunc blend) {
    ++calls_;
    if (recording_)
        draws_.push_back(Draw{tex, std::vector<Vertex>(verts, verts + nVerts), override_.value_or(blend),
                              drawingInto(), mask_});
}

void NullRenderer::beginFrame() {
    calls_ = 0;
    draws_.clear();
}

unsigned NullRenderer::createTarget(Texture* tex) {
    // An id of 0 reports failure.
    if (!tex || tex->width() <= 0 || tex->height() <= 0) return 0;
    const unsigned id = nextTarget_++;
    targets_[id] = Target{tex->width(), tex->height(),
                          std::vector<uint8_t>(size_t(tex->width()) * size_t(tex->height()) * 4, 0)};
    return id;
}

void NullRenderer::pushTarget(unsigned target, int, int) { bound_.push_back(target); }

void NullRenderer::popTarget() {
    if (!bound_.empty()) bound_.pop_back();
}

void NullRenderer::clearTarget(Color4F c) {
    auto it = targets_.find(drawingInto());
    if (it == targets_.end()) return;
    // Clamps, then rounds to nearest: 0.5 gives 127.5, stored as 128.
    auto byte = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    const uint8_t px[4] = {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
    std::vector<uint8_t>& rgba = it->second.rgba;
    for (size_t i = 0; i < rgba.size(); i += 4) std::copy(px, px + 4, rgba.begin() + long(i));
}

std::vector<uint8_t> NullRenderer::readTarget(unsigned target, int w, int h) {
    auto it = targets_.find(target);
    // The size must match the target's exactly; otherwise the result is empty.
    if (it == targets_.end() || it->second.w != w || it->second.h != h) return {};
    return it->second.rgba;
}

}  // namespace eng
