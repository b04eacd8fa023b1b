#include "engine/render_texture.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include "engine/director.h"
#include "engine/files.h"
#include "engine/log.h"

namespace eng {

namespace {

// Writes RGBA8 rows (top row first) as a PNG, dropping alpha when asked.
bool savePng(const std::vector<uint8_t>& rgba, int w, int h, bool withAlpha,
             const std::string& path) {
    if (rgba.size() < size_t(w) * size_t(h) * 4) return false;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba.data()), w, h,
                                                        32, w * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    bool ok = false;
    if (withAlpha) {
        ok = IMG_SavePNG(s, path.c_str()) == 0;
    } else if (SDL_Surface* rgb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB24, 0)) {
        ok = IMG_SavePNG(rgb, path.c_str()) == 0;
        SDL_FreeSurface(rgb);
    }
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace

Ptr<RenderTexture> RenderTexture::create(int w, int h) { return makeInit<RenderTexture>(w, h); }

bool RenderTexture::init(int w, int h) {
    if (!Node::init()) return false;
    Renderer* r = Renderer::current();
    if (!r) {
        log("RenderTexture: no GL context, cannot make a %d x %d target", w, h);
        return false;
    }
    if (w <= 0 || h <= 0) {
        log("RenderTexture: bad size %d x %d", w, h);
        return false;
    }
    const int maxSize = r->maxTargetSize();
    if (maxSize > 0 && (w > maxSize || h > maxSize)) {
        log("RenderTexture: %d x %d is larger than the GL limit %d", w, h, maxSize);
        return false;
    }
    w_ = w;
    h_ = h;
    tex_ = Texture::forTarget(w, h);
    target_ = tex_ ? r->createTarget(tex_) : 0;
    if (!target_) {
        log("RenderTexture: cannot create the target texture");
        return false;
    }
    generation_ = r->generation();

    setContentSize(Size(float(w), float(h)));
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // Fading the render texture fades the picture it shows.
    setCascadeOpacity(true);
    Ptr<Sprite> s = Sprite::createWithTexture(tex_);
    if (!s) return false;
    s->setPosition(float(w) / 2, float(h) / 2);
    sprite_ = s;
    addChild(s);
    return true;
}

Renderer* RenderTexture::renderer() const {
    Renderer* r = Renderer::current();
    return r && target_ && r->generation() == generation_ ? r : nullptr;
}

RenderTexture::~RenderTexture() {
    if (active_) end();
    if (Renderer* r = renderer()) r->deleteTarget(target_);
}

void RenderTexture::begin() {
    Renderer* r = renderer();
    if (!r || active_) return;
    r->pushTarget(target_, w_, h_);
    active_ = true;
}

void RenderTexture::beginWithClear(Color4F c) {
    begin();
    clear(c);
}

void RenderTexture::clear(Color4F c) {
    Renderer* r = renderer();
    if (!r) return;
    bool wasActive = active_;
    if (!wasActive) begin();
    r->clearTarget(c);
    if (!wasActive) end();
}

void RenderTexture::visitInto(Node* n) {
    Renderer* r = renderer();
    if (!r || !n) return;
    bool wasActive = active_;
    if (!wasActive) begin();
    n->visit(*r, Affine::identity(), 255);
    if (!wasActive) end();
}

void RenderTexture::visitInto(Node* n, BlendFunc blend, ColorMask mask) {
    Renderer* r = renderer();
    if (!r || !n) return;
    bool wasActive = active_;
    if (!wasActive) begin();
    r->setBlendOverride(blend);
    r->setColorMask(mask);
    n->visit(*r, Affine::identity(), 255);
    r->setColorMask(ColorMask{});
    r->setBlendOverride(std::nullopt);
    if (!wasActive) end();
}

void RenderTexture::end() {
    Renderer* r = renderer();
    if (!active_) return;
    active_ = false;
    if (!r) return;
    r->popTarget();
}

std::vector<uint8_t> RenderTexture::readPixels() const {
    Renderer* r = renderer();
    if (!r) return {};
    return r->readTarget(target_, w_, h_);
}

bool RenderTexture::saveToFile(const std::string& relName, bool withAlpha) const {
    const std::string& dir = Files::get().writablePath();
    std::string path = dir + relName;
    std::vector<uint8_t> px = readPixels();
    if (px.empty() || !savePng(px, w_, h_, withAlpha, path)) {
        logWarning("RenderTexture: cannot save '%s': %s", path.c_str(), SDL_GetError());
        return false;
    }
    Files::get().noteWritten(path);
    return true;
}

bool captureScreen(const std::string& relName, bool withAlpha) {
    Director& d = Director::get();
    Size size = d.designSize();
    if (size.width <= 0 || size.height <= 0) size = d.winSize();
    Ptr<RenderTexture> rt = RenderTexture::create(int(size.width + 0.5f), int(size.height + 0.5f));
    if (!rt) {
        log("captureScreen: cannot capture '%s' without a GL context", relName.c_str());
        return false;
    }
    rt->beginWithClear(Color4F{0, 0, 0, withAlpha ? 0.0f : 1.0f});
    if (Scene* s = d.runningScene()) rt->visitInto(s);
    rt->end();
    return rt->saveToFile(relName, withAlpha);
}

}  // namespace eng
