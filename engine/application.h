// The application object the engine drives: one per process, created by the
// game's native entry. The desktop program (or a phone host) asks it for the
// GL context attributes, calls didFinishLaunching once the GL surface exists,
// and the background / foreground calls as focus changes. Before it opens the
// GL surface, a host starts decoding the pictures the first frame shows
// (firstPictures), which then come in while the surface is made.
#pragma once

#include <string>
#include <vector>

#include "engine/platform.h"

namespace eng {

class Application {
public:
    Application();
    virtual ~Application();
    // The one instance (null before the native entry ran).
    static Application* instance();

    virtual void glContextAttributes(PlatformConfig& cfg) { (void)cfg; }
    // Content names of the pictures the first scene shows at once.
    virtual std::vector<std::string> firstPictures() const { return {}; }
    // Starts decoding them (a host calls it before opening the GL surface).
    void loadFirstPictures() const;
    virtual bool didFinishLaunching() = 0;
    virtual void didEnterBackground() = 0;
    virtual void willEnterForeground() = 0;
};

}  // namespace eng
