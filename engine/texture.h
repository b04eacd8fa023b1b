// Textures: decoded RGBA pixels (also without GL) plus a GL texture uploaded
// lazily by the renderer on first draw.
//
// The cache decodes off the frame: load() reads an image's size from its
// header at once (layouts and hit areas need it) and hands the pixels to
// worker threads. Until they arrive a texture draws nothing on screen.
// Pixels are taken in at one point of the frame (settle(), called by the
// director before it draws); by default that point waits for every decode
// still running, so a fixed-step run (tests, scripts) draws, dumps and
// traces the same whatever the threads' timing. The window's free-running
// loop turns the waiting off and takes what has arrived. Reading pixels()
// or drawing into a render target always waits for that one image.
//
// Each texture knows at decode whether every pixel is opaque (the renderer
// then draws it without blending) and how it is sampled: linear by default,
// nearest for pictures drawn unscaled on whole pixels.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/ref.h"

namespace eng {

struct ImageDecode;

enum class TextureFilter { Linear, Nearest };

class Texture : public Ref {
public:
    // Decodes a PNG (or BMP) from a content file now. Null on failure, with
    // one log line naming the file.
    static Ptr<Texture> fromFile(const std::string& name);
    // Wraps RGBA8 pixels, row 0 at the top as in image files.
    static Ptr<Texture> fromPixels(int w, int h, std::vector<uint8_t> rgba, std::string name = {});
    // A texture that is only a GL target (render textures); no CPU pixels.
    static Ptr<Texture> forTarget(int w, int h);

    int width() const { return w_; }
    int height() const { return h_; }
    Size size() const { return Size(float(w_), float(h_)); }
    const std::string& name() const { return name_; }
    // RGBA8, row 0 is the top row. Empty for target textures and for an
    // image that did not decode. Waits for a decode still under way.
    const std::vector<uint8_t>& pixels() const;
    // Whether the pixels are in (or nothing is coming): never waits.
    bool pixelsArrived() const { return !decode_; }
    // Once GL holds a copy, a picture read from a file lets go of its own;
    // pixels() reads the file again if anybody asks (a new GL context).
    void releasePixelsHeldByGl();
    bool premultiplied() const { return false; }
    // No pixel has an alpha below 255 (false until the pixels are in, and
    // for target textures, which are drawn into).
    bool opaque() const { return opaque_; }
    // The texture coordinates outside which sampling (linear or nearest,
    // edges clamped) reads only texels of alpha 0 (`colours` false) or
    // texels that are zero in every channel (`colours` true): the box
    // around the others, widened by what sampling reaches, open on a side
    // where it meets the picture's edge. The whole plane until the pixels
    // are in and for targets; empty for a picture with nothing in it.
    const UvBox& visible(bool colours) const { return colours ? visibleColours_ : visibleAlpha_; }
    // How GL samples it (takes effect at its next draw).
    void setFilter(TextureFilter f) { filter_ = f; }
    TextureFilter filter() const { return filter_; }
    // Unique for the life of the process: a new texture never takes an old
    // one's number, as GL names and addresses may be taken again.
    unsigned long serial() const { return serial_; }

    // GL handle; 0 until the renderer uploads it. Owned here, freed with it
    // (only when a GL context exists).
    unsigned glName() const { return gl_; }
    void setGlName(unsigned n) { gl_ = n; }
    // The filter GL was last told for this name (-1: none yet).
    int glFilter() const { return glFilter_; }
    void setGlFilter(int f) { glFilter_ = f; }
    // The renderer installs how GL names are freed (none without a context).
    static void setGlDeleter(void (*del)(unsigned name));
    ~Texture() override;

private:
    friend class TextureCache;
    Texture();
    // Takes in a finished decode (logging what it has to say).
    void takeDecode() const;
    // Lets go of pixels that can be read again from the file.
    void releasePixels() const;
    // Lets go of the GL copy and the pixels of a picture read from its file.
    void releaseCopies();
    mutable int w_ = 0, h_ = 0;
    std::string name_;
    mutable std::vector<uint8_t> pixels_;
    mutable std::shared_ptr<ImageDecode> decode_;  // set while the pixels are on their way
    mutable bool failed_ = false;                  // the decode came to nothing
    bool fromCache_ = false;                       // read from the file name_, can be read again
    bool heldByData_ = false;                      // also held by long-lived data (loadForData)
    mutable bool released_ = false;                // pixels let go after upload
    mutable bool opaque_ = false;
    mutable UvBox visibleAlpha_, visibleColours_;
    TextureFilter filter_ = TextureFilter::Linear;
    unsigned long serial_;
    unsigned gl_ = 0;
    int glFilter_ = -1;
};

// Textures by file name.
class TextureCache {
public:
    static TextureCache& get();
    // Cached load; the size is known at once, the pixels follow (see the top
    // of this file). Null (and one log line per call) for a missing file or
    // one whose header is not an image's.
    Texture* load(const std::string& name);
    // Loads now and keeps the texture across removeUnused (pictures every
    // scene shares). Null as load.
    Texture* preload(const std::string& name);
    // Cached load of a picture that one piece of long-lived data holds (a
    // skeleton's atlas page, kept for the process) beside the nodes that
    // draw it: when only that data holds it, removeUnused lets go of its GL
    // copy and pixels, and wake() starts reading them again. Null as load.
    Texture* loadForData(const std::string& name);
    // For a picture removeUnused let go of: decodes it again on the workers,
    // to be in by the time it is drawn (call it where a node takes it up).
    void wake(Texture* t);
    // Drops textures nobody else holds, except preloaded ones, and lets go
    // of what pictures held only by their data keep (loadForData).
    void removeUnused();
    // Drops everything and stops the decoding threads (joined).
    void clear();
    size_t count() const { return cache_.size(); }
    // What the cached textures hold: their own pixels, and what GL keeps of
    // the uploaded ones (width x height x 4 each).
    struct Held {
        size_t pixelBytes = 0, glBytes = 0;
    };
    Held held() const;

    // Takes in decoded pixels: all outstanding ones when waiting (the
    // default) or told to, else those that have arrived.
    void settle(bool waitForAll = false);
    void setWaitForDecodes(bool wait) { wait_ = wait; }
    bool waitsForDecodes() const { return wait_; }
    // Without a GL context nothing takes a copy of the pixels: pictures
    // loaded then are not decoded until somebody asks for their pixels (a
    // screenshot drawing them), and pixels that come in are let go at once.
    void setKeepPixels(bool keep) { keep_ = keep; }
    // Decodes started and not yet taken in.
    int outstanding() const;
    // Pictures whose pixels are in and that no GL context holds yet (the
    // renderer uploads a few of them ahead of their first draw).
    std::vector<Texture*> waitingForUpload() const;

private:
    std::map<std::string, Ptr<Texture>> cache_;
    std::set<std::string> kept_;
    bool wait_ = true;
    bool keep_ = true;
};

}  // namespace eng
