// Sprites: a texture (or a rect of it) drawn as one quad.
#include "engine/sprite.h"

#include <algorithm>

#include "engine/log.h"

namespace eng {

// Builds sprites from a file, a texture or nothing, and draws each as one textured quad. Every
// image change ends in setTexture(Texture*), which resets the name, the rect and the content size
// together, so a partial rect must be set after the texture. draw() turns that rect into texture
// coordinates and sends four transformed corners to the renderer.
Ptr<Sprite> Sprite::create(const std::string& file) {
    if (file.empty()) {
        log("Sprite::create: empty image name");
        return nullptr;
    }
    Ptr<Sprite> s(new Sprite());
    if (!s->initWithFile(file)) return nullptr;
    return s;
}

Ptr<Sprite> Sprite::create(const std::string& file, const Rect& texRect) {
    Ptr<Sprite> s = create(file);
    if (s && s->texture()) s->setTextureRect(texRect);
    return s;
}

Ptr<Sprite> Sprite::createWithTexture(const Ptr<Texture>& tex) {
    Ptr<Sprite> s = createEmpty();
    if (s) s->setTexture(tex);
    return s;
}

Ptr<Sprite> Sprite::createEmpty() { return makeInit<Sprite>(); }

bool Sprite::init() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

bool Sprite::initWithFile(const std::string& file) {
    if (!init()) return false;
    setTexture(file);  // a missing image leaves a sprite without texture (logged by the cache)
    return true;
}

void Sprite::setTexture(const std::string& file) {
    // The conditional has type Texture*, so this calls the overload below, which also overwrites
    // file_; hence the order.
    setTexture(file.empty() ? nullptr : TextureCache::get().load(file));
    file_ = file;  // the name asked for, also when no texture came of it
}

void Sprite::setTexture(const Ptr<Texture>& tex) {
    tex_ = tex;
    file_ = tex ? tex->name() : std::string();
    const Size s = tex ? tex->size() : Size();
    texRect_ = Rect(Vec2(), s);
    setContentSize(s);
}

void Sprite::setTextureRect(const Rect& r) {
    texRect_ = r;
    setContentSize(r.size);
}

Rect Sprite::drawnRect() const {
    const Size s = contentSize();
    const Margins& m = extension_;
    if (m == Margins{}) return {Vec2(), s};
    return {-m.left, -m.bottom, s.width + m.left + m.right, s.height + m.bottom + m.top};
}

void Sprite::draw(Renderer& r, const Affine& world, int opacity) {
    if (!tex_) return;
    const Size s = contentSize();
    const float tw = float(tex_->width()), th = float(tex_->height());
    float u0 = texRect_.minX() / tw, u1 = texRect_.maxX() / tw;
    float vTop = texRect_.minY() / th, vBottom = texRect_.maxY() / th;
    if (flipX_) std::swap(u0, u1);
    if (flipY_) std::swap(vTop, vBottom);
    const Color3B c = displayedColor();
    const uint8_t a = uint8_t(std::clamp(opacity, 0, 255));
    // One quad from x0 to x1 (content units) showing u from ua to ub: up and
    // down it reaches into the extension, where the clamped texture repeats
    // the top and bottom rows.
    const Margins& m = extension_;
    const float dv = s.height > 0 ? (vTop - vBottom) / s.height : 0;
    const float y0 = -m.bottom, y1 = s.height + m.top;
    const float vb = vBottom - m.bottom * dv, vt = vTop + m.top * dv;
    auto quad = [&](float x0, float x1, float ua, float ub) {
        const Vec2 p[4] = {world.apply(Vec2(x0, y0)), world.apply(Vec2(x1, y0)), world.apply(Vec2(x0, y1)),
                           world.apply(Vec2(x1, y1))};
        const float uv[4][2] = {{ua, vb}, {ub, vb}, {ua, vt}, {ub, vt}};
        Vertex q[4];
        for (int i = 0; i < 4; ++i) q[i] = Vertex{p[i].x, p[i].y, uv[i][0], uv[i][1], c.r, c.g, c.b, a};
        r.drawQuad(tex_.get(), q, blend_);
    };
    quad(0, s.width, u0, u1);
    // Left and right the picture goes on mirrored (a motif at its edge does
    // not run on as a streak), once its own width at most: a wider margin
    // stretches the mirrored copy.
    const float du = s.width > 0 ? (u1 - u0) / s.width : 0;
    if (m.left > 0) quad(-m.left, 0, u0 + std::min(m.left, s.width) * du, u0);
    if (m.right > 0) quad(s.width, s.width + m.right, u1, u1 - std::min(m.right, s.width) * du);
}

}  // namespace eng
