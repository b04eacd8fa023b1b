// Image decoding into CPU pixels (on worker threads for the cache) and the
// texture cache. GL upload is the renderer's business; it tells us how to
// free GL names.
#include "engine/texture.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/media_libraries.h"
#include "engine/workers.h"

namespace eng {

namespace {
void (*gGlDeleter)(unsigned) = nullptr;
}

void Texture::setGlDeleter(void (*del)(unsigned name)) { gGlDeleter = del; }

Texture::Texture() {
    static unsigned long serials = 0;
    serial_ = ++serials;
}

Texture::~Texture() {
    if (gl_ && gGlDeleter) gGlDeleter(gl_);
}

namespace {

// Larger than any texture a phone's GL takes.
constexpr uint32_t kMaxImageSide = 4096;

uint32_t be32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
uint32_t le32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The decoder for an image's bytes ("PNG" or "BMP"), or null with `why` set.
// Decoders allocate what a header claims before reading the pixels, so the
// size is checked first, and other formats (which SDL_image would also try)
// are refused: a few damaged bytes must not ask for gigabytes.
// Also gives the size the header claims. `headerOnly`: `b` is the start of
// the file only (its chunks are not walked).
const char* imageType(const std::vector<unsigned char>& b, std::string& why, int* width = nullptr,
                      int* height = nullptr, bool headerOnly = false) {
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    uint32_t w = 0, h = 0;
    const char* type = nullptr;
    if (b.size() >= 24 && std::memcmp(b.data(), kPng, 8) == 0) {
        type = "PNG";
        w = be32(&b[16]);
        h = be32(&b[20]);
        // A chunk that claims more than the file holds sends the decoder
        // after bytes that never come, for a minute and more.
        for (size_t at = 8; !headerOnly && at + 8 <= b.size();) {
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
    if (width) *width = int(w);
    if (height) *height = int(h);
    return type;
}

// The size in an image file's header, without reading the rest.
bool readImageSize(const std::string& path, int& w, int& h) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> head(32);
    in.read(reinterpret_cast<char*>(head.data()), std::streamsize(head.size()));
    head.resize(size_t(std::max<std::streamsize>(0, in.gcount())));
    std::string why;
    return imageType(head, why, &w, &h, true) != nullptr;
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
    const media::ImageLibrary* images = media::image();
    if (!images) {
        why = "no image decoder";
        return false;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), int(bytes->size()));
    SDL_Surface* img = rw ? images->LoadTyped_RW(rw, 1, type) : nullptr;
    bytes.reset();  // several workers decode at once: keep one copy each at a time
    if (!img) {
        why = IMG_GetError();
        return false;
    }
    w = img->w;
    h = img->h;
    // Always converted, also when it is RGBA already: SDL shares pixel
    // format objects between surfaces (and threads), so this code reads
    // only their format code. Converted straight into the rows we keep, one
    // copy of the picture less per worker; palettes and colour keys go
    // through a converted surface, which turns the key into alpha.
    Uint32 key = 0;
    const bool direct = !SDL_ISPIXELFORMAT_INDEXED(img->format->format) && SDL_GetColorKey(img, &key) != 0;
    if (direct) {
        px.assign(size_t(w) * size_t(h) * 4, 0);
        SDL_LockSurface(img);
        const int failed = SDL_ConvertPixels(w, h, img->format->format, img->pixels, img->pitch,
                                             SDL_PIXELFORMAT_RGBA32, px.data(), w * 4);
        SDL_UnlockSurface(img);
        SDL_FreeSurface(img);
        if (failed) {
            why = SDL_GetError();
            return false;
        }
        return true;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(img, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(img);
    if (!rgba) {
        why = SDL_GetError();
        return false;
    }
    px.assign(size_t(w) * size_t(h) * 4, 0);
    SDL_LockSurface(rgba);
    for (int y = 0; y < h; ++y)
        std::memcpy(px.data() + size_t(y) * size_t(w) * 4,
                    static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * size_t(rgba->pitch),
                    size_t(w) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

// Whether every pixel of RGBA8 rows has alpha 255.
bool allOpaque(const std::vector<uint8_t>& px) {
    for (size_t i = 3; i < px.size(); i += 4)
        if (px[i] != 255) return false;
    return !px.empty();
}

// Where a w x h picture's RGBA8 pixels hold texels of some alpha, and texels
// not zero in every channel (see Texture::visible).
struct Coverage {
    UvBox alpha, colours;

    Coverage(const std::vector<uint8_t>& px, int w, int h) {
        if (w <= 0 || h <= 0 || px.size() < size_t(w) * size_t(h) * 4) return;
        // Columns and rows of such texels, [x0, x1] x [y0, y1], of each kind;
        // every row is read from both ends inwards only to its first such texel.
        int a[4] = {w, -1, h, -1}, c[4] = {w, -1, h, -1};
        auto take = [](int box[4], int x0, int x1, int y) {
            box[0] = std::min(box[0], x0);
            box[1] = std::max(box[1], x1);
            box[2] = std::min(box[2], y);
            box[3] = y;
        };
        for (int y = 0; y < h; ++y) {
            const uint8_t* row = px.data() + size_t(y) * size_t(w) * 4;
            auto any = [&](int x) {
                return (row[x * 4] | row[x * 4 + 1] | row[x * 4 + 2] | row[x * 4 + 3]) != 0;
            };
            auto alpha = [&](int x) { return row[x * 4 + 3] != 0; };
            int l = 0, r = w - 1;
            while (l < w && !any(l)) ++l;
            if (l == w) continue;
            while (!any(r)) --r;
            take(c, l, r, y);
            while (l <= r && !alpha(l)) ++l;
            if (l > r) continue;
            while (!alpha(r)) --r;
            take(a, l, r, y);
        }
        alpha = box(a, w, h);
        colours = box(c, w, h);
    }

private:
    // Linear sampling at s (in texels) reads the texels round s - 1/2 and
    // the one after; one past the edge repeats the edge. A texel wider
    // still, for the rounding of interpolated coordinates.
    static UvBox box(const int b[4], int w, int h) {
        if (b[1] < 0) return {INFINITY, INFINITY, -INFINITY, -INFINITY};
        auto low = [](int first, int n) { return first == 0 ? -INFINITY : (float(first) - 1.5f) / float(n); };
        auto high = [](int last, int n) {
            return last == n - 1 ? INFINITY : (float(last) + 2.5f) / float(n);
        };
        return {low(b[0], w), low(b[2], h), high(b[1], w), high(b[3], h)};
    }
};

}  // namespace

// One image's decode: the copies to try, in search order, and what came of
// them. A worker fills in the results, then sets `done` under the pool's
// mutex; the main thread reads them only after seeing `done`.
struct ImageDecode {
    std::string name;
    std::vector<std::string> paths;
    bool done = false;
    bool ok = false;
    size_t taken = 0;  // the copy that decoded; paths.size() when none did
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    bool opaque = false;
    std::optional<Coverage> coverage;
    std::string why;

    // Touches nothing shared: runs on any thread.
    void run() {
        for (taken = 0; taken < paths.size(); ++taken)
            if ((ok = decodeImage(paths[taken], w, h, px, why))) {
                opaque = allOpaque(px);
                coverage.emplace(px, w, h);
                return;
            }
    }
    // On the main thread: logs what decodeFirst would have, true when decoded.
    bool report() const {
        for (size_t i = 0; i < taken && i + 1 < paths.size(); ++i)
            Files::get().notePassedOver(paths[i], paths[i + 1]);
        if (ok) return true;
        if (paths.empty()) logWarning("Texture: image file not found: %s", name.c_str());
        else logWarning("Texture: cannot decode image %s: %s", name.c_str(), why.c_str());
        return false;
    }
};

namespace {

// The decoding threads: a queue of decodes, started on first use, joined by
// stop(). A decode somebody waits for and no worker has begun runs on the
// waiting thread instead (inline, every decode does).
class DecodePool {
public:
    void submit(std::shared_ptr<ImageDecode> d) {
        std::unique_lock<std::mutex> lock(m_);
        if (threads_.empty() && !workers::runInline()) start();
        // No thread would start: decoded here. Inline, it waits in the queue
        // for the first that asks for it.
        if (threads_.empty() && !workers::runInline()) return runHere(lock, *d);
        queue_.push_back(std::move(d));
        work_.notify_one();
    }
    // Inline, a decode is done when first asked about: here.
    bool done(ImageDecode& d) {
        if (workers::runInline()) {
            wait(d);
            return true;
        }
        std::lock_guard<std::mutex> lock(m_);
        return d.done;
    }
    void wait(ImageDecode& d) {
        std::unique_lock<std::mutex> lock(m_);
        if (d.done) return;
        auto queued =
            std::find_if(queue_.begin(), queue_.end(), [&](const auto& q) { return q.get() == &d; });
        if (queued != queue_.end()) {
            queue_.erase(queued);
            return runHere(lock, d);
        }
        finished_.wait(lock, [&] { return d.done; });
    }
    // Joins the workers. Queued decodes nobody holds any more are dropped;
    // the others run when waited for (or when workers start again).
    void stop() {
        std::vector<std::thread> threads;
        {
            std::lock_guard<std::mutex> lock(m_);
            stopping_ = true;
            threads.swap(threads_);
            work_.notify_all();
        }
        for (std::thread& t : threads) t.join();
        std::lock_guard<std::mutex> lock(m_);
        stopping_ = false;
        std::erase_if(queue_, [](const auto& q) { return q.use_count() == 1; });
    }

private:
    // Decodes `d` on the calling thread, which holds `lock`.
    static void runHere(std::unique_lock<std::mutex>& lock, ImageDecode& d) {
        lock.unlock();
        d.run();
        lock.lock();
        d.done = true;
    }
    void start() {
        const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
        try {
            for (unsigned i = 0; i < std::min(4u, cores - 1); ++i)
                threads_.push_back(workers::startThread([this] { work(); }));
        } catch (const std::system_error&) {
            // Fewer workers, or none: then each decode runs where it is asked for.
        }
    }
    void work() {
        std::unique_lock<std::mutex> lock(m_);
        for (;;) {
            work_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (stopping_) {
                SDL_TLSCleanup();  // SDL's error text for this thread, which SDL did not start
                return;
            }
            std::shared_ptr<ImageDecode> d = std::move(queue_.front());
            queue_.pop_front();
            if (d.use_count() == 1) continue;  // its texture is gone
            lock.unlock();
            d->run();
            lock.lock();
            d->done = true;
            finished_.notify_all();
        }
    }

    std::mutex m_;
    std::condition_variable work_, finished_;
    std::deque<std::shared_ptr<ImageDecode>> queue_;
    std::vector<std::thread> threads_;
    bool stopping_ = false;
};

DecodePool& pool() {
    static DecodePool* p = new DecodePool();  // outlives every texture
    return *p;
}

}  // namespace

Ptr<Texture> Texture::fromFile(const std::string& name) {
    ImageDecode d;
    d.name = name;
    d.paths = Files::get().allPaths(name);
    d.run();
    if (!d.report()) return nullptr;
    return fromPixels(d.w, d.h, std::move(d.px), name);
}

const std::vector<uint8_t>& Texture::pixels() const {
    if (released_) {
        released_ = false;
        decode_ = std::make_shared<ImageDecode>();
        decode_->name = name_;
        decode_->paths = Files::get().allPaths(name_);
        decode_->run();
        decode_->done = true;
    }
    if (decode_) {
        pool().wait(*decode_);
        takeDecode();
    }
    return pixels_;
}

void Texture::releasePixelsHeldByGl() {
    if (gl_) releasePixels();
}

void Texture::releasePixels() const {
    if (!fromCache_ || decode_ || pixels_.empty()) return;
    std::vector<uint8_t>().swap(pixels_);
    released_ = true;
}

void Texture::releaseCopies() {
    if (!fromCache_ || decode_ || failed_) return;
    if (gl_ && gGlDeleter) gGlDeleter(gl_);
    gl_ = 0;
    glFilter_ = -1;
    std::vector<uint8_t>().swap(pixels_);
    released_ = true;
}

void Texture::takeDecode() const {
    std::shared_ptr<ImageDecode> d = std::move(decode_);
    decode_ = nullptr;
    if (!d->report()) {
        failed_ = true;  // stays without pixels: draws nothing
        return;
    }
    // A copy after the first may have decoded, at a size of its own.
    w_ = d->w;
    h_ = d->h;
    opaque_ = d->opaque;
    visibleAlpha_ = d->coverage->alpha;
    visibleColours_ = d->coverage->colours;
    pixels_ = std::move(d->px);
}

Ptr<Texture> Texture::fromPixels(int w, int h, std::vector<uint8_t> rgba, std::string name) {
    if (w <= 0 || h <= 0 || rgba.size() != size_t(w) * size_t(h) * 4) {
        log("Texture: bad pixel buffer %dx%d (%zu bytes) for %s", w, h, rgba.size(), name.c_str());
        return nullptr;
    }
    Ptr<Texture> t(new Texture());
    t->w_ = w;
    t->h_ = h;
    t->opaque_ = allOpaque(rgba);
    const Coverage c(rgba, w, h);
    t->visibleAlpha_ = c.alpha;
    t->visibleColours_ = c.colours;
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
    if (it != cache_.end()) return it->second.get();
    auto d = std::make_shared<ImageDecode>();
    d->name = name;
    d->paths = Files::get().allPaths(name);
    // A first look: the size from the first copy with an image's header.
    // With none, decoding now says best what is wrong (and a format the
    // header check does not know still gets its chance).
    int w = 0, h = 0;
    const bool sized = std::any_of(d->paths.begin(), d->paths.end(),
                                   [&](const std::string& p) { return readImageSize(p, w, h); });
    Ptr<Texture> t;
    if (sized) {
        t = Ptr<Texture>(new Texture());
        t->w_ = w;
        t->h_ = h;
        t->name_ = name;
        t->fromCache_ = true;
        if (keep_) {
            t->decode_ = d;
            pool().submit(std::move(d));
        } else {
            t->released_ = true;  // nothing would keep them: read when asked
        }
    } else {
        t = Texture::fromFile(name);
    }
    if (!t) return nullptr;
    Texture* raw = t.get();
    cache_.emplace(name, std::move(t));
    return raw;
}

Texture* TextureCache::preload(const std::string& name) {
    Texture* t = load(name);
    if (t) kept_.insert(name);
    return t;
}

Texture* TextureCache::loadForData(const std::string& name) {
    Texture* t = load(name);
    if (t) t->heldByData_ = true;
    return t;
}

void TextureCache::wake(Texture* t) {
    // Without a renderer nothing would take them: a screenshot reads the
    // pixels when it draws the picture.
    if (!t || !t->released_ || t->gl_ || !keep_) return;
    t->released_ = false;
    auto d = std::make_shared<ImageDecode>();
    d->name = t->name_;
    d->paths = Files::get().allPaths(t->name_);
    t->decode_ = d;
    pool().submit(std::move(d));
}

void TextureCache::removeUnused() {
    std::erase_if(cache_, [&](const auto& entry) {
        return entry.second->refCount() <= 1 && !kept_.count(entry.first);
    });
    // The cache's hold and the data's: no node draws it.
    for (const auto& [name, t] : cache_)
        if (t->heldByData_ && t->refCount() <= 2 && !kept_.count(name)) t->releaseCopies();
}

void TextureCache::clear() {
    cache_.clear();
    kept_.clear();
    pool().stop();
}

void TextureCache::settle(bool waitForAll) {
    for (const auto& [name, t] : cache_)
        if (t->decode_ && (wait_ || waitForAll || pool().done(*t->decode_))) {
            t->pixels();
            if (!keep_) t->releasePixels();
        }
    // A picture that did not decode is tried (and logged) afresh by the next load.
    std::erase_if(cache_, [](const auto& entry) { return entry.second->failed_; });
}

std::vector<Texture*> TextureCache::waitingForUpload() const {
    std::vector<Texture*> out;
    for (const auto& [name, t] : cache_)
        if (!t->decode_ && !t->gl_ && !t->pixels_.empty()) out.push_back(t.get());
    return out;
}

TextureCache::Held TextureCache::held() const {
    Held h;
    for (const auto& [name, t] : cache_) {
        h.pixelBytes += t->pixels_.size();
        if (t->gl_) h.glBytes += size_t(t->w_) * size_t(t->h_) * 4;
    }
    return h;
}

int TextureCache::outstanding() const {
    return int(std::count_if(cache_.begin(), cache_.end(),
                             [](const auto& e) { return !e.second->pixelsArrived(); }));
}

}  // namespace eng
