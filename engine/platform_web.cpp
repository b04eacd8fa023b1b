// The browser platform: a WebGL 1 context on the page's canvas (GL ES 2 as
// the renderer speaks it), the page's touches, mouse and keys fed to the
// director (one finger at a time, Esc / Backspace as the back key), the
// canvas kept at the page's size and pixel ratio, and the SDL_mixer audio
// backend on Web Audio. Frames are driven by the page's animation-frame
// callback (the web program's loop); nothing here blocks.
#include <GLES2/gl2.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/audio.h"
#include "engine/audio_sdl.h"
#include "engine/director.h"
#include "engine/gl_renderer.h"
#include "engine/log.h"
#include "engine/media_libraries.h"
#include "engine/platform.h"
#include "engine/render_texture.h"

namespace eng {

namespace {

constexpr const char* kCanvas = "#canvas";
// Past this ratio a phone's screen shows little more detail for the fill
// rate it costs (a 3.5 phone would draw 3 times the pixels of a 2).
constexpr double kMaxPixelRatio = 2.0;

constexpr int kTouchStart = 0, kTouchMove = 1;  // 2: ended or cancelled

// The canvas's touch events, each changed finger handed to
// lovrelle_web_touch; the page neither scrolls nor makes up mouse events
// from them. (Emscripten's own touch callbacks give whole pixels only.)
// clang-format off
EM_JS(void, listenForTouches, (), {
    const canvas = Module.canvas;
    const kinds = {touchstart: 0, touchmove: 1, touchend: 2, touchcancel: 2};
    for (const type of Object.keys(kinds)) {
        canvas.addEventListener(type, (e) => {
            e.preventDefault();
            const box = canvas.getBoundingClientRect();
            for (const t of e.changedTouches)
                Module._lovrelle_web_touch(kinds[type], t.identifier, t.clientX - box.left, t.clientY - box.top);
        }, {passive: false});
    }
});
// clang-format on

bool isBackKey(const EmscriptenKeyboardEvent& e) {
    return std::strcmp(e.key, "Escape") == 0 || std::strcmp(e.key, "Backspace") == 0 ||
           std::strcmp(e.key, "GoBack") == 0;
}

class WebPlatform : public Platform {
public:
    ~WebPlatform() override {
        current = nullptr;
        emscripten_html5_remove_all_event_listeners();
        Director& d = Director::get();
        if (d.renderer() == renderer_.get()) d.setRenderer(nullptr);
        renderer_.reset();
        if (ctx_) emscripten_webgl_destroy_context(ctx_);
        if (ownsAudio_) Audio::get().setBackend(makeNullAudioBackend());
    }

    bool open(const PlatformConfig& cfg) {
        EmscriptenWebGLContextAttributes a;
        emscripten_webgl_init_context_attributes(&a);
        a.alpha = cfg.alpha > 0;
        a.depth = cfg.depth > 0;
        a.stencil = cfg.stencil > 0;
        a.antialias = false;
        a.premultipliedAlpha = false;
        // The renderer uses WebGL 1's core only: enabling every extension
        // the browser has, as emscripten does by default, costs the first
        // picture tens of milliseconds.
        a.enableExtensionsByDefault = false;
        a.majorVersion = 1;
        a.minorVersion = 0;
        ctx_ = emscripten_webgl_create_context(kCanvas, &a);
        if (ctx_ <= 0) {
            logWarning("Platform: this browser gives the page no WebGL");
            ctx_ = 0;
            return false;
        }
        emscripten_webgl_make_context_current(ctx_);
        log("Platform: WebGL 1 on the page's canvas");
        renderer_ = std::make_unique<GlRenderer>();
        if (!renderer_->ok()) {
            logWarning("Platform: the GL renderer did not start");
            return false;
        }
        updateSizes();
        Director::get().setRenderer(renderer_.get());
        listen();
        if (cfg.audio) {
            // The page's audio starts suspended until the first gesture (the
            // page resumes it then); what plays before waits in the mixer.
            if (auto b = makeSdlAudioBackend()) {
                Audio::get().setBackend(std::move(b));
                ownsAudio_ = true;
            }
        }
        return true;
    }

    // Input comes as the page's events arrive (listen()); here the canvas
    // follows the page's size and pixel ratio.
    void pumpEvents(const PlatformEvents& ev) override {
        if (updateSizes() && ev.onResize) ev.onResize(cssW_, cssH_);
    }

    void renderFrame() override {
        emscripten_webgl_make_context_current(ctx_);
        if (!renderer_->frameOpen()) drawScene();
        renderer_->endFrame();
        // The page shows what was drawn when this callback returns; the
        // drawing buffer is cleared after it.
        renderer_->setBackBufferAge(0);
    }

    bool screenshot(const std::string& path) override {
        emscripten_webgl_make_context_current(ctx_);
        drawScene();
        renderer_->endFrame();
        std::vector<uint8_t> px = renderer_->readPixels(0, 0, drawW_, drawH_, true);
        return savePixelsAsPng(px, drawW_, drawH_, false, path);
    }

    Size windowPixels() const override { return Size(float(cssW_), float(cssH_)); }

    double nowSeconds() const override { return emscripten_get_now() / 1000.0; }

private:
    // The canvas's size on the page (CSS pixels: touches arrive in them)
    // and its drawing buffer at the capped pixel ratio. True if changed.
    bool updateSizes() {
        double cw = 0, ch = 0;
        emscripten_get_element_css_size(kCanvas, &cw, &ch);
        const double ratio = std::clamp(emscripten_get_device_pixel_ratio(), 1.0, kMaxPixelRatio);
        const int w = std::max(1, int(std::lround(cw))), h = std::max(1, int(std::lround(ch)));
        const int dw = std::max(1, int(std::lround(cw * ratio))),
                  dh = std::max(1, int(std::lround(ch * ratio)));
        if (w == cssW_ && h == cssH_ && dw == drawW_ && dh == drawH_) return false;
        cssW_ = w;
        cssH_ = h;
        drawW_ = dw;
        drawH_ = dh;
        emscripten_set_canvas_element_size(kCanvas, drawW_, drawH_);
        Director::get().setFrameSize(Size(float(cssW_), float(cssH_)));
        renderer_->setViewportSize(drawW_, drawH_);
        log("Platform: canvas %dx%d, drawn at %dx%d", cssW_, cssH_, drawW_, drawH_);
        return true;
    }

    void drawScene() {
        renderer_->beginFrame(drawW_, drawH_);
        if (Scene* s = Director::get().runningScene()) s->visit(*renderer_, Affine::identity(), 255);
        renderer_->flush();
    }

    // --- input: the page's events go to the director as they come ---------

    void listen() {
        current = this;
        listenForTouches();
        emscripten_set_mousedown_callback(kCanvas, this, true, onMouse);
        // Moves and the release are followed past the canvas's edge.
        emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, onMouse);
        emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, onMouse);
        emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, onKey);
        emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, onKey);
    }

public:
    // The finger that went down first is the touch; others are ignored
    // until it lifts, as the game's one-touch listener takes them. Points
    // come in CSS pixels with their fractions (the page's listeners, below).
    void onTouch(int kind, double id, double x, double y) {
        Director& d = Director::get();
        const Vec2 at(static_cast<float>(x), static_cast<float>(y));
        if (kind == kTouchStart) {
            if (finger_ || mouseDown_) return;
            finger_ = true;
            fingerId_ = id;
            d.queueTouchDown(at);
        } else if (finger_ && id == fingerId_) {
            if (kind == kTouchMove) {
                d.queueTouchMove(at);
            } else {
                // A cancelled touch (the page leaving) ends where it was.
                finger_ = false;
                d.queueTouchUp(at);
            }
        }
    }
    static WebPlatform* current;

private:
    static EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* self) {
        auto& p = *static_cast<WebPlatform*>(self);
        Director& d = Director::get();
        // Relative to the canvas, also when the event comes from the window.
        const Vec2 at = p.onCanvas(*e);
        switch (type) {
            case EMSCRIPTEN_EVENT_MOUSEDOWN:
                if (e->button != 0 || p.mouseDown_ || p.finger_) return false;
                p.mouseDown_ = true;
                d.queueTouchDown(at);
                return true;
            case EMSCRIPTEN_EVENT_MOUSEMOVE:
                if (p.mouseDown_) d.queueTouchMove(at);
                return false;
            case EMSCRIPTEN_EVENT_MOUSEUP:
                if (e->button != 0 || !p.mouseDown_) return false;
                p.mouseDown_ = false;
                d.queueTouchUp(at);
                return true;
            default: return false;
        }
    }

    // A window event's point on the canvas (its target may be another element).
    Vec2 onCanvas(const EmscriptenMouseEvent& e) const {
        const double x = EM_ASM_DOUBLE({ return Module.canvas.getBoundingClientRect().left; });
        const double y = EM_ASM_DOUBLE({ return Module.canvas.getBoundingClientRect().top; });
        return Vec2(float(e.clientX - x), float(e.clientY - y));
    }

    static EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void*) {
        if (!isBackKey(*e)) return false;
        Director& d = Director::get();
        if (type == EMSCRIPTEN_EVENT_KEYDOWN && !e->repeat) d.queueKeyDown(KeyCode::Back);
        if (type == EMSCRIPTEN_EVENT_KEYUP) d.queueKeyUp(KeyCode::Back);
        return true;  // Backspace must not leave the page
    }

    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ctx_ = 0;
    std::unique_ptr<GlRenderer> renderer_;
    int cssW_ = 0, cssH_ = 0, drawW_ = 0, drawH_ = 0;
    bool finger_ = false, mouseDown_ = false, ownsAudio_ = false;
    double fingerId_ = 0;
};

WebPlatform* WebPlatform::current = nullptr;

}  // namespace

std::unique_ptr<Platform> Platform::create(const PlatformConfig& cfg) {
    auto p = std::make_unique<WebPlatform>();
    if (!p->open(cfg)) return nullptr;
    return p;
}

bool Platform::displayAvailable() { return true; }

}  // namespace eng

extern "C" EMSCRIPTEN_KEEPALIVE void lovrelle_web_touch(int kind, double id, double x, double y) {
    if (eng::WebPlatform::current) eng::WebPlatform::current->onTouch(kind, id, x, y);
}
