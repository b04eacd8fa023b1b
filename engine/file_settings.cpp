// The file-backed settings store: an XML file of typed entries in the
// writable folder (the settings facade reports the writes). Writes stay in
// memory until flush, which replaces the file atomically (Files::writePath:
// a temporary file, fsync, rename, fsync of the folder), so a kill at any moment
// leaves the old or the new contents on disk.
//
// The store holds a lock on its folder for its lifetime: a second copy of
// the game on the same folder reads the settings but never writes them, so
// two writers cannot undo each other. Only a regular file of bounded size is
// read; a damaged file is kept aside under a name no earlier copy uses, and
// an entry that is not understood is dropped alone.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>

#include <pugixml.hpp>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/settings.h"

namespace eng {
namespace {

// Far above any real settings file; a bigger one is not ours.
constexpr off_t kMaxFileBytes = 1 << 20;
// Damaged copies kept side by side before the oldest name is reused.
constexpr int kMaxKeptCopies = 20;

enum class Kind { Bool, Int, Float, String };

struct Entry {
    Kind kind = Kind::String;
    std::string text;
};

const char* kindName(Kind k) {
    switch (k) {
        case Kind::Bool: return "bool";
        case Kind::Int: return "int";
        case Kind::Float: return "float";
        case Kind::String: return "string";
    }
    return "string";
}

bool kindFromName(const char* s, Kind& out) {
    static const std::pair<const char*, Kind> names[] = {
        {"bool", Kind::Bool}, {"int", Kind::Int}, {"float", Kind::Float}, {"string", Kind::String}};
    for (const auto& [n, k] : names)
        if (std::strcmp(s, n) == 0) {
            out = k;
            return true;
        }
    return false;
}

std::string floatText(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", double(v));
    return buf;
}

std::string folderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool readAll(int fd, std::string& out) {
    char buf[16384];
    while (true) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        out.append(buf, size_t(n));
        if (out.size() > size_t(kMaxFileBytes)) return true;  // grew while read; the caller refuses it
    }
}

class FileSettings final : public SettingsStore {
public:
    explicit FileSettings(std::string path) : path_(std::move(path)) {
        lock();
        load();
    }
    ~FileSettings() override {
        if (lockFd_ >= 0) ::close(lockFd_);
    }

    bool getBool(const std::string& key, bool def) const override {
        const Entry* e = find(key);
        if (!e) return def;
        if (e->text == "true") return true;
        if (e->text == "false") return false;
        char* end = nullptr;
        long v = std::strtol(e->text.c_str(), &end, 10);
        return (end && *end == 0 && !e->text.empty()) ? v != 0 : def;
    }
    int getInt(const std::string& key, int def) const override {
        const Entry* e = find(key);
        if (!e) return def;
        if (e->kind == Kind::Bool) return e->text == "true" ? 1 : 0;
        char* end = nullptr;
        double v = std::strtod(e->text.c_str(), &end);
        if (e->text.empty() || !end || *end != 0) return def;
        if (v > 2147483647.0 || v < -2147483648.0) return def;
        return int(v);
    }
    float getFloat(const std::string& key, float def) const override {
        const Entry* e = find(key);
        if (!e) return def;
        if (e->kind == Kind::Bool) return e->text == "true" ? 1.0f : 0.0f;
        char* end = nullptr;
        float v = std::strtof(e->text.c_str(), &end);
        return (e->text.empty() || !end || *end != 0) ? def : v;
    }
    std::string getString(const std::string& key, const std::string& def) const override {
        const Entry* e = find(key);
        return e ? e->text : def;
    }

    void setBool(const std::string& key, bool v) override { put(key, Kind::Bool, v ? "true" : "false"); }
    void setInt(const std::string& key, int v) override { put(key, Kind::Int, std::to_string(v)); }
    void setFloat(const std::string& key, float v) override { put(key, Kind::Float, floatText(v)); }
    void setString(const std::string& key, const std::string& v) override { put(key, Kind::String, v); }

    bool keepsChanges() const override { return !readOnly_; }

    void flush() override {
        if (!dirty_ || readOnly_) return;
        std::string why;
        if (writeFile(why)) {
            dirty_ = false;
            failLogged_ = false;
        } else if (!failLogged_) {
            failLogged_ = true;
            logWarning("settings: could not write %s (%s); changes kept in memory", path_.c_str(),
                       why.c_str());
        }
    }

private:
    const Entry* find(const std::string& key) const {
        auto it = entries_.find(key);
        return it == entries_.end() ? nullptr : &it->second;
    }

    void put(const std::string& key, Kind k, std::string text) {
        Entry& e = entries_[key];
        if (e.kind != k || e.text != text) dirty_ = true;
        e.kind = k;
        e.text = std::move(text);
    }

    // One writer per folder. flock is tied to the open folder, so a copy
    // that dies leaves no stale lock behind.
    void lock() {
        const std::string dir = folderOf(path_);
        lockFd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (lockFd_ < 0) return;  // no folder: the first flush reports it
        if (::flock(lockFd_, LOCK_EX | LOCK_NB) == 0) {
            removeLeftoverTemporaries();
            return;
        }
        ::close(lockFd_);
        lockFd_ = -1;
        readOnly_ = true;
        logWarning("settings: another copy of the game is using %s; this copy will not save settings",
                   dir.c_str());
    }

    // Temporary files of writers killed before their rename.
    void removeLeftoverTemporaries() const {
        namespace fs = std::filesystem;
        // Files::writePath's hidden ".settings.xml.tmp-*", and the visible
        // "settings.xml.tmp-*" that earlier builds wrote.
        const std::string prefix = fs::path(path_).filename().string() + ".tmp";
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(folderOf(path_), ec)) {
            const std::string name = e.path().filename().string();
            if (name.compare(0, prefix.size(), prefix) == 0 ||
                name.compare(0, prefix.size() + 1, "." + prefix) == 0)
                fs::remove(e.path(), ec);
        }
    }

    void load() {
        int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            const int error = errno;
            struct stat here {};
            const bool named = ::lstat(path_.c_str(), &here) == 0;
            // A link to nothing, or a socket: as any other special file.
            if (named && ((error == ENOENT && S_ISLNK(here.st_mode)) || error == ENXIO))
                keepAside("is not a regular file");
            // Absent: first launch, nothing stored yet.
            else if (error != ENOENT)
                logWarning("settings: cannot read %s (%s); using defaults", path_.c_str(),
                           std::strerror(error));
            return;
        }
        struct stat st {};
        std::string text;
        const char* refused = nullptr;
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) refused = "is not a regular file";
        else if (st.st_size > kMaxFileBytes) refused = "is larger than any settings file";
        else if (!readAll(fd, text)) refused = "cannot be read";
        else if (text.size() > size_t(kMaxFileBytes)) refused = "is larger than any settings file";
        ::close(fd);
        if (refused) {
            keepAside(refused);
            return;
        }
        pugi::xml_document doc;
        pugi::xml_parse_result ok = doc.load_buffer(text.data(), text.size());
        pugi::xml_node root = doc.child("settings");
        if (!ok || !root) {
            keepAside(ok ? "is unreadable (unexpected contents)" : "is unreadable (malformed XML)");
            return;
        }
        int index = 0;
        for (pugi::xml_node n : root.children()) {
            ++index;
            Kind k;
            const char* key = n.attribute("key").value();
            const char* why = nullptr;
            if (n.type() != pugi::node_element || std::strcmp(n.name(), "entry") != 0) why = "not an entry";
            else if (!*key) why = "no key";
            else if (!kindFromName(n.attribute("type").value(), k)) why = "unknown type";
            if (why) {
                log("settings: %s: entry %d dropped (%s)", path_.c_str(), index, why);
                continue;
            }
            entries_[key] = Entry{k, n.text().get()};
        }
    }

    // Moves the damaged file out of the way under the first free name, so
    // that earlier copies stay and the next flush can write.
    void keepAside(const char* what) {
        std::string aside;
        for (int i = 1; i <= kMaxKeptCopies; ++i) {
            std::string name = path_ + ".corrupt" + (i == 1 ? "" : "." + std::to_string(i));
            struct stat st {};
            if (::lstat(name.c_str(), &st) != 0 || i == kMaxKeptCopies) {
                aside = std::move(name);
                break;
            }
        }
        const bool moved = !readOnly_ && ::rename(path_.c_str(), aside.c_str()) == 0;
        logWarning("settings: %s %s; using defaults%s%s", path_.c_str(), what, moved ? ", kept as " : "",
                   moved ? aside.c_str() : "");
    }

    std::string serialise() const {
        pugi::xml_document doc;
        pugi::xml_node root = doc.append_child("settings");
        for (const auto& [key, e] : entries_) {
            pugi::xml_node n = root.append_child("entry");
            n.append_attribute("key") = key.c_str();
            n.append_attribute("type") = kindName(e.kind);
            n.text() = e.text.c_str();
        }
        std::ostringstream out;
        doc.save(out, "  ");
        return out.str();
    }

    // Whole or not at all, through the engine's one safe writer.
    bool writeFile(std::string& why) const {
        const std::string data = serialise();
        return Files::writePath(path_, std::vector<unsigned char>(data.begin(), data.end()), why);
    }

    std::string path_;
    std::map<std::string, Entry> entries_;
    bool dirty_ = false;
    bool failLogged_ = false;
    bool readOnly_ = false;  // another copy holds the folder
    int lockFd_ = -1;
};

}  // namespace

std::unique_ptr<SettingsStore> makeFileSettings(const std::string& path) {
    return std::make_unique<FileSettings>(path);
}

}  // namespace eng
