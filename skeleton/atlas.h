// Text texture atlas: pages (one image each) and the named regions packed
// into them. Private to the skeleton runtime.
#pragma once

#include <string>
#include <vector>

#include "engine/ref.h"
#include "engine/texture.h"

namespace skel {

struct AtlasPage {
    std::string name;  // image file, relative to the atlas
    int width = 0, height = 0;
    std::string format = "RGBA8888";
    std::string minFilter = "Nearest", magFilter = "Nearest";
    bool repeatX = false, repeatY = false;
    bool premultiplied = false;      // "pma: true": colours already multiplied by alpha
    eng::Ptr<eng::Texture> texture;  // null when the image could not be loaded
};

struct AtlasRegion {
    std::string name;
    int page = 0;
    int x = 0, y = 0;                   // top-left of the packed area in the page
    int width = 0, height = 0;          // packed size, unrotated orientation
    int origWidth = 0, origHeight = 0;  // size before whitespace was stripped
    int offsetX = 0, offsetY = 0;       // packed area inside the original, from bottom-left
    bool rotate = false;                // stored turned 90 degrees in the page
    int index = -1;
    float u = 0, v = 0, u2 = 0, v2 = 0;  // page texture coordinates, v down
};

class Atlas {
public:
    // Parses atlas text. `dir` is the atlas file's folder ("" or ending in
    // '/'), prefixed to page names when their images are loaded. False with a
    // reason on malformed or truncated text.
    bool parse(const std::string& text, const std::string& dir, bool loadTextures, std::string& error);
    // First region with that name, or null.
    const AtlasRegion* find(const std::string& name) const;
    const AtlasPage& page(int i) const { return pages_[size_t(i)]; }
    const std::vector<AtlasPage>& pages() const { return pages_; }
    const std::vector<AtlasRegion>& regions() const { return regions_; }

private:
    std::vector<AtlasPage> pages_;
    std::vector<AtlasRegion> regions_;
};

}  // namespace skel
