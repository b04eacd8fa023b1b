#include "engine/null_renderer.h"

namespace eng {

void NullRenderer::drawTriangles(Texture* tex, const Vertex* verts, int nVerts, const uint16_t*, int,
                                 BlendFunc blend) {
    ++calls_;
    if (recording_) draws_.push_back(Draw{tex, std::vector<Vertex>(verts, verts + nVerts), blend});
}

void NullRenderer::beginFrame() {
    calls_ = 0;
    draws_.clear();
}

}  // namespace eng
