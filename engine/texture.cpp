// Image decoding into CPU pixels and the texture cache. GL upload is the
// renderer's business; it tells us how to free GL names.
#include "engine/texture.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstdint>
#include <cstring>
#include <string>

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

// Larger than any texture a phone's GL takes.
constexpr uint32_t kMaxImageSide = 4096;

uint32_t be32(const unsigned char* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint32_t le32(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// The decoder for an image's bytes ("PNG" or "BMP"), or null with `why` set.
// Decoders allocate what a header claims before reading the pixels, so the
// size is checked first, and other formats (which SDL_image would also try)
// are refused: a few damaged bytes must not ask for gigabytes.
const char* imageType(const std::vector<unsigned char>& b, std::string& why) {
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    uint32_t w = 0, h = 0;
    const char* type = nullptr;
    if (b.size() >= 24 && std::memcmp(b.data(), kPng, 8) == 0) {
        type = "PNG";
        w = be32(&b[16]);
        h = be32(&b[20]);
        // A chunk that claims more than the file holds sends the decoder
        // after bytes that never come, for a minute and more.
        for (size_t at = 8; at + 8 <= b.size();) {
            const uint64_t end = at + 12 + uint64_t(be32(&b[at]));
            if (end > b.size()) {
                why = "a chunk runs past the end of the file";
                return nullptr;
            }
            if (std::memcmp(&b[at + 4], "IEND", 4) == 0) break;
            at = size_t(end);
        }
    } else if (b.size() >= 26 && b[0] == 'B' && b[1] == 'M') {
        type = "BMP";
        w = le32(&b[18]);
        const int32_t sh = int32_t(le32(&b[22]));  // negative: stored top-down
        h = sh == INT32_MIN ? 0 : uint32_t(sh < 0 ? -sh : sh);
    } else {
        why = "not a PNG image";
        return nullptr;
    }
    if (w == 0 || h == 0 || w > kMaxImageSide || h > kMaxImageSide) {
        why = "its size (" + std::to_string(w) + " x " + std::to_string(h) + ") is not that of a texture";
        return nullptr;
    }
    return type;
}

// Decodes one image file into RGBA rows; false with `why` set on failure.
bool decodeImage(const std::string& path, int& w, int& h, std::vector<uint8_t>& px, std::string& why) {
    auto bytes = Files::readPath(path);
    if (!bytes) {
        why = "cannot read the file";
        return false;
    }
    const char* type = imageType(*bytes, why);
    if (!type) return false;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), int(bytes->size()));
    SDL_Surface* img = rw ? IMG_LoadTyped_RW(rw, 1, type) : nullptr;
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
