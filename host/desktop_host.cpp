// The desktop host: plays the part of the phone activity. Promotion and
// analytics calls and share requests are recorded (trace and log), the
// gallery is a folder beside the writable folder, the device language is
// the --lang option or the user's locale, and message boxes never block.

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/trace.h"
#include "host/desktop_host.h"
#include "host/host.h"

namespace host {
namespace {

NoticeHandler& noticeHandler() {
    static NoticeHandler h;
    return h;
}

// A plain file name: no folders, no way out of the writable folder.
bool isPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == '\0') return false;
    return true;
}

std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

// "<writable>/../gallery/": the folder beside the writable one.
std::string galleryDirFor(const std::string& writable) {
    std::string w = withSlash(writable);
    if (w.size() > 1) w.pop_back();
    auto slash = w.find_last_of('/');
    if (slash == std::string::npos) return "./gallery/";
    if (slash == 0) return "/gallery/";
    return w.substr(0, slash) + "/gallery/";
}

bool copyFile(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    if (!in) return false;
    std::string tmp = to + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << in.rdbuf();
        if (!out.good()) return false;
    }
    return std::rename(tmp.c_str(), to.c_str()) == 0;
}

class DesktopHost final : public Host {
public:
    DesktopHost(std::string lang, std::string writable)
        : lang_(std::move(lang)), writable_(withSlash(std::move(writable))) {}

    void call(const std::string& method, const std::string& arg) override {
        eng::traceEmit("host", {{"call", method}, {"arg", arg}});
        if (method == "SaveImageToGallery") {
            saveToGallery(arg);
        } else if (method == "SaveImageAndroidJNI") {
            eng::log("host: share sheet requested for %s", arg.c_str());
        } else if (method == "sendScreen") {
            eng::log("host: analytics screen \"%s\"", arg.c_str());
        } else {
            eng::log("host: %s(%s)", method.c_str(), arg.c_str());
        }
    }

    // Traced like the calls out, with the code it answers.
    std::string deviceLanguage() override {
        std::string code = lookUpLanguage();
        eng::traceEmit("host", {{"call", "getCurrentLanguage"}, {"arg", ""}, {"result", code}});
        return code;
    }

    void messageBox(const std::string& title, const std::string& text) override {
        eng::log("host: message box \"%s\": %s", title.c_str(), text.c_str());
        if (noticeHandler()) noticeHandler()(title, text);
    }

private:
    std::string lookUpLanguage() const {
        if (!lang_.empty()) return lang_;
        for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* v = std::getenv(var);
            if (v && *v) return languageFromLocale(v);
        }
        return "en";
    }

    void saveToGallery(const std::string& name) {
        std::string writable = writable_.empty() ? eng::Files::get().writablePath() : writable_;
        if (!isPlainFileName(name)) {
            eng::log("host: gallery refused \"%s\" (not a plain file name)", name.c_str());
            return;
        }
        std::string dir = galleryDirFor(writable);
        if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
            eng::log("host: cannot create gallery folder %s: %s", dir.c_str(), std::strerror(errno));
            return;
        }
        std::string from = withSlash(writable) + name;
        std::string to = dir + name;
        if (!copyFile(from, to)) {
            eng::log("host: gallery copy of %s failed", from.c_str());
            return;
        }
        eng::log("host: saved %s to the gallery", name.c_str());
        eng::Files::get().noteWritten(to);
    }

    std::string lang_;
    std::string writable_;
};

}  // namespace

void setNoticeHandler(NoticeHandler h) { noticeHandler() = std::move(h); }

std::string languageFromLocale(const std::string& locale) {
    if (locale.size() < 2 || locale == "POSIX") return "en";
    if (!std::isalpha(static_cast<unsigned char>(locale[0])) ||
        !std::isalpha(static_cast<unsigned char>(locale[1])))
        return "en";
    if (locale.size() > 2 && std::isalpha(static_cast<unsigned char>(locale[2]))) return "en";
    std::string code;
    code += char(std::tolower(static_cast<unsigned char>(locale[0])));
    code += char(std::tolower(static_cast<unsigned char>(locale[1])));
    return code;
}

std::unique_ptr<Host> makeDesktopHost(const std::string& lang, const std::string& writableDir) {
    return std::make_unique<DesktopHost>(lang, writableDir);
}

}  // namespace host
