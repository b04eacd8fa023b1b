// Sprites: one image (or a rect of it) drawn as a quad. Anchor (0.5, 0.5).
#pragma once

#include <string>

#include "engine/node.h"
#include "engine/renderer.h"
#include "engine/texture.h"

namespace eng {

class Sprite : public Node {
public:
    // A missing image (or one whose header is not an image's) still gives a
    // sprite: no texture, size 0 x 0, one log line naming the file. One whose
    // pixels then fail to decode keeps its header's size and draws nothing
    // (logged when the frame takes the pixels in). Null only for an empty name.
    static Ptr<Sprite> create(const std::string& file);
    static Ptr<Sprite> create(const std::string& file, const Rect& texRect);
    static Ptr<Sprite> createWithTexture(const Ptr<Texture>& tex);
    static Ptr<Sprite> createEmpty();
    bool init() override;
    bool initWithFile(const std::string& file);

    // Image swap: new texture, content size = its full size.
    void setTexture(const std::string& file);
    void setTexture(const Ptr<Texture>& tex);
    Texture* texture() const { return tex_.get(); }
    // Region of the texture in its pixels, origin top-left of the image.
    void setTextureRect(const Rect& r);
    Rect textureRect() const { return texRect_; }
    void setFlippedX(bool f) { flipX_ = f; }
    void setFlippedY(bool f) { flipY_ = f; }
    bool isFlippedX() const { return flipX_; }
    bool isFlippedY() const { return flipY_; }
    // Draws its picture on past its content, by these many content units on
    // each side (a background that must cover more of a screen than its
    // picture holds), nothing in the picture stretched or moved: above and
    // below its top and bottom rows repeat (skies, walls and floors go on),
    // left and right it goes on mirrored, up to its own width. For a sprite
    // showing its whole image (the texture's clamped edges are what repeats).
    // The bounding box holds what is drawn.
    struct Margins {
        float left = 0, right = 0, bottom = 0, top = 0;
        bool operator==(const Margins&) const = default;
    };
    void setEdgeExtension(const Margins& m) { extension_ = m; }
    const Margins& edgeExtension() const { return extension_; }
    // What it draws, in its own space: its content and the extension.
    Rect drawnRect() const;
    Rect boundingBox() const override { return nodeToParent().apply(drawnRect()); }
    void setBlendFunc(BlendFunc b) { blend_ = b; }
    BlendFunc blendFunc() const { return blend_; }

    // File name given at creation or last swap (empty for textures without one).
    std::string imageName() const override { return file_; }
    const char* kind() const override { return "sprite"; }
    void draw(Renderer& r, const Affine& world, int opacity) override;

protected:
    Ptr<Texture> tex_;
    Rect texRect_;
    std::string file_;
    bool flipX_ = false, flipY_ = false;
    BlendFunc blend_;
    Margins extension_;
};

}  // namespace eng
