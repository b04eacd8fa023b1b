// Textures: decoded RGBA pixels (always available, also without GL) plus a
// GL texture uploaded lazily by the renderer on first draw.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/ref.h"

namespace eng {

class Texture : public Ref {
public:
    // Decodes a PNG (or any format SDL_image reads, by content) from a
    // content file. Null on failure, with one log line naming the file.
    static Ptr<Texture> fromFile(const std::string& name);
    // Wraps RGBA8 pixels, row 0 at the top as in image files.
    static Ptr<Texture> fromPixels(int w, int h, std::vector<uint8_t> rgba, std::string name = {});
    // A texture that is only a GL target (render textures); no CPU pixels.
    static Ptr<Texture> forTarget(int w, int h);

    int width() const { return w_; }
    int height() const { return h_; }
    Size size() const { return Size(float(w_), float(h_)); }
    const std::string& name() const { return name_; }
    // RGBA8, row 0 is the top row. Empty for target textures.
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    bool premultiplied() const { return false; }

    // GL handle; 0 until the renderer uploads it. Owned here, freed with it
    // (only when a GL context exists).
    unsigned glName() const { return gl_; }
    void setGlName(unsigned n) { gl_ = n; }
    // The renderer installs how GL names are freed (none without a context).
    static void setGlDeleter(void (*del)(unsigned name));
    ~Texture() override;

private:
    Texture() = default;
    int w_ = 0, h_ = 0;
    std::string name_;
    std::vector<uint8_t> pixels_;
    unsigned gl_ = 0;
};

// Textures by file name.
class TextureCache {
public:
    static TextureCache& get();
    // Cached load; null (and one log line per call) for a missing or broken file.
    Texture* load(const std::string& name);
    // Drops textures nobody else holds.
    void removeUnused();
    void clear();
    size_t count() const { return cache_.size(); }

private:
    std::map<std::string, Ptr<Texture>> cache_;
};

}  // namespace eng
