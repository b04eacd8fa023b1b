// The browser host (host/web_host.h). Each call is traced as the desktop
// host traces it, so a web run's trace reads as a desktop run's.

#include "host/web_host.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/trace.h"
#include "host/desktop_host.h"

namespace host {
namespace {

// Calls whose work is the phone app's own (its promotion button and popup,
// its ads); a page shows nothing for them.
bool isPromotion(const std::string& method) {
    return method == "showMore" || method == "hideMore" || method == "mainScreenTrue" ||
           method == "mainScreenFalse";
}

// "Camera_Image_Save.png" with number 3 -> "Camera_Image_Save-003.png".
std::string numberedName(const std::string& name, long number) {
    const auto dot = name.find_last_of('.');
    char digits[24];
    std::snprintf(digits, sizeof digits, "-%03ld", number);
    if (dot == std::string::npos || dot == 0) return name + digits;
    return name.substr(0, dot) + digits + name.substr(dot);
}

class WebHost final : public Host {
public:
    WebHost(std::unique_ptr<Browser> browser, std::string writable)
        : browser_(std::move(browser)), writable_(std::move(writable)) {
        if (!writable_.empty() && writable_.back() != '/') writable_ += '/';
    }

    void call(const std::string& method, const std::string& arg) override {
        eng::traceEmit("host", {{"call", method}, {"arg", arg}});
        if (method == "SaveImageAndroidJNI") {
            if (auto png = picture(arg, "shared")) browser_->share(*png, arg);
        } else if (method == "SaveImageToGallery") {
            saveToGallery(arg);
        } else if (method == "sendScreen") {
            eng::log("host: analytics screen \"%s\" not sent (the page sends nothing)", arg.c_str());
        } else if (isPromotion(method)) {
            eng::log("host: %s: no promotions or ads in the page", method.c_str());
        } else if (method == "getInstance") {
            eng::log("host: getInstance: a web page has nothing to close; the game stays");
        } else {
            eng::log("host: %s(%s)", method.c_str(), arg.c_str());
        }
    }

    std::string deviceLanguage() override {
        std::string code = languageFromBrowser(browser_->languages());
        eng::traceEmit("host", {{"call", "getCurrentLanguage"}, {"arg", ""}, {"result", code}});
        return code;
    }

    void messageBox(const std::string& title, const std::string& text) override {
        eng::log("host: message box \"%s\": %s", title.c_str(), text.c_str());
    }

private:
    // A picture the game saved in the writable folder, by its plain name.
    std::optional<std::vector<unsigned char>> picture(const std::string& name, const char* what) const {
        if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
            eng::log("host: \"%s\" not %s (not a plain file name)", name.c_str(), what);
            return std::nullopt;
        }
        std::string why;
        auto png = eng::Files::readRegularPath(writable_ + name, why);
        if (!png) eng::log("host: %s not %s (cannot read it: %s)", name.c_str(), what, why.c_str());
        return png;
    }

    // Every photo is downloaded under a number one past the last one, kept
    // in the writable folder (and so across visits), so that no download
    // takes the name of an earlier one.
    void saveToGallery(const std::string& name) {
        auto png = picture(name, "saved to the gallery");
        if (!png) return;
        const long number = lastGalleryNumber() + 1;
        const std::string text = std::to_string(number) + "\n";
        std::string why;
        if (!eng::Files::writePath(writable_ + kWebGalleryNumberFile, {text.begin(), text.end()}, why))
            eng::log("host: the gallery number %ld not kept (%s)", number, why.c_str());
        const std::string as = numberedName(name, number);
        eng::log("host: saved %s to the gallery as the download %s", name.c_str(), as.c_str());
        browser_->download(*png, as);
    }

    long lastGalleryNumber() const {
        std::string why;
        auto bytes = eng::Files::readRegularPath(writable_ + kWebGalleryNumberFile, why);
        if (!bytes || bytes->empty() || bytes->size() > 16) return 0;
        const std::string text(bytes->begin(), bytes->end());
        char* end = nullptr;
        const long n = std::strtol(text.c_str(), &end, 10);
        return (n > 0 && end && (*end == '\n' || *end == 0)) ? n : 0;
    }

    std::unique_ptr<Browser> browser_;
    std::string writable_;
};

}  // namespace

std::string languageFromBrowser(const std::vector<std::string>& languages) {
    return languages.empty() ? "en" : languageFromLocale(languages.front());
}

std::unique_ptr<Host> makeWebHost(std::unique_ptr<Browser> browser, const std::string& writableDir) {
    return std::make_unique<WebHost>(std::move(browser), writableDir);
}

}  // namespace host
