// The bridge to the app's host (the phone activity, or the desktop host).
// The game calls out through Host; the host calls back through the game's
// native callbacks (Classes/base/host_bridge.h), always on the engine thread.
#pragma once

#include <memory>
#include <string>

namespace host {

class Host {
public:
    virtual ~Host() = default;
    // Static method call on the host: the host method's name and a string
    // argument (may be empty). Every call is emitted as the "host" trace
    // event {"call", "arg"}.
    virtual void call(const std::string& method, const std::string& arg) = 0;
    // The device's two-letter language code.
    virtual std::string deviceLanguage() = 0;
    // Shows a message box without blocking (a notice in the window, a log
    // line headless).
    virtual void messageBox(const std::string& title, const std::string& text) = 0;
};

Host& current();
void install(std::unique_ptr<Host> h);

// The desktop host: language from `lang` (else the user's locale), gallery
// copies in `galleryDir` (made as needed; each one said on the console
// unless `quietGallery`, for a folder removed at exit), share requests and
// promotion and analytics calls recorded (trace + log), the language
// question traced.
std::unique_ptr<Host> makeDesktopHost(const std::string& lang, const std::string& writableDir,
                                      const std::string& galleryDir, bool quietGallery = false);

}  // namespace host
