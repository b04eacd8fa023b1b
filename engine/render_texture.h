// Off-screen drawing targets. begin() redirects drawing into the target,
// visitInto() draws a node (and its children) with its own transform, end()
// restores the screen. The render texture is itself a node that shows its
// picture; shown on screen it blends its colour by its own alpha (straight
// alpha), so where its alpha is 0 what lies below shows cleanly.
//
// All of it goes through the current renderer (Renderer::current()): the GL
// renderer draws for real; a null renderer made current lets scenes that draw
// into textures run in tests without GL (the picture keeps its clear colour).
#pragma once

#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/renderer.h"
#include "engine/sprite.h"

namespace eng {

class RenderTexture : public Node {
public:
    // Pixel size; design units map 1:1 onto the target's pixels, origin
    // bottom-left. Null when no renderer is current (logged).
    static Ptr<RenderTexture> create(int w, int h);
    bool init(int w, int h);
    ~RenderTexture() override;
    using Node::init;

    void begin();
    void beginWithClear(Color4F c);
    void clear(Color4F c);
    // Draws `n` into the target as if the target were the world; the node's
    // blend function is replaced by `blend` for this draw when given.
    void visitInto(Node* n);
    // The same under `parentWorld` in place of the world (a picture at
    // another size than the design's: a scaling).
    void visitInto(Node* n, const Affine& parentWorld);
    void visitInto(Node* n, BlendFunc blend, ColorMask mask = {});
    void end();

    // RGBA8, row 0 at the top.
    std::vector<uint8_t> readPixels() const;
    // PNG into the writable folder (savePixelsAsPng); withAlpha false writes
    // RGB. Emits the "file" trace event. False on failure (one log line).
    bool saveToFile(const std::string& relName, bool withAlpha) const;
    // The sprite that shows the picture (child of this node).
    Sprite* sprite() const { return sprite_; }
    Texture* texture() const { return tex_.get(); }
    int pixelWidth() const { return w_; }
    int pixelHeight() const { return h_; }
    const char* kind() const override { return "rendertexture"; }

private:
    Ptr<Texture> tex_;
    Sprite* sprite_ = nullptr;
    // The renderer when live (the one that made the target), else null.
    Renderer* renderer() const;
    unsigned target_ = 0;
    unsigned generation_ = 0;
    int w_ = 0, h_ = 0;
    bool active_ = false;
};

// Saves RGBA8 pixels (row 0 at the top) as a PNG at a full path through
// Files::writePath: the whole picture or, on any failure, the old file left
// as it was and one log line saying why. withAlpha false: RGB.
bool savePixelsAsPng(const std::vector<uint8_t>& rgba, int w, int h, bool withAlpha, const std::string& path);

// Captures what the running scene shows into a PNG in the writable folder
// (a whole-screen snapshot at design resolution). withAlpha false: RGB.
bool captureScreen(const std::string& relName, bool withAlpha);

}  // namespace eng
