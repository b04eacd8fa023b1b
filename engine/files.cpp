// Content lookup in the search folders and writes under the writable folder.
#include "engine/files.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/log.h"
#include "engine/trace.h"

namespace eng {

namespace fs = std::filesystem;

namespace {

bool isRegularFile(const std::string& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

}  // namespace

Files& Files::get() {
    static Files* f = [] {
        auto* n = new Files();
        n->search_ = {ENGINE_DEFAULT_CONTENT_DIR};
        return n;
    }();
    return *f;
}

void Files::setSearchPaths(std::vector<std::string> dirs) { search_ = std::move(dirs); }

bool Files::staysInside(const std::string& name) {
    if (name.empty() || name.front() == '/') return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

std::vector<std::string> Files::allPaths(const std::string& name) const {
    std::vector<std::string> out;
    if (name.empty()) return out;
    if (name.front() == '/') {
        if (isRegularFile(name)) out.push_back(name);
        return out;
    }
    if (!staysInside(name)) return out;
    for (const std::string& dir : search_) {
        if (dir.empty()) continue;
        std::string p = dir;
        if (p.back() != '/') p += '/';
        p += name;
        if (isRegularFile(p)) out.push_back(std::move(p));
    }
    return out;
}

std::string Files::fullPath(const std::string& name) const {
    std::vector<std::string> all = allPaths(name);
    return all.empty() ? std::string() : all.front();
}

bool Files::decodeFirst(const std::string& name, const std::function<bool(const std::string&)>& decode) const {
    const std::vector<std::string> all = allPaths(name);
    for (size_t i = 0; i < all.size(); ++i) {
        if (decode(all[i])) return true;
        if (i + 1 < all.size()) notePassedOver(all[i], all[i + 1]);
    }
    return false;
}

void Files::notePassedOver(const std::string& path, const std::string& next) const {
    if (passedOver_.insert(path).second) log("Files: %s does not load; using %s", path.c_str(), next.c_str());
}

std::optional<std::vector<unsigned char>> Files::readPath(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

std::optional<std::vector<unsigned char>> Files::readBytes(const std::string& name) const {
    const std::string p = fullPath(name);
    if (p.empty()) return std::nullopt;
    return readPath(p);
}

std::optional<std::string> Files::readText(const std::string& name) const {
    auto bytes = readBytes(name);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

void Files::setWritablePath(const std::string& dir) {
    writable_ = dir;
    if (writable_.empty()) return;
    if (writable_.back() != '/') writable_ += '/';
    std::error_code ec;
    fs::create_directories(writable_, ec);
    if (ec) logWarning("Files: cannot create the writable folder %s: %s", writable_.c_str(), ec.message().c_str());
}

bool Files::writeFile(const std::string& relName, const std::vector<unsigned char>& bytes) const {
    if (writable_.empty()) {
        log("Files: no writable folder set, %s not written", relName.c_str());
        return false;
    }
    const std::string p = writable_ + relName;
    std::error_code ec;
    fs::create_directories(fs::path(p).parent_path(), ec);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    if (out) out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    if (!out) {
        logWarning("Files: cannot write %s", p.c_str());
        return false;
    }
    noteWritten(p);
    return true;
}

void Files::noteWritten(const std::string& fullPath) const { traceEmit("file", {{"path", fullPath}}); }

}  // namespace eng
