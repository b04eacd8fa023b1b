// The desktop host: plays the part of the phone activity. Promotion and
// analytics calls and share requests are recorded (trace and log), the
// gallery is a folder beside the writable folder that keeps a numbered copy
// of every picture saved to it, the device language is
// the --lang option or the user's locale, and message boxes never block.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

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

// The gallery keeps every picture, as a phone's does: a copy of "Photo.png"
// is named "Photo-001.png", "Photo-002.png", ..., each one number past the
// highest already there, so the names sort in the order they were taken.
std::string nextGalleryName(const std::string& dir, const std::string& name) {
    const auto dot = name.find_last_of('.');
    const std::string stem = name.substr(0, dot) + "-";
    const std::string ext = dot == std::string::npos ? "" : name.substr(dot);
    long highest = 0;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            const std::string n = e->d_name;
            if (n.size() <= stem.size() + ext.size() || n.compare(0, stem.size(), stem) != 0 ||
                n.compare(n.size() - ext.size(), ext.size(), ext) != 0)
                continue;
            const std::string digits = n.substr(stem.size(), n.size() - stem.size() - ext.size());
            if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
            highest = std::max(highest, std::stol(digits));
        }
        ::closedir(d);
    }
    char number[24];
    std::snprintf(number, sizeof number, "%03ld", highest + 1);
    return stem + number + ext;
}

class DesktopHost final : public Host {
public:
    DesktopHost(std::string lang, std::string writable)
        : lang_(std::move(lang)), writable_(withSlash(std::move(writable))) {
        // Copies into the gallery a killed launch left half made.
        if (!writable_.empty()) eng::Files::removeLeftoverTemporaries(galleryDirFor(writable_));
    }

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
        const std::string from = withSlash(writable) + name;
        std::string why;
        auto bytes = eng::Files::readRegularPath(from, why);
        if (!bytes) {
            eng::log("host: %s not saved to the gallery (cannot read it: %s)", name.c_str(), why.c_str());
            return;
        }
        // Another copy of the game may take the same number meanwhile: the
        // copy never replaces a picture, it takes the next number.
        for (int attempt = 0; attempt < 3; ++attempt) {
            const std::string to = dir + nextGalleryName(dir, name);
            if (eng::Files::writePath(to, *bytes, why, eng::Files::Existing::Keep)) {
                eng::log("host: saved %s to the gallery as %s", name.c_str(), to.c_str());
                eng::Files::get().noteWritten(to);
                return;
            }
            if (::access(to.c_str(), F_OK) != 0) break;  // not a lost race
        }
        eng::log("host: %s not saved to the gallery (%s)", name.c_str(), why.c_str());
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
