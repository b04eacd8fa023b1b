// The file-backed settings store: an XML file of typed entries in the
// writable folder (the settings facade reports the writes). Writes stay in
// memory until flush, which replaces the file atomically (temporary file,
// fsync, rename, fsync of the folder), so a kill at any moment leaves the old
// or the new contents on disk.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

#include <pugixml.hpp>

#include "engine/log.h"
#include "engine/settings.h"

namespace eng {
namespace {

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

bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

std::string folderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

class FileSettings final : public SettingsStore {
public:
    explicit FileSettings(std::string path) : path_(std::move(path)) { load(); }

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

    void setBool(const std::string& key, bool v) override {
        put(key, Kind::Bool, v ? "true" : "false");
    }
    void setInt(const std::string& key, int v) override {
        put(key, Kind::Int, std::to_string(v));
    }
    void setFloat(const std::string& key, float v) override {
        put(key, Kind::Float, floatText(v));
    }
    void setString(const std::string& key, const std::string& v) override {
        put(key, Kind::String, v);
    }

    void flush() override {
        if (!dirty_) return;
        if (writeFile()) {
            dirty_ = false;
            failLogged_ = false;
        } else if (!failLogged_) {
            failLogged_ = true;
            log("settings: could not write %s (%s); changes kept in memory", path_.c_str(),
                std::strerror(errno));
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

    void load() {
        struct stat st{};
        if (::stat(path_.c_str(), &st) != 0) return;  // first launch: nothing stored yet
        pugi::xml_document doc;
        pugi::xml_parse_result ok = doc.load_file(path_.c_str());
        std::map<std::string, Entry> read;
        bool good = bool(ok);
        pugi::xml_node root = doc.child("settings");
        if (good && !root) good = false;
        if (good) {
            for (pugi::xml_node n : root.children()) {
                Kind k;
                const char* key = n.attribute("key").value();
                if (std::strcmp(n.name(), "entry") != 0 || !*key ||
                    !kindFromName(n.attribute("type").value(), k)) {
                    good = false;
                    break;
                }
                read[key] = Entry{k, n.text().get()};
            }
        }
        if (good) {
            entries_ = std::move(read);
            return;
        }
        // Keep the damaged file for inspection and start from the defaults.
        std::string aside = path_ + ".corrupt";
        bool moved = ::rename(path_.c_str(), aside.c_str()) == 0;
        log("settings: %s is unreadable (%s); using defaults%s%s", path_.c_str(),
            ok ? "unexpected contents" : ok.description(), moved ? ", kept as " : "",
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

    bool writeFile() const {
        const std::string tmp = path_ + ".tmp";
        const std::string data = serialise();
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) return false;
        bool ok = writeAll(fd, data) && ::fsync(fd) == 0;
        ok = (::close(fd) == 0) && ok;
        if (!ok || ::rename(tmp.c_str(), path_.c_str()) != 0) {
            int saved = errno;
            ::unlink(tmp.c_str());
            errno = saved;
            return false;
        }
        // Make the rename itself durable.
        int dfd = ::open(folderOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd >= 0) {
            ::fsync(dfd);
            ::close(dfd);
        }
        return true;
    }

    std::string path_;
    std::map<std::string, Entry> entries_;
    bool dirty_ = false;
    bool failLogged_ = false;
};

}  // namespace

std::unique_ptr<SettingsStore> makeFileSettings(const std::string& path) {
    return std::make_unique<FileSettings>(path);
}

}  // namespace eng
