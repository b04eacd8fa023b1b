// The desktop platform: an SDL window with a GL ES 2 context (or SDL's
// offscreen driver with no display), the event pump, the GL renderer and the
// SDL_mixer audio backend. The game and its tests never include SDL.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/input.h"
#include "engine/math.h"

namespace eng {

struct PlatformConfig {
    std::string title = "Game";
    int width = 1024, height = 768;
    bool headless = false;  // SDL offscreen video + dummy audio
    bool audio = true;      // open the audio device (dummy when headless)
    bool vsync = true;
    // Shrinks a window that would not fit the screen's usable area to fit
    // it, keeping its shape (the default size; a size asked for is kept).
    bool fitScreen = false;
    // Starts in desktop full screen (F11 or Alt+Enter toggles it in a window).
    bool fullscreen = false;
    // GL context attributes the application asks for.
    int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8;
};

// Keys the desktop program answers itself; the game never sees them (Esc
// and Backspace go to the director as the back key; F11 and Alt+Enter
// toggle full screen in the platform).
enum class DesktopKey { F12 };

struct PlatformEvents {
    std::function<void()> onQuit;
    std::function<void()> onFocusLost;
    std::function<void()> onFocusGained;
    std::function<void(int w, int h)> onResize;
    std::function<void(DesktopKey key)> onDesktopKey;  // pressed, not repeated
};

class Platform {
public:
    static std::unique_ptr<Platform> create(const PlatformConfig& cfg);  // null on failure (logged)
    virtual ~Platform() = default;
    // Whether a display can be opened (false: no X / Wayland). When it can,
    // the video started for the answer is the one the window opens on.
    static bool displayAvailable();
    // Feeds mouse as touches and Esc / Backspace as the back key into the
    // director's queue; calls the events.
    virtual void pumpEvents(const PlatformEvents& ev) = 0;
    // Draws the director's running scene and presents it.
    virtual void renderFrame() = 0;
    // The last drawn frame as PNG (window pixels), saved whole or not at all
    // (savePixelsAsPng).
    virtual bool screenshot(const std::string& path) = 0;
    virtual Size windowPixels() const = 0;
    // The window's title (nothing without a window).
    virtual void setTitle(const std::string& /*title*/) {}
    virtual double nowSeconds() const = 0;
};

}  // namespace eng
