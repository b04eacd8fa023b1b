// The desktop host: plays the part of the phone activity. Promotion and
// analytics calls and share requests are recorded (trace and log), the
// gallery is a folder (the user's Pictures/Lovrelle) that keeps a numbered
// copy of every picture saved to it, the device language is the --lang
// option or the user's locale, and message boxes never block.

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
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

// Copies of "Photo.png" are "Photo-000001.png", "Photo-000002.png", ...:
// the number is zero-padded wide enough that the names sort in the order
// the copies were taken.
constexpr int kGalleryDigits = 6;
// Numbers of more digits than this are not counted (too large to add one to).
constexpr size_t kMaxCountedDigits = 18;

// The gallery keeps every picture, as a phone's does: each copy takes the
// number one past the highest already there. When that cannot be counted on
// (a planted name with a number too large to go on from), it takes the
// lowest number nobody has, so a copy is always possible.
std::string nextGalleryName(const std::string& dir, const std::string& name) {
    const auto dot = name.find_last_of('.');
    const std::string stem = name.substr(0, dot) + "-";
    const std::string ext = dot == std::string::npos ? "" : name.substr(dot);
    unsigned long long highest = 0;
    bool uncounted = false;
    std::vector<unsigned long long> taken;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            const std::string n = e->d_name;
            if (n.size() <= stem.size() + ext.size() || n.compare(0, stem.size(), stem) != 0 ||
                n.compare(n.size() - ext.size(), ext.size(), ext) != 0)
                continue;
            std::string digits = n.substr(stem.size(), n.size() - stem.size() - ext.size());
            if (digits.find_first_not_of("0123456789") != std::string::npos) continue;
            digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
            if (digits.size() > kMaxCountedDigits) {
                uncounted = true;
                continue;
            }
            taken.push_back(std::stoull(digits));
            highest = std::max(highest, taken.back());
        }
        ::closedir(d);
    }
    unsigned long long next = highest + 1;
    if (uncounted) {
        std::sort(taken.begin(), taken.end());
        next = 1;
        for (unsigned long long t : taken)
            if (t == next) ++next;
    }
    char number[32];
    std::snprintf(number, sizeof number, "%0*llu", kGalleryDigits, next);
    return stem + number + ext;
}

// One variable of user-dirs.dirs (lines NAME="$HOME/folder" or
// NAME="/folder"; the last one counts, as when the shell reads the file).
std::optional<std::string> userDirsValue(const std::string& file, const std::string& name,
                                         const std::string& home) {
    auto bytes = eng::Files::readPath(file);  // often a link into a dotfiles folder
    if (!bytes) return std::nullopt;
    std::optional<std::string> found;
    std::string text(bytes->begin(), bytes->end());
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (line.compare(0, name.size() + 1, name + "=") != 0) continue;
        std::string v = line.substr(name.size() + 1);
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        if (v.compare(0, 5, "$HOME") == 0 && (v.size() == 5 || v[5] == '/')) v = home + v.substr(5);
        if (!v.empty() && v[0] == '/') found = v;
    }
    return found;
}

class DesktopHost final : public Host {
public:
    DesktopHost(std::string lang, std::string writable, std::string gallery, bool quietGallery)
        : lang_(std::move(lang)),
          writable_(withSlash(std::move(writable))),
          gallery_(withSlash(std::move(gallery))),
          quietGallery_(quietGallery) {
        // Copies into the gallery a killed launch left half made.
        if (!gallery_.empty()) eng::Files::removeLeftoverTemporaries(gallery_);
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
        const std::string& dir = gallery_;
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        if (!std::filesystem::is_directory(dir, ec)) {
            eng::logWarning("host: %s not saved to the gallery (cannot create the folder %s: %s)",
                            name.c_str(), dir.c_str(), ec ? ec.message().c_str() : "not a folder");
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
            const std::string copy = nextGalleryName(dir, name);
            const std::string to = dir + copy;
            if (eng::Files::writePath(to, *bytes, why, eng::Files::Existing::Keep)) {
                eng::logLine("photo saved: " + to,
                             quietGallery_ ? eng::LogLevel::Debug : eng::LogLevel::Info);
                // Named by the folder it is in: the trace holds no path of this machine.
                eng::traceEmit("file", {{"folder", "gallery"}, {"path", copy}});
                return;
            }
            if (::access(to.c_str(), F_OK) != 0) break;  // not a lost race
        }
        eng::logWarning("host: %s not saved to the gallery (%s)", name.c_str(), why.c_str());
    }

    std::string lang_;
    std::string writable_;
    std::string gallery_;
    bool quietGallery_;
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

std::string picturesFolder() {
    const char* h = std::getenv("HOME");
    const std::string home = h && h[0] == '/' ? h : std::filesystem::temp_directory_path().string();
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string dirs =
        (config && config[0] == '/' ? std::string(config) : home + "/.config") + "/user-dirs.dirs";
    if (auto v = userDirsValue(dirs, "XDG_PICTURES_DIR", home)) return *v;
    if (const char* env = std::getenv("XDG_PICTURES_DIR"); env && env[0] == '/') return env;
    return home + "/Pictures";
}

std::unique_ptr<Host> makeDesktopHost(const std::string& lang, const std::string& writableDir,
                                      const std::string& galleryDir, bool quietGallery) {
    return std::make_unique<DesktopHost>(lang, writableDir, galleryDir, quietGallery);
}

}  // namespace host
