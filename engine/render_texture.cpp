/*
 * Draws nodes into a texture instead of the screen and turns such pictures into PNG files. A
 * render texture makes its target once, in init(); drawing and reading back then go through
 * renderer(), and do nothing when the renderer that made the target is not the current one.
 * Drawing runs between begin() and end(), and clear() and visitInto() open and close that span
 * themselves when the caller has not. To save, the pixels are read back, encoded in memory and
 * handed over for writing as a whole, and captureScreen() runs that entire chain for the running
 * scene.
 */
#include "engine/render_texture.h"

#include <SDL2/SDL.h>

#include <cstring>

#include "engine/director.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/media_libraries.h"

namespace eng {

namespace {

// An SDL stream that appends to a byte vector: PNGs are encoded in memory
// and reach the disk only through Files::writePath.
struct GrowingBuffer {
    std::vector<unsigned char> bytes;
    size_t at = 0;
};

Sint64 bufferSeek(SDL_RWops* rw, Sint64 offset, int whence) {
    auto* b = static_cast<GrowingBuffer*>(rw->hidden.unknown.data1);
    const Sint64 base = whence == RW_SEEK_SET   ? 0
                        : whence == RW_SEEK_CUR ? Sint64(b->at)
                                                : Sint64(b->bytes.size());
    if (base + offset < 0) return SDL_SetError("seek before the start");
    // A position past the end is allowed: the next write fills the gap with zeros as the vector
    // grows.
    b->at = size_t(base + offset);
    return Sint64(b->at);
}

size_t bufferWrite(SDL_RWops* rw, const void* data, size_t size, size_t count) {
    auto* b = static_cast<GrowingBuffer*>(rw->hidden.unknown.data1);
    const size_t n = size * count;
    // Grows only by what sticks out past the end, so a write after a seek back overwrites: with 10
    // bytes held and `at` 8, writing 4 bytes gives a size of 12.
    if (b->bytes.size() < b->at + n) b->bytes.resize(b->at + n);
    std::memcpy(b->bytes.data() + b->at, data, n);
    b->at += n;
    return count;
}

// RGBA8 rows (top row first) as PNG bytes, dropping alpha when asked; empty
// on failure (SDL_GetError says why).
std::vector<unsigned char> encodePng(const std::vector<uint8_t>& rgba, int w, int h, bool withAlpha) {
    GrowingBuffer out;
    if (w <= 0 || h <= 0 || rgba.size() < size_t(w) * size_t(h) * 4) {
        SDL_SetError("no picture");
        return {};
    }
    // The surface borrows the rows in `rgba` instead of copying them, so it must be freed while
    // `rgba` is still alive.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba.data()), w, h, 32, w * 4,
                                                        SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* rgb = s && !withAlpha ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB24, 0) : nullptr;
    // Only another name for `s` or `rgb`, which is why it is not freed on its own below.
    SDL_Surface* picture = withAlpha ? s : rgb;
    const media::ImageLibrary* images = media::image();
    if (!images) SDL_SetError("no image encoder");
    SDL_RWops* rw = picture && images ? SDL_AllocRW() : nullptr;
    bool ok = false;
    if (rw) {
        rw->type = SDL_RWOPS_UNKNOWN;
        rw->hidden.unknown.data1 = &out;
        rw->size = [](SDL_RWops*) -> Sint64 { return -1; };
        rw->seek = bufferSeek;
        rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
        rw->write = bufferWrite;
        rw->close = [](SDL_RWops* r) -> int {
            SDL_FreeRW(r);
            return 0;
        };
        // The 1 hands the stream over to the encoder, which closes it through `close` above;
        // freeing `rw` here as well would free it twice.
        ok = images->SavePNG_RW(picture, rw, 1) == 0;
    }
    if (rgb) SDL_FreeSurface(rgb);
    if (s) SDL_FreeSurface(s);
    if (!ok) return {};
    return std::move(out.bytes);
}

}  // namespace

bool savePixelsAsPng(const std::vector<uint8_t>& rgba, int w, int h, bool withAlpha,
                     const std::string& path) {
    std::vector<unsigned char> png = encodePng(rgba, w, h, withAlpha);
    std::string why = png.empty() ? std::string("cannot encode it: ") + SDL_GetError() : std::string();
    if (png.empty() || !Files::writePath(path, png, why)) {
        logWarning("Pictures: %s not saved (%s)", path.c_str(), why.c_str());
        return false;
    }
    return true;
}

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
    target_ = tex_ ? r->createTarget(tex_.get()) : 0;
    if (!target_) {
        log("RenderTexture: cannot create the target texture");
        return false;
    }
    // Kept as soon as the target exists: without it renderer() would give null, and the destructor
    // could not delete the target if a later step fails.
    generation_ = r->generation();

    setContentSize(Size(float(w), float(h)));
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // Fading the render texture fades the picture it shows.
    setCascadeOpacity(true);
    Ptr<Sprite> s = Sprite::createWithTexture(tex_);
    if (!s) return false;
    s->setPosition(float(w) / 2, float(h) / 2);
    sprite_ = s.get();
    addChild(s);
    return true;
}

// A target number means something only to the renderer that made it. If target 3 was made under
// generation 1 and generation 2 is current, the result is null and the number is never used there.
Renderer* RenderTexture::renderer() const {
    Renderer* r = Renderer::current();
    return r && target_ && r->generation() == generation_ ? r : nullptr;
}

RenderTexture::~RenderTexture() {
    // Leaves the target before deleting it, so that drawing is not still directed into it.
    if (active_) end();
    if (Renderer* r = renderer()) r->deleteTarget(target_);
}

void RenderTexture::begin() {
    Renderer* r = renderer();
    // A second begin() before end() does nothing, which keeps pushes and pops paired.
    if (!r || active_) return;
    r->pushTarget(target_, w_, h_);
    active_ = true;
}

void RenderTexture::beginWithClear(Color4F c) {
    begin();
    // clear() finds the target active and leaves it so; the caller still has to call end().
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

void RenderTexture::visitInto(Node* n) { visitInto(n, Affine::identity()); }

void RenderTexture::visitInto(Node* n, const Affine& parentWorld) {
    Renderer* r = renderer();
    if (!r || !n) return;
    bool wasActive = active_;
    if (!wasActive) begin();
    n->visit(*r, parentWorld, 255);
    if (!wasActive) end();
}

void RenderTexture::visitInto(Node* n, BlendFunc blend, ColorMask mask) {
    Renderer* r = renderer();
    if (!r || !n) return;
    bool wasActive = active_;
    if (!wasActive) begin();
    // Set after begin() and taken back before end(), so that both hold for this draw alone;
    // afterwards all channels are on and draws use their own blend function again.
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
    // Reset even when the renderer has gone, in which case there is nothing left to pop.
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
    if (dir.empty()) {
        logWarning("Pictures: %s not saved (no writable folder)", relName.c_str());
        return false;
    }
    // Without a live renderer readPixels() is empty, which encodePng() refuses, so that case ends
    // here too with one log line.
    if (!savePixelsAsPng(readPixels(), w_, h_, withAlpha, path)) return false;
    Files::get().noteWritten(path);
    return true;
}

bool captureScreen(const std::string& relName, bool withAlpha) {
    Director& d = Director::get();
    Size size = d.designSize();
    if (size.width <= 0 || size.height <= 0) size = d.winSize();
    // Adding 0.5 before the cut to int rounds to the nearest pixel: 959.6 becomes 960, not 959.
    Ptr<RenderTexture> rt = RenderTexture::create(int(size.width + 0.5f), int(size.height + 0.5f));
    if (!rt) {
        log("captureScreen: cannot capture '%s' without a GL context", relName.c_str());
        return false;
    }
    // Without alpha the ground is opaque black; with it, what the scene leaves uncovered stays
    // transparent in the PNG.
    rt->beginWithClear(Color4F{0, 0, 0, withAlpha ? 0.0f : 1.0f});
    if (Scene* s = d.runningScene()) rt->visitInto(s);
    rt->end();
    return rt->saveToFile(relName, withAlpha);
}

}  // namespace eng
