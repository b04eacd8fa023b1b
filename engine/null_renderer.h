// A renderer that draws nothing: counts draw calls and, when asked, keeps
// what was drawn (tests check quads; benchmarks run the draw pass headless).
#pragma once

#include <vector>

#include "engine/renderer.h"

namespace eng {

class NullRenderer : public Renderer {
public:
    struct Draw {
        Texture* texture;
        std::vector<Vertex> vertices;
        BlendFunc blend;
    };

    void drawTriangles(Texture* tex, const Vertex* verts, int nVerts, const uint16_t* idx, int nIdx,
                       BlendFunc blend) override;
    void setColorMask(ColorMask m) override { mask_ = m; }
    void flush() override {}
    int drawCalls() const override { return calls_; }

    // Starts a new count (and forgets recorded draws).
    void beginFrame();
    void setRecording(bool on) { recording_ = on; }
    const std::vector<Draw>& draws() const { return draws_; }
    ColorMask colorMask() const { return mask_; }

private:
    int calls_ = 0;
    bool recording_ = false;
    std::vector<Draw> draws_;
    ColorMask mask_;
};

}  // namespace eng
