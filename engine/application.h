// The application object the engine drives: one per process, created by the
// game's native entry. The desktop program (or a phone host) asks it for the
// GL context attributes, calls didFinishLaunching once the GL surface exists,
// and the background / foreground calls as focus changes.
#pragma once

#include "engine/platform.h"

namespace eng {

class Application {
public:
    Application();
    virtual ~Application();
    // The one instance (null before the native entry ran).
    static Application* instance();

    virtual void glContextAttributes(PlatformConfig& cfg) { (void)cfg; }
    virtual bool didFinishLaunching() = 0;
    virtual void didEnterBackground() = 0;
    virtual void willEnterForeground() = 0;
};

}  // namespace eng
