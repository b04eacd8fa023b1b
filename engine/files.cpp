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

std::string Files::fullPath(const std::string& name) const {
    if (name.empty()) return {};
    if (name.front() == '/') return isRegularFile(name) ? name : std::string();
    for (const std::string& dir : search_) {
        if (dir.empty()) continue;
        std::string p = dir;
        if (p.back() != '/') p += '/';
        p += name;
        if (isRegularFile(p)) return p;
    }
    return {};
}

std::optional<std::vector<unsigned char>> Files::readBytes(const std::string& name) const {
    const std::string p = fullPath(name);
    if (p.empty()) return std::nullopt;
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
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
    if (ec) log("Files: cannot create the writable folder %s: %s", writable_.c_str(), ec.message().c_str());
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
        log("Files: cannot write %s", p.c_str());
        return false;
    }
    noteWritten(p);
    return true;
}

void Files::noteWritten(const std::string& fullPath) const { traceEmit("file", {{"path", fullPath}}); }

}  // namespace eng
