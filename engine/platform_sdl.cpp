// The desktop platform on SDL2: window + GL ES 2 context, event pump (mouse
// as the one touch, Esc / Backspace as the back key), drawing and
// presenting frames (only what changed, where the window system keeps the
// back buffer or tells its age), and the SDL_mixer audio backend.
#include <SDL2/SDL.h>
#include <GLES2/gl2.h>
#include <dlfcn.h>
#include <malloc.h>

#include <algorithm>
#include <cstdlib>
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

bool isVirtualDriver(const char* name) {
    return !name || std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "dummy") == 0 ||
           std::strcmp(name, "evdev") == 0;
}

// libwayland prints an "error:" line of its own when it has no folder to
// look for a compositor in; SDL asks it whenever there is no X display.
bool waylandReachable() {
    const char* named = std::getenv("WAYLAND_DISPLAY");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return (named && named[0] == '/') || (runtime && runtime[0] == '/');
}

// Without a Wayland session SDL tries every other driver it has, in its order.
void skipWaylandDriver() {
    std::string others;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* name = SDL_GetVideoDriver(i);
        if (!name || std::strcmp(name, "wayland") == 0) continue;
        if (!others.empty()) others += ',';
        others += name;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, others.c_str());
}

// Whether a space-separated extension list names `ext`.
bool hasExtension(const char* list, const char* ext) {
    const size_t n = std::strlen(ext);
    for (const char* p = list ? std::strstr(list, ext) : nullptr; p; p = std::strstr(p + n, ext))
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

// How frames reach the window, and what the back buffer holds after.
enum class Present {
    Swap,         // swapped; the back buffer's content is unknown
    SwapWithAge,  // swapped; the driver says how old the back buffer is
    CopyRects,    // what changed is copied to the window; the back buffer stays
};

// The window system's calls that tell a back buffer's age or present part
// of it, looked up in the GLX or EGL library SDL has loaded (neither is
// linked: SDL chooses one at run time).
struct WindowSystem {
    Present present = Present::Swap;
    const char* api = "";
    void* display = nullptr;
    unsigned long drawable = 0;  // GLX
    void* surface = nullptr;     // EGL
    void (*copySubBuffer)(void*, unsigned long, int, int, int, int) = nullptr;
    void (*queryDrawable)(void*, unsigned long, int, unsigned*) = nullptr;  // GLX
    unsigned (*querySurface)(void*, void*, int, int*) = nullptr;            // EGL

    // The one of the current context: GLX's buffer age, else its copy of
    // part of the back buffer, else EGL's buffer age, else plain swaps.
    static WindowSystem find() {
        WindowSystem w;
        if (void* glx = dlopen("libGLX.so.0", RTLD_LAZY | RTLD_NOLOAD)) w.findGlx(glx);
        if (w.present == Present::Swap)
            if (void* egl = dlopen("libEGL.so.1", RTLD_LAZY | RTLD_NOLOAD)) w.findEgl(egl);
        return w;
    }

    // The back buffer's age after a swap (0: unknown).
    int backBufferAge() const {
        if (queryDrawable) {
            unsigned age = 0;
            queryDrawable(display, drawable, 0x20F4 /* GLX_BACK_BUFFER_AGE_EXT */, &age);
            return int(age);
        }
        int age = 0;
        if (querySurface && !querySurface(display, surface, 0x313D /* EGL_BUFFER_AGE_EXT */, &age)) return 0;
        return age;
    }

    // The drawable's size as the window system has it now (false: unknown).
    // It may lag behind the size SDL reports.
    bool drawableSize(int& w, int& h) const {
        if (queryDrawable) {
            unsigned uw = 0, uh = 0;
            queryDrawable(display, drawable, 0x801D /* GLX_WIDTH */, &uw);
            queryDrawable(display, drawable, 0x801E /* GLX_HEIGHT */, &uh);
            w = int(uw);
            h = int(uh);
            return uw > 0 && uh > 0;
        }
        return querySurface && querySurface(display, surface, 0x3057 /* EGL_WIDTH */, &w) &&
               querySurface(display, surface, 0x3056 /* EGL_HEIGHT */, &h);
    }

private:
    template <typename F>
    static F symbol(void* lib, const char* name) {
        return reinterpret_cast<F>(dlsym(lib, name));
    }

    void findGlx(void* lib) {
        auto currentContext = symbol<void* (*)()>(lib, "glXGetCurrentContext");
        auto currentDisplay = symbol<void* (*)()>(lib, "glXGetCurrentDisplay");
        auto currentDrawable = symbol<unsigned long (*)()>(lib, "glXGetCurrentDrawable");
        auto queryContext = symbol<int (*)(void*, void*, int, int*)>(lib, "glXQueryContext");
        auto extensions = symbol<const char* (*)(void*, int)>(lib, "glXQueryExtensionsString");
        auto procAddress = symbol<void* (*)(const unsigned char*)>(lib, "glXGetProcAddressARB");
        void* ctx = currentContext ? currentContext() : nullptr;
        if (!ctx || !currentDisplay || !currentDrawable || !queryContext || !extensions || !procAddress)
            return;
        display = currentDisplay();
        drawable = currentDrawable();
        int screen = 0;
        queryContext(display, ctx, 0x800C /* GLX_SCREEN */, &screen);
        const char* list = extensions(display, screen);
        auto proc = [&](const char* name) {
            return procAddress(reinterpret_cast<const unsigned char*>(name));
        };
        queryDrawable = reinterpret_cast<decltype(queryDrawable)>(proc("glXQueryDrawable"));
        if (hasExtension(list, "GLX_EXT_buffer_age") && queryDrawable) {
            present = Present::SwapWithAge;
            api = "GLX_EXT_buffer_age";
        } else if (hasExtension(list, "GLX_MESA_copy_sub_buffer") &&
                   (copySubBuffer =
                        reinterpret_cast<decltype(copySubBuffer)>(proc("glXCopySubBufferMESA")))) {
            present = Present::CopyRects;
            api = "GLX_MESA_copy_sub_buffer";
        }
    }

    void findEgl(void* lib) {
        auto currentDisplay = symbol<void* (*)()>(lib, "eglGetCurrentDisplay");
        auto currentSurface = symbol<void* (*)(int)>(lib, "eglGetCurrentSurface");
        auto queryString = symbol<const char* (*)(void*, int)>(lib, "eglQueryString");
        querySurface = symbol<decltype(querySurface)>(lib, "eglQuerySurface");
        display = currentDisplay ? currentDisplay() : nullptr;
        surface = display && currentSurface ? currentSurface(0x3059 /* EGL_DRAW */) : nullptr;
        if (surface && queryString && querySurface &&
            hasExtension(queryString(display, 0x3055 /* EGL_EXTENSIONS */), "EGL_EXT_buffer_age")) {
            present = Present::SwapWithAge;
            api = "EGL_EXT_buffer_age";
        } else if (!surface) {
            querySurface = nullptr;  // kept with a surface: its size
        }
    }
};

KeyCode mapKey(SDL_Keycode k) {
    switch (k) {
        case SDLK_ESCAPE:
        case SDLK_BACKSPACE:
        case SDLK_AC_BACK: return KeyCode::Back;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return KeyCode::Enter;
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_LEFT: return KeyCode::Left;
        case SDLK_RIGHT: return KeyCode::Right;
        case SDLK_UP: return KeyCode::Up;
        case SDLK_DOWN: return KeyCode::Down;
        default: return KeyCode::Other;
    }
}

class SdlPlatform : public Platform {
public:
    ~SdlPlatform() override {
        Director& d = Director::get();
        if (d.renderer() == renderer_.get()) d.setRenderer(nullptr);
        if (ctx_) SDL_GL_MakeCurrent(window_, ctx_);
        renderer_.reset();
        if (ctx_) SDL_GL_DeleteContext(ctx_);
        if (window_) SDL_DestroyWindow(window_);
        if (ownsAudio_) {
            // The backend closes the device; keep the game's facade usable.
            Audio::get().setBackend(makeNullAudioBackend());
        }
        // The video subsystem stays up: unloading the GL driver at exit hides
        // its own allocations from leak checkers and gains nothing.
    }

    bool open(const PlatformConfig& cfg) {
        if (cfg.headless) {
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
        }
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
            logWarning("Platform: cannot start video: %s", SDL_GetError());
            return false;
        }
        const char* driver = SDL_GetCurrentVideoDriver();
        log("Platform: %s video", driver ? driver : "no");
        if (!cfg.headless && isVirtualDriver(driver)) {
            // SDL falls back to a driver without a screen when the display
            // cannot be reached: a window nobody can see is a failure.
            logWarning("Platform: no display could be opened for the window");
            return false;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, cfg.red);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, cfg.green);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, cfg.blue);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, cfg.alpha);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, cfg.depth);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, cfg.stencil);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

        int width = cfg.width, height = cfg.height;
        SDL_Rect usable;
        if (cfg.fitScreen && !cfg.headless && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 &&
            usable.h > 0 && (width > usable.w || height > usable.h)) {
            const double k = std::min(double(usable.w) / width, double(usable.h) / height);
            width = std::max(1, int(width * k));
            height = std::max(1, int(height * k));
            log("Platform: the screen is smaller than %dx%d: the window is %dx%d", cfg.width, cfg.height,
                width, height);
        }
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (cfg.headless) flags |= SDL_WINDOW_HIDDEN;
        window_ = SDL_CreateWindow(cfg.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                   height, flags);
        if (!window_) {
            logWarning("Platform: cannot create the window: %s", SDL_GetError());
            return false;
        }
        ctx_ = SDL_GL_CreateContext(window_);
        if (!ctx_) {
            logWarning("Platform: cannot create a GL ES 2 context: %s", SDL_GetError());
            return false;
        }
        SDL_GL_MakeCurrent(window_, ctx_);
        if (cfg.vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
        if (!cfg.vsync) SDL_GL_SetSwapInterval(0);

        renderer_ = std::make_unique<GlRenderer>();
        if (!renderer_->ok()) {
            logWarning("Platform: the GL renderer did not start");
            return false;
        }
        if (cfg.fullscreen && !cfg.headless) setFullscreen(true);
        updateSizes();
        Director::get().setRenderer(renderer_.get());
        // In a window, a frame may draw only what changed when the back
        // buffer keeps what was drawn before.
        if (!cfg.headless) {
            ws_ = WindowSystem::find();
            if (ws_.present != Present::Swap) log("Platform: frames redraw what changed (%s)", ws_.api);
        }

        if (cfg.audio) {
            if (auto b = makeSdlAudioBackend()) {
                Audio::get().setBackend(std::move(b));
                ownsAudio_ = true;
            }
        }
        return true;
    }

    void pumpEvents(const PlatformEvents& ev) override {
        if (firstFrameShown_ && !restLoading_) {
            // The first frame is on screen: the media libraries nothing has
            // needed yet open now, beside the frames, before a scene needs
            // one. (Earlier, they would slow the way to that frame.)
            restLoading_ = true;
            media::startLoading();
        }
        Director& d = Director::get();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT:
                    if (ev.onQuit) ev.onQuit();
                    break;
                // The left button is the finger; the director keeps it to
                // one at a time and drops a move or lift without a press.
                case SDL_MOUSEBUTTONDOWN:
                    if (e.button.button == SDL_BUTTON_LEFT)
                        d.queueTouchDown(Vec2(float(e.button.x), float(e.button.y)));
                    break;
                case SDL_MOUSEMOTION:
                    if (e.motion.state & SDL_BUTTON_LMASK)
                        d.queueTouchMove(Vec2(float(e.motion.x), float(e.motion.y)));
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (e.button.button == SDL_BUTTON_LEFT)
                        d.queueTouchUp(Vec2(float(e.button.x), float(e.button.y)));
                    break;
                case SDL_KEYDOWN:
                    if (ev.onDesktopKey && !e.key.repeat && e.key.keysym.sym == SDLK_F12)
                        ev.onDesktopKey(DesktopKey::F12);
                    if (isFullscreenKey(e.key.keysym)) {
                        if (!e.key.repeat) setFullscreen(!fullscreen());
                        break;
                    }
                    if (!e.key.repeat) d.queueKeyDown(mapKey(e.key.keysym.sym));
                    break;
                case SDL_KEYUP: d.queueKeyUp(mapKey(e.key.keysym.sym)); break;
                case SDL_WINDOWEVENT:
                    switch (e.window.event) {
                        case SDL_WINDOWEVENT_FOCUS_LOST:
                            if (focused_) {
                                focused_ = false;
                                if (ev.onFocusLost) ev.onFocusLost();
                            }
                            break;
                        case SDL_WINDOWEVENT_FOCUS_GAINED:
                            if (!focused_) {
                                focused_ = true;
                                if (ev.onFocusGained) ev.onFocusGained();
                            }
                            break;
                        case SDL_WINDOWEVENT_SIZE_CHANGED:
                            // A partial copy goes by the window's new size while the back
                            // buffer keeps the old one until a swap (software GLX: the top
                            // rows stale, or an X error that ends the program). Swaps
                            // follow every size: this window's frames are whole from now on.
                            if (ws_.present == Present::CopyRects) {
                                ws_.present = Present::Swap;
                                log("Platform: the window changed size: frames are drawn whole");
                            }
                            updateSizes();
                            presentsSinceResize_ = 0;
                            // Software GL may draw the first frame after a size change in
                            // the buffer of the old size: the one after it shows the new.
                            showWholeFrames(2);
                            if (ev.onResize) ev.onResize(winW_, winH_);
                            break;
                        case SDL_WINDOWEVENT_EXPOSED:
                            // The window lost what it showed (covered, restored, ...).
                            showWholeFrames(1);
                            break;
                        default: break;
                    }
                    break;
                default: break;
            }
        }
    }

    void renderFrame() override {
        SDL_GL_MakeCurrent(window_, ctx_);
        // The director may already have drawn this frame during its step.
        if (!renderer_->frameOpen()) drawScene();
        renderer_->endFrame();
        switch (ws_.present) {
            case Present::CopyRects:
                for (const GlRenderer::PixelRect& r : renderer_->frameRects())
                    ws_.copySubBuffer(ws_.display, ws_.drawable, r.x, r.y, r.w, r.h);
                renderer_->setBackBufferAge(1);
                break;
            case Present::SwapWithAge:
                SDL_GL_SwapWindow(window_);
                renderer_->setBackBufferAge(ws_.backBufferAge());
                break;
            case Present::Swap: SDL_GL_SwapWindow(window_); break;
        }
        firstFrameShown_ = true;
        presentsSinceResize_ = std::min(presentsSinceResize_ + 1, kBackBuffersAtMost);
        if (wholeFrames_ > 0) {
            // Until the window system's drawable has the new size, frames may
            // go to a buffer of the old one: they stay whole till it has it.
            int w = 0, h = 0;
            if (ws_.drawableSize(w, h) && (w != drawW_ || h != drawH_) && ++framesBehind_ <= kMaxFramesBehind)
                wholeFrames_ = 3;  // this one, then two more
            if (--wholeFrames_ > 0) showWholeFrames(wholeFrames_);
            else framesBehind_ = 0;
        }
    }

    bool screenshot(const std::string& path) override {
        // After a size change a back buffer keeps its old size until it is
        // next presented: go once round all of them before drawing into one.
        while (presentsSinceResize_ < kBackBuffersAtMost) renderFrame();
        SDL_GL_MakeCurrent(window_, ctx_);
        // The back buffer is undefined after a swap: draw the same scene again.
        drawScene();
        renderer_->endFrame();
        std::vector<uint8_t> px = renderer_->readPixels(0, 0, drawW_, drawH_, true);
        return savePixelsAsPng(px, drawW_, drawH_, false, path);
    }

    Size windowPixels() const override { return Size(float(winW_), float(winH_)); }

    void setTitle(const std::string& title) override { SDL_SetWindowTitle(window_, title.c_str()); }

    double nowSeconds() const override {
        return double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency());
    }

private:
    // F11, or Alt+Enter.
    static bool isFullscreenKey(const SDL_Keysym& k) {
        return k.sym == SDLK_F11 || ((k.sym == SDLK_RETURN || k.sym == SDLK_KP_ENTER) && (k.mod & KMOD_ALT));
    }
    bool fullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }
    // Desktop full screen: the window at the display's size, no mode change.
    void setFullscreen(bool on) {
        if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
            logWarning("Platform: cannot %s full screen: %s", on ? "go to" : "leave", SDL_GetError());
    }

    // The next n frames are drawn and presented whole, even if nothing changed.
    void showWholeFrames(int n) {
        wholeFrames_ = std::max(wholeFrames_, n);
        renderer_->setBackBufferAge(0);
        Director::get().invalidateFrame();
    }

    void updateSizes() {
        SDL_GetWindowSize(window_, &winW_, &winH_);
        SDL_GL_GetDrawableSize(window_, &drawW_, &drawH_);
        if (drawW_ <= 0 || drawH_ <= 0) {
            drawW_ = winW_;
            drawH_ = winH_;
        }
        // Touches arrive in window points; the viewport is in drawable pixels.
        Director::get().setFrameSize(Size(float(winW_), float(winH_)));
        renderer_->setViewportSize(drawW_, drawH_);
    }

    void drawScene() {
        renderer_->beginFrame(drawW_, drawH_);
        Director::get().drawScene(*renderer_);
    }

    SDL_Window* window_ = nullptr;
    SDL_GLContext ctx_ = nullptr;
    std::unique_ptr<GlRenderer> renderer_;
    int winW_ = 0, winH_ = 0, drawW_ = 0, drawH_ = 0;
    bool focused_ = true, ownsAudio_ = false;
    bool firstFrameShown_ = false, restLoading_ = false;
    int wholeFrames_ = 0;  // frames still to present whole (showWholeFrames)
    // Frames presented whole while the drawable lagged behind the window's
    // size; a window system that never catches up is not waited for longer.
    int framesBehind_ = 0;
    static constexpr int kMaxFramesBehind = 600;
    // Presents since the last size change (up to the most back buffers a
    // window system keeps: three).
    static constexpr int kBackBuffersAtMost = 3;
    int presentsSinceResize_ = kBackBuffersAtMost;
    WindowSystem ws_;
};

}  // namespace

// Decoded pictures, sounds and the GL driver's copies of textures are
// blocks of hundreds of kilobytes to megabytes that come and go with the
// scenes. malloc's default raises its mmap threshold to the largest block
// freed so far, so after the first scene change such blocks come from the
// heap, whose freed space stays with the process, fragmented between the
// small blocks around it. A fixed threshold gives each large block its own
// mapping, handed back to the system when it is freed. It also fixes the
// heap's trim threshold, at 128 KB: the GL driver's buffers of each draw,
// below the mapping threshold, grow the heap's top and are freed, and the
// top handed back, draw after draw, each time faulting its pages in again.
// Eight megabytes of free top kept end that (four were not enough).
constexpr int kOwnMappingFrom = 256 * 1024;
constexpr int kHeapTopKept = 8 * 1024 * 1024;

std::unique_ptr<Platform> Platform::create(const PlatformConfig& cfg) {
    mallopt(M_MMAP_THRESHOLD, kOwnMappingFrom);
    mallopt(M_TRIM_THRESHOLD, kHeapTopKept);
    auto p = std::make_unique<SdlPlatform>();
    if (!p->open(cfg)) return nullptr;
    return p;
}

bool Platform::displayAvailable() {
    const char* forced = std::getenv("SDL_VIDEODRIVER");
    if (forced && isVirtualDriver(forced)) return false;
    if (!forced && !waylandReachable()) skipWaylandDriver();
    // Without X or Wayland only a console (KMS) display could still work;
    // SDL tells by which driver it manages to start. A real one stays up for
    // the window: stopping and starting SDL's video again lets it miss the
    // X server now and then and fall back to a driver without a screen.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    if (!isVirtualDriver(SDL_GetCurrentVideoDriver())) return true;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
}

}  // namespace eng
