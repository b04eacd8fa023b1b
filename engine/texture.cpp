// Image decoding into CPU pixels and the texture cache. GL upload is the
// renderer's business; it tells us how to free GL names.
#include "engine/texture.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstring>

#include "engine/files.h"
#include "engine/log.h"

namespace eng {

namespace {
void (*gGlDeleter)(unsigned) = nullptr;
}

void Texture::setGlDeleter(void (*del)(unsigned name)) { gGlDeleter = del; }

Texture::~Texture() {
    if (gl_ && gGlDeleter) gGlDeleter(gl_);
}

namespace {

// Decodes one image file into RGBA rows; empty with `why` set on failure.
bool decodeImage(const std::string& path, int& w, int& h, std::vector<uint8_t>& px, std::string& why) {
    auto bytes = Files::readPath(path);
    if (!bytes) {
        why = "cannot read the file";
        return false;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), int(bytes->size()));
    SDL_Surface* img = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!img) {
        why = IMG_GetError();
        return false;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(img, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(img);
    if (!rgba) {
        why = SDL_GetError();
        return false;
    }
    w = rgba->w;
    h = rgba->h;
    px.assign(size_t(w) * size_t(h) * 4, 0);
    SDL_LockSurface(rgba);
    for (int y = 0; y < h; ++y)
        std::memcpy(px.data() + size_t(y) * size_t(w) * 4,
                    static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * size_t(rgba->pitch), size_t(w) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

}  // namespace

Ptr<Texture> Texture::fromFile(const std::string& name) {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    std::string why;
    const bool found = Files::get().decodeFirst(name, [&](const std::string& path) {
        return decodeImage(path, w, h, px, why);
    });
    if (!found) {
        if (why.empty()) log("Texture: image file not found: %s", name.c_str());
        else log("Texture: cannot decode image %s: %s", name.c_str(), why.c_str());
        return nullptr;
    }
    return fromPixels(w, h, std::move(px), name);
}

Ptr<Texture> Texture::fromPixels(int w, int h, std::vector<uint8_t> rgba, std::string name) {
    if (w <= 0 || h <= 0 || rgba.size() != size_t(w) * size_t(h) * 4) {
        log("Texture: bad pixel buffer %dx%d (%zu bytes) for %s", w, h, rgba.size(), name.c_str());
        return nullptr;
    }
    Ptr<Texture> t(new Texture());
    t->w_ = w;
    t->h_ = h;
    t->pixels_ = std::move(rgba);
    t->name_ = std::move(name);
    return t;
}

Ptr<Texture> Texture::forTarget(int w, int h) {
    if (w <= 0 || h <= 0) {
        log("Texture: bad target size %dx%d", w, h);
        return nullptr;
    }
    Ptr<Texture> t(new Texture());
    t->w_ = w;
    t->h_ = h;
    return t;
}

TextureCache& TextureCache::get() {
    static TextureCache* c = new TextureCache();
    return *c;
}

Texture* TextureCache::load(const std::string& name) {
    auto it = cache_.find(name);
    if (it != cache_.end()) return it->second;
    Ptr<Texture> t = Texture::fromFile(name);
    if (!t) return nullptr;
    Texture* raw = t;
    cache_.emplace(name, std::move(t));
    return raw;
}

void TextureCache::removeUnused() {
    for (auto it = cache_.begin(); it != cache_.end();) {
        if (it->second->refCount() <= 1)
            it = cache_.erase(it);
        else
            ++it;
    }
}

void TextureCache::clear() { cache_.clear(); }

}  // namespace eng
