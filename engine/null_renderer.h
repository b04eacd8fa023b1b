// A renderer that draws nothing: counts draw calls and, when asked, keeps
// what was drawn (tests check quads; benchmarks run the draw pass headless).
//
// Made current (makeCurrent()), it is what render textures are made with, so
// scenes that draw into a texture run without GL: its targets keep only the
// colour they were last cleared to (read back and saved as such), and the
// recorded draws say which target, blend function and colour mask they had.
#pragma once

#include <map>
#include <vector>

#include "engine/renderer.h"

namespace eng {

class NullRenderer : public Renderer {
public:
    struct Draw {
        Texture* texture;
        std::vector<Vertex> vertices;
        BlendFunc blend;      // after any blend override
        unsigned target = 0;  // 0: the screen
        ColorMask mask = {};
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
    using Renderer::makeCurrent;

    // Targets: sides up to kMaxTargetSize, pixels kept in memory.
    static constexpr int kMaxTargetSize = 4096;
    int maxTargetSize() const override { return kMaxTargetSize; }
    unsigned createTarget(Texture* tex) override;
    void deleteTarget(unsigned target) override { targets_.erase(target); }
    void pushTarget(unsigned target, int w, int h) override;
    void popTarget() override;
    void clearTarget(Color4F c) override;
    void setBlendOverride(std::optional<BlendFunc> b) override { override_ = b; }
    std::vector<uint8_t> readTarget(unsigned target, int w, int h) override;
    // The target draws go into now (0: the screen).
    unsigned drawingInto() const { return bound_.empty() ? 0 : bound_.back(); }
    size_t liveTargets() const { return targets_.size(); }

private:
    struct Target {
        int w, h;
        std::vector<uint8_t> rgba;
    };
    int calls_ = 0;
    bool recording_ = false;
    std::vector<Draw> draws_;
    ColorMask mask_;
    std::optional<BlendFunc> override_;
    std::map<unsigned, Target> targets_;
    std::vector<unsigned> bound_;
    unsigned nextTarget_ = 1;
};

}  // namespace eng
