#include "engine/gl_renderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>

#include "engine/director.h"
#include "engine/log.h"
#include "engine/texture.h"

namespace eng {

namespace {

GlRenderer* gCurrent = nullptr;

const uint16_t kQuadIndices[6] = {0, 1, 2, 2, 1, 3};  // as Renderer::drawQuad
// Source times one, destination times zero: a copy, which GL does cheaper
// with blending off.
constexpr BlendFunc kNoBlend{kOne, kZero};

const char* kVertexShader = R"(
attribute vec2 a_pos;
attribute vec2 a_uv;
attribute vec4 a_col;
uniform vec4 u_proj;
varying vec2 v_uv;
varying vec4 v_col;
void main() {
    gl_Position = vec4(a_pos * u_proj.xy + u_proj.zw, 0.0, 1.0);
    v_uv = a_uv;
    v_col = a_col;
}
)";

const char* kFragmentShader = R"(
precision mediump float;
uniform sampler2D u_tex;
varying vec2 v_uv;
varying vec4 v_col;
void main() {
    gl_FragColor = texture2D(u_tex, v_uv) * v_col;
}
)";

// Two-colour tint: black -> dark, white -> light; for premultiplied textures
// the colours come premultiplied too (dark alpha 1).
const char* kTintVertexShader = R"(
attribute vec2 a_pos;
attribute vec2 a_uv;
attribute vec4 a_col;
attribute vec4 a_dark;
uniform vec4 u_proj;
varying vec2 v_uv;
varying vec4 v_col;
varying vec4 v_dark;
void main() {
    gl_Position = vec4(a_pos * u_proj.xy + u_proj.zw, 0.0, 1.0);
    v_uv = a_uv;
    v_col = a_col;
    v_dark = a_dark;
}
)";

const char* kTintFragmentShader = R"(
precision mediump float;
uniform sampler2D u_tex;
varying vec2 v_uv;
varying vec4 v_col;
varying vec4 v_dark;
void main() {
    vec4 t = texture2D(u_tex, v_uv);
    // A premultiplied texel's black part is its alpha less its colour.
    gl_FragColor = vec4((mix(1.0, t.a, v_dark.a) - t.rgb) * v_dark.rgb + t.rgb * v_col.rgb, t.a * v_col.a);
}
)";

unsigned compile(GLenum type, const char* src) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buf[512] = {};
        glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
        log("GL: shader compile failed: %s", buf);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

Size designSurface() {
    Size d = Director::get().designSize();
    if (d.width <= 0 || d.height <= 0) d = Director::get().frameSize();
    if (d.width <= 0 || d.height <= 0) d = Size(1024, 768);
    return d;
}

// Straight-alpha targets: where the colour is weighted by the source alpha,
// the alpha itself must add up as coverage (a + b(1 - a)), not a².
GLenum alphaSourceFactor(uint32_t src) { return src == kSrcAlpha ? GL_ONE : GLenum(src); }

// Attribute names by location: position, uv, colour, dark colour.
const char* const kAttributes[] = {"a_pos", "a_uv", "a_col", "a_dark"};

// Links a program, its sampler on unit 0; 0 (logged) on failure.
unsigned link(const char* vsSrc, const char* fsSrc, int attributes) {
    GLuint vs = compile(GL_VERTEX_SHADER, vsSrc);
    GLuint fs = compile(GL_FRAGMENT_SHADER, fsSrc);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    for (int i = 0; i < attributes; ++i) glBindAttribLocation(p, GLuint(i), kAttributes[i]);
    glLinkProgram(p);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        log("GL: shader link failed");
        glDeleteProgram(p);
        return 0;
    }
    glUseProgram(p);
    glUniform1i(glGetUniformLocation(p, "u_tex"), 0);
    return p;
}

using PixelRect = GlRenderer::PixelRect;

bool overlap(const PixelRect& a, const PixelRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

PixelRect join(const PixelRect& a, const PixelRect& b) {
    const int x = std::min(a.x, b.x), y = std::min(a.y, b.y);
    return {x, y, std::max(a.x + a.w, b.x + b.w) - x, std::max(a.y + a.h, b.y + b.h) - y};
}

long area(const PixelRect& r) { return long(r.w) * long(r.h); }

// A pixel coordinate within 0..most (far off, or not a number: an edge).
int within(float v, int most) { return v > 0 ? (v < float(most) ? int(v) : most) : 0; }

// Adds `r` to disjoint rectangles, joined with every one it overlaps.
void addDisjoint(std::vector<PixelRect>& out, PixelRect r) {
    for (size_t k = 0; k < out.size();)
        if (overlap(out[k], r)) {
            r = join(r, out[k]);
            out.erase(out.begin() + long(k));
            k = 0;
        } else {
            ++k;
        }
    out.push_back(r);
}

// Side of the cells damage is counted in, in pixels.
constexpr int kCell = 16;

// The cells of a w x h viewport that damage reaches.
class DamageCells {
public:
    DamageCells(int w, int h)
        : w_(w),
          h_(h),
          cols_((w + kCell - 1) / kCell),
          rows_((h + kCell - 1) / kCell),
          cells_(size_t(cols_) * size_t(rows_), 0) {}

    void markRect(const PixelRect& r) {
        for (int y = r.y / kCell; y <= (r.y + r.h - 1) / kCell && y < rows_; ++y)
            markRun(y, r.x, r.x + r.w - 1);
    }

    // The cells a triangle (pixels, origin bottom-left) reaches, a pixel
    // wider on every side: in each row of cells, the triangle's span over
    // that row's pixels (and one more above and below).
    void markTriangle(const float x[3], const float y[3]) {
        for (int c = 0; c < 3; ++c)
            if (!std::isfinite(x[c]) || !std::isfinite(y[c])) return markRect({0, 0, w_, h_});
        const float top = std::max({y[0], y[1], y[2]}), bottom = std::min({y[0], y[1], y[2]});
        const int first = within(std::floor((bottom - 1) / kCell), rows_);
        const int last = within(std::floor((top + 1) / kCell), rows_ - 1);
        for (int row = first; row <= last; ++row) {
            const float lo = float(row * kCell - 1), hi = float((row + 1) * kCell + 1);
            float x0 = INFINITY, x1 = -INFINITY;
            auto reach = [&](float v) {
                x0 = std::min(x0, v);
                x1 = std::max(x1, v);
            };
            for (int c = 0; c < 3; ++c) {
                if (y[c] >= lo && y[c] <= hi) reach(x[c]);
                const int n = (c + 1) % 3;
                for (const float edge : {lo, hi})
                    if ((y[c] - edge) * (y[n] - edge) < 0)
                        reach(x[c] + (x[n] - x[c]) * (edge - y[c]) / (y[n] - y[c]));
            }
            if (x0 > x1 || x1 + 1 < 0 || x0 - 1 > float(w_)) continue;  // off the screen
            markRun(row, within(std::floor(x0) - 1, w_ - 1), within(std::ceil(x1) + 1, w_ - 1));
        }
    }

    // Disjoint rectangles covering the marked cells, at most `most` of them:
    // the cells joined along each row and into the row below where a run
    // spans the same cells; then, while too many, the pairs whose join adds
    // the least area.
    std::vector<PixelRect> cover(size_t most) const;

private:
    // Marks the cells of `row` from pixel column x0 to x1.
    void markRun(int row, int x0, int x1) {
        for (int x = x0 / kCell; x <= x1 / kCell && x < cols_; ++x)
            cells_[size_t(row) * size_t(cols_) + size_t(x)] = 1;
    }
    int w_, h_, cols_, rows_;
    std::vector<uint8_t> cells_;
};

std::vector<PixelRect> DamageCells::cover(size_t most) const {
    const int cols = cols_, rows = rows_, w = w_, h = h_;
    const std::vector<uint8_t>& cells = cells_;
    std::vector<PixelRect> out;      // in cells while building
    std::vector<size_t> open, next;  // runs of the row above, still growing
    for (int y = 0; y < rows; ++y) {
        next.clear();
        for (int x = 0; x < cols;) {
            if (!cells[size_t(y) * size_t(cols) + size_t(x)]) {
                ++x;
                continue;
            }
            int end = x;
            while (end < cols && cells[size_t(y) * size_t(cols) + size_t(end)]) ++end;
            auto above = std::find_if(open.begin(), open.end(),
                                      [&](size_t k) { return out[k].x == x && out[k].w == end - x; });
            if (above != open.end()) {
                ++out[*above].h;
                next.push_back(*above);
            } else {
                next.push_back(out.size());
                out.push_back({x, y, end - x, 1});
            }
            x = end;
        }
        open.swap(next);
    }
    for (PixelRect& r : out) {
        r = {r.x * kCell, r.y * kCell, r.w * kCell, r.h * kCell};
        r.w = std::min(r.w, w - r.x);
        r.h = std::min(r.h, h - r.y);
    }
    while (out.size() > most) {
        size_t bi = 0, bj = 1;
        long best = -1;
        for (size_t i = 0; i < out.size(); ++i)
            for (size_t j = i + 1; j < out.size(); ++j) {
                const long extra = area(join(out[i], out[j])) - area(out[i]) - area(out[j]);
                if (best < 0 || extra < best) {
                    best = extra;
                    bi = i;
                    bj = j;
                }
            }
        const PixelRect joined = join(out[bi], out[bj]);
        out.erase(out.begin() + long(bj));
        out.erase(out.begin() + long(bi));
        addDisjoint(out, joined);
    }
    return out;
}

}  // namespace

GlRenderer* GlRenderer::current() { return gCurrent; }

GlRenderer::GlRenderer() {
    tintProgram_ = link(kTintVertexShader, kTintFragmentShader, 4);
    if (tintProgram_) uTintProj_ = glGetUniformLocation(tintProgram_, "u_proj");
    GLuint p = link(kVertexShader, kFragmentShader, 3);
    if (!p) return;
    program_ = p;
    uProj_ = glGetUniformLocation(p, "u_proj");
    uTex_ = glGetUniformLocation(p, "u_tex");

    glGenBuffers(kStreamBuffers, streamVbo_);
    glGenBuffers(kStreamBuffers, streamIbo_);
    glGenBuffers(1, &quadIbo_);
    // Batches of quads (sprites, labels) all use the same indices: built once.
    std::vector<uint16_t> quads;
    quads.reserve(size_t(kMaxQuads) * 6);
    for (int q = 0; q < kMaxQuads; ++q)
        for (uint16_t i : kQuadIndices) quads.push_back(uint16_t(q * 4 + i));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(quads.size() * sizeof(uint16_t)), quads.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(aPos_);
    glEnableVertexAttribArray(aUv_);
    glEnableVertexAttribArray(aCol_);
    bindVertexLayout(false);

    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);

    verts_.reserve(4096);
    idx_.reserve(6144);
    gCurrent = this;
    makeCurrent();
    Texture::setGlDeleter(&GlRenderer::deleteTexture);
}

GlRenderer::~GlRenderer() {
    if (gCurrent == this) {
        gCurrent = nullptr;
        Texture::setGlDeleter(nullptr);
    }
    // Textures outlive the context in caches; make them upload again into a
    // later context instead of using names that no longer exist.
    for (auto& [name, tex] : uploaded_) {
        GLuint n = name;
        glDeleteTextures(1, &n);
        tex->setGlName(0);
        tex->setGlFilter(-1);
    }
    uploaded_.clear();
    if (white_) glDeleteTextures(1, &white_);
    if (streamVbo_[0]) glDeleteBuffers(kStreamBuffers, streamVbo_);
    if (streamIbo_[0]) glDeleteBuffers(kStreamBuffers, streamIbo_);
    if (quadIbo_) glDeleteBuffers(1, &quadIbo_);
    if (program_) glDeleteProgram(program_);
    if (tintProgram_) glDeleteProgram(tintProgram_);
}

void GlRenderer::bindVertexLayout(bool tinted) {
    glBindBuffer(GL_ARRAY_BUFFER, streamVbo_[stream_]);
    if (tinted) {
        const GLsizei st = sizeof(TintVertex);
        glVertexAttribPointer(aPos_, 2, GL_FLOAT, GL_FALSE, st, (void*)offsetof(TintVertex, x));
        glVertexAttribPointer(aUv_, 2, GL_FLOAT, GL_FALSE, st, (void*)offsetof(TintVertex, u));
        glVertexAttribPointer(aCol_, 4, GL_UNSIGNED_BYTE, GL_TRUE, st, (void*)offsetof(TintVertex, r));
        glVertexAttribPointer(aDark_, 4, GL_UNSIGNED_BYTE, GL_TRUE, st, (void*)offsetof(TintVertex, dr));
        glEnableVertexAttribArray(aDark_);
        return;
    }
    glDisableVertexAttribArray(aDark_);
    const GLsizei st = sizeof(Vertex);
    glVertexAttribPointer(aPos_, 2, GL_FLOAT, GL_FALSE, st, (void*)offsetof(Vertex, x));
    glVertexAttribPointer(aUv_, 2, GL_FLOAT, GL_FALSE, st, (void*)offsetof(Vertex, u));
    glVertexAttribPointer(aCol_, 4, GL_UNSIGNED_BYTE, GL_TRUE, st, (void*)offsetof(Vertex, r));
}

// Each draw's vertices and indices go into buffers of their own, in turn:
// writing again into a buffer a draw still waits on would make the GL driver
// finish that draw first.
void GlRenderer::nextStreamBuffers() { stream_ = (stream_ + 1) % kStreamBuffers; }

void GlRenderer::deleteTexture(unsigned name) {
    GlRenderer* r = gCurrent;
    if (!r || !name) return;
    auto it = r->uploaded_.find(name);
    if (it == r->uploaded_.end()) return;
    // A pending batch may still refer to it.
    if (r->batchOpen_ && r->batchTex_ == name) r->flush();
    r->uploaded_.erase(it);
    GLuint n = name;
    glDeleteTextures(1, &n);
}

// Tells GL how the bound texture `tex` is sampled, when that changed.
void GlRenderer::applyFilter(Texture* tex) {
    const int want = tex->filter() == TextureFilter::Nearest ? GL_NEAREST : GL_LINEAR;
    if (tex->glFilter() == want) return;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, want);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, want);
    tex->setGlFilter(want);
}

// An edge-clamped RGBA texture for `tex`, filled from `pixels` (or left
// undefined for a render target), remembered so it can be freed.
unsigned GlRenderer::makeGlTexture(Texture* tex, const void* pixels) {
    GLuint n = 0;
    glGenTextures(1, &n);
    glBindTexture(GL_TEXTURE_2D, n);
    tex->setGlFilter(-1);
    applyFilter(tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, tex->width(), tex->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels);
    tex->setGlName(n);
    uploaded_[n] = tex;
    return n;
}

bool GlRenderer::ensureUploaded(Texture* tex) {
    if (!tex) return false;
    if (tex->glName()) return true;
    // Pixels still on their way draw nothing on screen this frame; a render
    // target keeps what it is given, so it waits for them.
    if (!tex->pixelsArrived() && !TextureCache::get().waitsForDecodes() && targets_.empty()) return false;
    const auto& px = tex->pixels();
    if (px.empty() || tex->width() <= 0 || tex->height() <= 0 ||
        px.size() < size_t(tex->width()) * size_t(tex->height()) * 4)
        return false;
    makeGlTexture(tex, px.data());
    tex->releasePixelsHeldByGl();
    return true;
}

void GlRenderer::uploadAhead() {
    size_t bytes = 0;
    for (Texture* t : TextureCache::get().waitingForUpload()) {
        if (bytes >= kUploadBytesPerFrame) break;
        if (ensureUploaded(t)) bytes += size_t(t->width()) * size_t(t->height()) * 4;
    }
}

unsigned GlRenderer::createTargetTexture(Texture* tex) {
    if (!tex || tex->width() <= 0 || tex->height() <= 0) return 0;
    if (tex->glName()) return tex->glName();
    return makeGlTexture(tex, nullptr);
}

void GlRenderer::setProjection(float sx, float sy, float ox, float oy) {
    proj_[0] = sx;
    proj_[1] = sy;
    proj_[2] = ox;
    proj_[3] = oy;
    glUniform4f(uProj_, sx, sy, ox, oy);
}

void GlRenderer::applyTarget() {
    if (scissored_ && targets_.empty()) glEnable(GL_SCISSOR_TEST);
    else glDisable(GL_SCISSOR_TEST);
    if (targets_.empty()) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, viewW_, viewH_);
        Size d = designSurface();
        setProjection(2.0f / d.width, 2.0f / d.height, -1.0f, -1.0f);
    } else {
        const Target& t = targets_.back();
        glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        glViewport(0, 0, t.w, t.h);
        // y = h lands on texture row 0, so the picture's top row comes first
        // in memory, as with images loaded from files.
        setProjection(2.0f / float(t.w), -2.0f / float(t.h), -1.0f, 1.0f);
    }
}

void GlRenderer::beginFrame(int viewportW, int viewportH) {
    flush();
    viewW_ = viewportW;
    viewH_ = viewportH;
    targets_.clear();
    frameOpen_ = true;
    frameStamp_ = Director::get().frames();
    drawCalls_ = 0;
    frameRects_ = damagedRects();
    scissored_ = !frameRects_.empty();
    if (scissored_) ++framesDamaged_;
    else {
        ++framesWhole_;
        frameRects_ = {{0, 0, viewW_, viewH_}};
    }
    glUseProgram(program_);
    applyTarget();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    mask_ = {};
    glClearColor(0, 0, 0, 1);
    for (const PixelRect& r : frameRects_) {
        glScissor(r.x, r.y, r.w, r.h);
        glClear(GL_COLOR_BUFFER_BIT);
    }
}

std::vector<GlRenderer::PixelRect> GlRenderer::damagedRects() {
    const ScreenDamage d = std::exchange(damage_, ScreenDamage{});
    // The back buffer holds the frame presented `age` frames ago: what the
    // frames since changed must be drawn again too.
    const size_t age = size_t(std::max(backBufferAge_, 0));
    if (d.whole || age == 0 || history_.size() < age || historyW_ != viewW_ || historyH_ != viewH_) return {};
    DamageCells cells(viewW_, viewH_);
    for (size_t k = 0; k + 1 < age; ++k)
        for (const PixelRect& r : history_[k]) cells.markRect(r);
    // Design units to pixels as the projection maps them.
    const Size ds = designSurface();
    const float sx = float(viewW_) / ds.width, sy = float(viewH_) / ds.height;
    for (const ScreenDamage::Triangle& t : d.triangles) {
        const float x[3] = {t.a.x * sx, t.b.x * sx, t.c.x * sx}, y[3] = {t.a.y * sy, t.b.y * sy, t.c.y * sy};
        cells.markTriangle(x, y);
    }
    std::vector<PixelRect> cover = cells.cover(kMaxDamageRects);
    long covered = 0;
    for (const PixelRect& r : cover) covered += area(r);
    // Nothing changed on screen: one pixel keeps the frame a frame.
    if (cover.empty()) return {{0, 0, std::min(viewW_, 1), std::min(viewH_, 1)}};
    // Most of the screen: one whole draw costs less than a few scissored ones.
    if (covered * 20 > long(viewW_) * long(viewH_) * 19) return {};
    return cover;
}

bool GlRenderer::frameOpen() const { return frameOpen_ && frameStamp_ == Director::get().frames(); }

void GlRenderer::endFrame() {
    flush();
    if (frameOpen_) {
        if (historyW_ != viewW_ || historyH_ != viewH_) history_.clear();
        historyW_ = viewW_;
        historyH_ = viewH_;
        history_.insert(history_.begin(), frameRects_);
        if (history_.size() > kDamageHistory) history_.pop_back();
    }
    frameOpen_ = false;
    scissored_ = false;
    glDisable(GL_SCISSOR_TEST);
}

void GlRenderer::drawElements(int count, const void* verts, size_t stride, size_t nVerts, const uint16_t* idx,
                              const UvBox& changing) {
    if (!scissored_ || !targets_.empty()) {
        glDrawElements(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_SHORT, nullptr);
        return;
    }
    // The pixels the triangles can change (vertex types start with x, y, u, v).
    float box[4] = {INFINITY, INFINITY, -INFINITY, -INFINITY};
    const auto* v = static_cast<const unsigned char*>(verts);
    auto reach = [&](Vec2 p) {
        const float px = (p.x * proj_[0] + proj_[2] + 1) * 0.5f * float(viewW_);
        const float py = (p.y * proj_[1] + proj_[3] + 1) * 0.5f * float(viewH_);
        box[0] = std::min(box[0], px);
        box[1] = std::min(box[1], py);
        box[2] = std::max(box[2], px);
        box[3] = std::max(box[3], py);
    };
    auto corner = [&](size_t i, Vec2& p, Vec2& uv) {
        float f[4];
        std::memcpy(f, v + i * stride, sizeof f);
        p = {f[0], f[1]};
        uv = {f[2], f[3]};
    };
    for (size_t i = 0; i < nVerts; ++i) {
        Vec2 at, tc;
        corner(i, at, tc);
        reach(at);
    }
    auto scissors = [&](auto&& each) {
        const int x0 = within(std::floor(box[0]) - 1, viewW_), y0 = within(std::floor(box[1]) - 1, viewH_);
        const int x1 = within(std::ceil(box[2]) + 1, viewW_), y1 = within(std::ceil(box[3]) + 1, viewH_);
        for (const PixelRect& r : frameRects_) {
            const int sx0 = std::max(r.x, x0), sy0 = std::max(r.y, y0);
            const int sx1 = std::min(r.x + r.w, x1 + 1), sy1 = std::min(r.y + r.h, y1 + 1);
            if (sx0 < sx1 && sy0 < sy1) each(PixelRect{sx0, sy0, sx1 - sx0, sy1 - sy0});
        }
    };
    if (!changing.whole()) {
        // Only where the vertices reach damage: the part that can change pixels.
        bool any = false;
        scissors([&](const PixelRect&) { any = true; });
        if (!any) return;
        box[0] = box[1] = INFINITY;
        box[2] = box[3] = -INFINITY;
        for (int t = 0; t + 2 < count; t += 3) {
            Vec2 p[3], uv[3], part[7];
            for (int c = 0; c < 3; ++c)
                corner(idx ? idx[t + c] : size_t(t / 6 * 4 + kQuadIndices[(t + c) % 6]), p[c], uv[c]);
            const int n = clipToUv(p, uv, changing, part);
            for (int k = 0; k < n; ++k) reach(part[k]);
        }
        if (box[0] > box[2]) return;  // nothing it draws shows
    }
    scissors([&](const PixelRect& r) {
        glScissor(r.x, r.y, r.w, r.h);
        glDrawElements(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_SHORT, nullptr);
    });
}

void GlRenderer::ensureScreenFrame() {
    // A director step that draws again before the last frame was presented
    // starts over, so repeated steps never pile up on one picture.
    if (targets_.empty() && (!frameOpen_ || frameStamp_ != Director::get().frames()))
        beginFrame(viewW_, viewH_);
}

void GlRenderer::applyBlend(BlendFunc b) {
    if (b == glBlend_) return;
    if (b == kNoBlend) glDisable(GL_BLEND);
    else {
        if (glBlend_ == kNoBlend) glEnable(GL_BLEND);
        glBlendFuncSeparate(b.src, b.dst, alphaSourceFactor(b.src), b.dst);
    }
    glBlend_ = b;
}

void GlRenderer::drawTriangles(Texture* tex, const Vertex* verts, int nVerts, const uint16_t* idx, int nIdx,
                               BlendFunc blend) {
    if (!program_ || !verts || !idx || nVerts <= 0 || nIdx <= 0 || nVerts > 65535) return;
    for (int i = 0; i < nIdx; ++i)
        if (idx[i] >= nVerts) return;  // a broken mesh draws nothing rather than garbage
    ensureScreenFrame();
    unsigned name = textureName(tex);
    if (!name) return;
    if (override_) blend = *override_;
    else if (coversWhatIsBelow(tex, verts, nVerts, blend)) blend = kNoBlend;
    if (batchOpen_ && (name != batchTex_ || !(blend == batchBlend_) ||
                       verts_.size() + size_t(nVerts) > size_t(kMaxQuads) * 4))
        flush();
    if (!batchOpen_) {
        batchOpen_ = true;
        batchTex_ = name;
        batchBlend_ = blend;
        batchChanging_ = changingUv(tex, blend, true);
        batchQuads_ = true;
    }
    const bool quad = nVerts == 4 && nIdx == 6 && std::equal(idx, idx + 6, kQuadIndices);
    if (batchQuads_ && !quad) {
        // The batch so far needs its indices written out after all.
        batchQuads_ = false;
        for (uint16_t q = 0; q < verts_.size(); q = uint16_t(q + 4))
            for (uint16_t i : kQuadIndices) idx_.push_back(uint16_t(q + i));
    }
    const uint16_t base = uint16_t(verts_.size());
    verts_.insert(verts_.end(), verts, verts + nVerts);
    if (!batchQuads_)
        for (int i = 0; i < nIdx; ++i) idx_.push_back(uint16_t(base + idx[i]));
}

// Whether a draw with `blend` leaves exactly its own colours: an opaque
// picture at full vertex alpha, drawn over (straight or premultiplied).
// Such a draw needs no blending, which saves reading what lies below.
bool GlRenderer::coversWhatIsBelow(const Texture* tex, const Vertex* verts, int nVerts, BlendFunc blend) {
    if (!tex || !tex->opaque()) return false;
    if (!(blend == BlendFunc::alpha()) && !(blend == BlendFunc::premultiplied())) return false;
    for (int i = 0; i < nVerts; ++i)
        if (verts[i].a != 255) return false;
    return true;
}

unsigned GlRenderer::textureName(Texture* tex) {
    if (!tex) return white_;
    if (!ensureUploaded(tex)) return 0;  // 0: a target texture that lost its context
    if (tex->glFilter() != (tex->filter() == TextureFilter::Nearest ? GL_NEAREST : GL_LINEAR)) {
        if (batchOpen_ && batchTex_ == tex->glName()) flush();
        glBindTexture(GL_TEXTURE_2D, tex->glName());
        applyFilter(tex);
    }
    return tex->glName();
}

void GlRenderer::drawTintedTriangles(Texture* tex, const TintVertex* verts, int nVerts, const uint16_t* idx,
                                     int nIdx, BlendFunc blend) {
    if (!tintProgram_) {
        Renderer::drawTintedTriangles(tex, verts, nVerts, idx, nIdx, blend);
        return;
    }
    if (!program_ || !verts || !idx || nVerts <= 0 || nIdx <= 0 || nVerts > 65535) return;
    for (int i = 0; i < nIdx; ++i)
        if (idx[i] >= nVerts) return;
    ensureScreenFrame();
    unsigned name = textureName(tex);
    if (!name) return;
    flush();  // what was drawn before stays below
    glUseProgram(tintProgram_);
    glUniform4f(uTintProj_, proj_[0], proj_[1], proj_[2], proj_[3]);
    applyBlend(override_ ? *override_ : blend);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, name);
    nextStreamBuffers();
    bindVertexLayout(true);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(size_t(nVerts) * sizeof(TintVertex)), verts, GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, streamIbo_[stream_]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(size_t(nIdx) * sizeof(uint16_t)), idx, GL_STREAM_DRAW);
    const bool zeroStaysZero =
        std::all_of(verts, verts + nVerts, [](const TintVertex& v) { return v.da == 255; });
    drawElements(nIdx, verts, sizeof(TintVertex), size_t(nVerts), idx,
                 changingUv(tex, override_ ? *override_ : blend, zeroStaysZero));
    ++drawCalls_;
    if (!targets_.empty()) ++targetWrites_;
    glDisableVertexAttribArray(aDark_);
    glUseProgram(program_);
}

void GlRenderer::flush() {
    if (!batchOpen_) return;
    batchOpen_ = false;
    if (verts_.empty() || (!batchQuads_ && idx_.empty())) {
        verts_.clear();
        idx_.clear();
        return;
    }
    glUseProgram(program_);
    applyBlend(batchBlend_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, batchTex_);
    nextStreamBuffers();
    bindVertexLayout(false);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts_.size() * sizeof(Vertex)), verts_.data(), GL_STREAM_DRAW);
    if (batchQuads_) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo_);
        drawElements(int(verts_.size() / 4 * 6), verts_.data(), sizeof(Vertex), verts_.size(), nullptr,
                     batchChanging_);
    } else {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, streamIbo_[stream_]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx_.size() * sizeof(uint16_t)), idx_.data(),
                     GL_STREAM_DRAW);
        drawElements(int(idx_.size()), verts_.data(), sizeof(Vertex), verts_.size(), idx_.data(),
                     batchChanging_);
    }
    ++drawCalls_;
    if (!targets_.empty()) ++targetWrites_;
    verts_.clear();
    idx_.clear();
}

void GlRenderer::setColorMask(ColorMask m) {
    if (m == mask_) return;
    flush();
    mask_ = m;
    glColorMask(m.r, m.g, m.b, m.a);
}

void GlRenderer::setBlendOverride(std::optional<BlendFunc> b) {
    // Draws already batched keep the blend they were given.
    flush();
    override_ = b;
}

void GlRenderer::pushTarget(unsigned fbo, int w, int h) {
    flush();
    targets_.push_back({fbo, w, h});
    glUseProgram(program_);
    applyTarget();
}

void GlRenderer::clearTarget(Color4F c) {
    flush();
    if (!targets_.empty()) ++targetWrites_;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(c.r, c.g, c.b, c.a);
    glClear(GL_COLOR_BUFFER_BIT);
    glColorMask(mask_.r, mask_.g, mask_.b, mask_.a);
}

int GlRenderer::maxTargetSize() const {
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    return maxSize > 0 ? int(maxSize) : 0;
}

unsigned GlRenderer::createTarget(Texture* tex) {
    if (!createTargetTexture(tex)) {
        log("GL: cannot create the target texture");
        return 0;
    }
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    pushTarget(fbo, tex->width(), tex->height());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex->glName(), 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status == GL_FRAMEBUFFER_COMPLETE) clearTarget(Color4F{0, 0, 0, 0});  // starts transparent
    popTarget();
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        log("GL: framebuffer incomplete (0x%x)", unsigned(status));
        glDeleteFramebuffers(1, &fbo);
        return 0;
    }
    return fbo;
}

void GlRenderer::deleteTarget(unsigned fbo) {
    GLuint f = fbo;
    if (f) glDeleteFramebuffers(1, &f);
}

std::vector<uint8_t> GlRenderer::readTarget(unsigned fbo, int w, int h) {
    pushTarget(fbo, w, h);
    // The target's first memory row is the picture's top row.
    std::vector<uint8_t> px = readPixels(0, 0, w, h, false);
    popTarget();
    return px;
}

void GlRenderer::popTarget() {
    flush();
    if (!targets_.empty()) targets_.pop_back();
    applyTarget();
}

std::vector<uint8_t> GlRenderer::readPixels(int x, int y, int w, int h, bool flipRows) const {
    std::vector<uint8_t> out;
    if (w <= 0 || h <= 0) return out;
    out.resize(size_t(w) * size_t(h) * 4);
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    if (flipRows) {
        const size_t row = size_t(w) * 4;
        std::vector<uint8_t> tmp(row);
        for (int i = 0; i < h / 2; ++i) {
            uint8_t* a = out.data() + size_t(i) * row;
            uint8_t* b = out.data() + size_t(h - 1 - i) * row;
            std::memcpy(tmp.data(), a, row);
            std::memcpy(a, b, row);
            std::memcpy(b, tmp.data(), row);
        }
    }
    return out;
}

}  // namespace eng
