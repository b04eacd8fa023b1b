// The OpenGL ES 2 renderer: one batched textured-triangle pipeline. Draws are
// collected into one vertex/index batch and sent as a single draw call while
// the texture, blend function and colour mask stay the same. Two-colour
// tinted triangles (skeletons) go through a second program, one call each.
// A batch of quads draws with an index buffer built once; an opaque picture
// drawn over at full alpha is drawn with blending off (the same pixels).
//
// A screen frame told its damage (setScreenDamage) draws only inside it,
// when the platform says the screen's back buffer still holds the frames
// since (setBackBufferAge): it clears and draws the damaged rectangles
// (disjoint, whole cells of 16 pixels, at most kMaxDamageRects, each draw
// sent once per rectangle it reaches) with the scissor on, and leaves the
// rest as it is. A damage over nearly all of the screen, or anything else,
// draws the whole screen. Each batch streams through a buffer of its own, in
// turn, so that no draw waits for the one before to finish.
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
    // A rectangle of window pixels, origin bottom-left, as GL counts them.
    struct PixelRect {
        int x, y, w, h;
        bool operator==(const PixelRect&) const = default;
    };
    // What the last frame begun drew: the rectangles it changed (the whole
    // viewport for a whole frame).
    const std::vector<PixelRect>& frameRects() const { return frameRects_; }
    // How many presented frames ago the screen's back buffer was drawn: 1
    // when it holds the last frame presented, 0 (the default) when what it
    // holds is unknown, which makes every frame whole.
    void setBackBufferAge(int age) { backBufferAge_ = age; }
    void setScreenDamage(const ScreenDamage& d) override { damage_ = d; }
    // Screen frames begun whole, and drawn only inside their damage.
    unsigned long framesWhole() const { return framesWhole_; }
    unsigned long framesDamaged() const { return framesDamaged_; }
    void setViewportSize(int w, int h) {
        viewW_ = w;
        viewH_ = h;
    }

    void drawTriangles(Texture* tex, const Vertex* verts, int nVerts, const uint16_t* idx, int nIdx,
                       BlendFunc blend) override;
    void drawTintedTriangles(Texture* tex, const TintVertex* verts, int nVerts, const uint16_t* idx, int nIdx,
                             BlendFunc blend) override;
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
    // At most this many scissor rectangles a frame, and frames presented
    // before it remembered for older back buffers.
    static constexpr size_t kMaxDamageRects = 16, kDamageHistory = 3;
    // The rectangles this frame must draw (empty: the whole screen).
    std::vector<PixelRect> damagedRects();
    // glDrawElements of the bound buffers (`idx`, or quads when null), when
    // the screen frame is damaged once per damaged rectangle, scissored to
    // the pixels the triangles can change there: those reached by their
    // texture coordinates inside `changing`.
    void drawElements(int count, const void* verts, size_t stride, size_t nVerts, const uint16_t* idx,
                      const UvBox& changing);
    unsigned makeGlTexture(Texture* tex, const void* pixels);
    void applyFilter(Texture* tex);
    static bool coversWhatIsBelow(const Texture* tex, const Vertex* verts, int nVerts, BlendFunc blend);
    struct Target {
        unsigned fbo;
        int w, h;
    };
    void applyTarget();
    void applyBlend(BlendFunc b);
    void setProjection(float sx, float sy, float ox, float oy);
    void ensureScreenFrame();
    static void deleteTexture(unsigned name);

    // Texture name for a draw (the white one for none); 0 when it cannot be used.
    unsigned textureName(Texture* tex);
    void bindVertexLayout(bool tinted);
    void nextStreamBuffers();

    static constexpr int kStreamBuffers = 32;
    unsigned program_ = 0, quadIbo_ = 0, white_ = 0;
    unsigned streamVbo_[kStreamBuffers] = {}, streamIbo_[kStreamBuffers] = {};
    int stream_ = 0;
    unsigned tintProgram_ = 0;
    int uProj_ = -1, uTex_ = -1, uTintProj_ = -1;
    int aPos_ = 0, aUv_ = 1, aCol_ = 2, aDark_ = 3;
    float proj_[4] = {1, 1, 0, 0};

    std::vector<Vertex> verts_;
    std::vector<uint16_t> idx_;
    unsigned batchTex_ = 0;
    BlendFunc batchBlend_;
    UvBox batchChanging_;  // where the batch's texture can change pixels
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
    // Damage: told for the next frame, the rectangles of the open frame (and
    // whether they are scissored), the frames presented before it.
    ScreenDamage damage_;
    int backBufferAge_ = 0;
    std::vector<PixelRect> frameRects_;
    bool scissored_ = false;
    std::vector<std::vector<PixelRect>> history_;  // newest first
    int historyW_ = 0, historyH_ = 0;
    unsigned long framesWhole_ = 0, framesDamaged_ = 0;
    // GL names of uploaded textures, so a dying context can forget them.
    std::unordered_map<unsigned, Texture*> uploaded_;
};

}  // namespace eng
