// The OpenGL ES 2 renderer: one batched textured-triangle pipeline. Draws are
// collected into one vertex/index batch and sent as a single draw call while
// the texture, blend function and colour mask stay the same. Two-colour
// tinted triangles (skeletons) go through a second program, one call each.
// A batch of quads draws with an index buffer built once; an opaque picture
// drawn over at full alpha is drawn with blending off (the same pixels).
//
// Targets: the screen (the design surface stretched onto the viewport, exact
// fit) or an off-screen framebuffer pushed by a render texture (design units
// 1:1 onto its pixels, row 0 of the texture memory being the picture's top row,
// like uploaded images).
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/math.h"
#include "engine/renderer.h"

namespace eng {

class Texture;

class GlRenderer : public Renderer {
public:
    // Needs a current GL ES 2 context. Check ok() after construction.
    GlRenderer();
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;
    bool ok() const { return program_ != 0; }

    // The renderer of the current context (null without one).
    static GlRenderer* current();

    // Starts a screen frame: binds the window framebuffer, sets the viewport
    // (drawable pixels) and clears. Resets the draw-call counter.
    void beginFrame(int viewportW, int viewportH);
    // Whether the director's current frame has been drawn and not presented.
    bool frameOpen() const;
    // Flushes and closes the frame (the caller presents it).
    void endFrame();
    void setViewportSize(int w, int h) { viewW_ = w; viewH_ = h; }
    void setClearColor(Color4F c) { clear_ = c; }

    void drawTriangles(Texture* tex, const Vertex* verts, int nVerts, const uint16_t* idx, int nIdx,
                       BlendFunc blend) override;
    void drawTintedTriangles(Texture* tex, const TintVertex* verts, int nVerts, const uint16_t* idx,
                             int nIdx, BlendFunc blend) override;
    void setColorMask(ColorMask m) override;
    void flush() override;
    int drawCalls() const override { return drawCalls_; }
    unsigned long targetWrites() const override { return targetWrites_; }

    // Off-screen targets are framebuffers with the texture attached.
    int maxTargetSize() const override;
    unsigned createTarget(Texture* tex) override;
    void deleteTarget(unsigned fbo) override;
    void pushTarget(unsigned fbo, int w, int h) override;
    void popTarget() override;
    bool drawingToTarget() const { return !targets_.empty(); }
    void clearTarget(Color4F c) override;
    void setBlendOverride(std::optional<BlendFunc> b) override;
    std::vector<uint8_t> readTarget(unsigned fbo, int w, int h) override;

    // Creates the GL texture of a render target (RGBA8, empty).
    unsigned createTargetTexture(Texture* tex);
    // Uploads a texture's pixels when it has no GL name yet. False when it
    // has neither pixels nor a name.
    bool ensureUploaded(Texture* tex);
    // Uploads pictures of the texture cache that have arrived, about
    // kUploadBytesPerFrame of them (at least one).
    void uploadAhead() override;
    static constexpr size_t kUploadBytesPerFrame = size_t(2) << 20;
    // Reads RGBA8 rows of the bound framebuffer, top row first.
    std::vector<uint8_t> readPixels(int x, int y, int w, int h, bool flipRows) const;

private:
    static constexpr int kMaxQuads = 16384;  // indices up to 65535
    unsigned makeGlTexture(Texture* tex, const void* pixels);
    void applyFilter(Texture* tex);
    static bool coversWhatIsBelow(const Texture* tex, const Vertex* verts, int nVerts, BlendFunc blend);
    struct Target { unsigned fbo; int w, h; };
    void applyTarget();
    void applyBlend(BlendFunc b);
    void setProjection(float sx, float sy, float ox, float oy);
    void ensureScreenFrame();
    static void deleteTexture(unsigned name);

    // Texture name for a draw (the white one for none); 0 when it cannot be used.
    unsigned textureName(Texture* tex);
    void bindVertexLayout(bool tinted);

    unsigned program_ = 0, vbo_ = 0, ibo_ = 0, quadIbo_ = 0, white_ = 0;
    unsigned tintProgram_ = 0, tintVbo_ = 0;
    int uProj_ = -1, uTex_ = -1, uTintProj_ = -1;
    int aPos_ = 0, aUv_ = 1, aCol_ = 2, aDark_ = 3;
    float proj_[4] = {1, 1, 0, 0};

    std::vector<Vertex> verts_;
    std::vector<uint16_t> idx_;
    unsigned batchTex_ = 0;
    BlendFunc batchBlend_;
    bool batchOpen_ = false;
    bool batchQuads_ = true;  // only quads so far: idx_ is left empty

    BlendFunc glBlend_{0xFFFF, 0xFFFF};
    ColorMask mask_;
    std::optional<BlendFunc> override_;
    std::vector<Target> targets_;
    int viewW_ = 1024, viewH_ = 768;
    bool frameOpen_ = false;
    unsigned long frameStamp_ = 0;  // director frame the open frame belongs to
    int drawCalls_ = 0;
    unsigned long targetWrites_ = 0;
    Color4F clear_{0, 0, 0, 1};
    // GL names of uploaded textures, so a dying context can forget them.
    std::unordered_map<unsigned, Texture*> uploaded_;
};

}  // namespace eng
