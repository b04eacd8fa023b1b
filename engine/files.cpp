// Content lookup in the search folders and writes under the writable folder.
#include "engine/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/log.h"
#include "engine/trace.h"

namespace eng {

namespace fs = std::filesystem;

namespace {

// Uses the error_code overload, so a missing path or a folder that may not be read gives false
// instead of an exception. It follows links: a link to a regular file counts as one.
bool isRegularFile(const std::string& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// "a/b.txt" gives "a", "/b.txt" gives "/" and a bare "b.txt" gives ".", so writePath has a folder
// to open and sync in each case.
std::string folderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Why a path that is there may not be written over; null for a regular file.
const char* notAFile(mode_t mode) {
    // The mode has to come from lstat, as in writePath; stat would report a link's target and the
    // link test below could not match.
    if (S_ISREG(mode)) return nullptr;
    if (S_ISDIR(mode)) return "it is a folder";
    if (S_ISLNK(mode)) return "it is a link";
    if (S_ISFIFO(mode)) return "it is a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device";
    return "it is not a regular file";
}

// One write may take fewer bytes than asked, so the loop goes on from the count already done. An
// interrupted call is tried again; a result of 0 counts as failure, or the loop could spin without
// progress.
bool writeAll(int fd, const std::vector<unsigned char>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// Reads errno, so call it straight after the call that failed, before another one can overwrite
// it.
std::string failure(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// Built on first use, so it can be set at any point of start-up. The reference lets
// setWholeWriteHook and writePath share one object.
Files::WholeWriteHook& wholeWriteHook() {
    static Files::WholeWriteHook hook;
    return hook;
}

}  // namespace

// The instance is not deleted, so code running during exit can still use it. Until setSearchPaths
// is called, it searches the built-in content folder alone.
Files& Files::get() {
    static Files* f = [] {
        auto* n = new Files();
        n->search_ = {ENGINE_DEFAULT_CONTENT_DIR};
        return n;
    }();
    return *f;
}

void Files::setSearchPaths(std::vector<std::string> dirs) { search_ = std::move(dirs); }

// Compares whole parts between slashes: "a/../b" is refused while "a..b" passes. The test is on
// the text alone and does not look at the disk.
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

// An absolute name skips the search folders and gives at most one path. A relative one gives a
// path for each folder that has it, in the order of search_, which fullPath and decodeFirst rely
// on.
std::vector<std::string> Files::allPaths(const std::string& name) const {
    std::vector<std::string> out;
    if (name.empty()) return out;
    if (name.front() == '/') {
        if (isRegularFile(name)) out.push_back(name);
        return out;
    }
    if (!staysInside(name)) return out;
    for (const std::string& dir : search_) {
        // An empty folder name would make back() below undefined, and adding the slash would turn
        // the lookup into one from the root.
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

bool Files::decodeFirst(const std::string& name,
                        const std::function<bool(const std::string&)>& decode) const {
    const std::vector<std::string> all = allPaths(name);
    for (size_t i = 0; i < all.size(); ++i) {
        if (decode(all[i])) return true;
        // With copies A, B and C of which only C decodes, this notes A for B, then B for C. The
        // last copy has no successor, so its failure goes unlogged here.
        if (i + 1 < all.size()) notePassedOver(all[i], all[i + 1]);
    }
    return false;
}

// insert reports true only the first time a path is added, so a copy is logged once even if a
// later call names another successor.
void Files::notePassedOver(const std::string& path, const std::string& next) const {
    if (passedOver_.insert(path).second) log("Files: %s does not load; using %s", path.c_str(), next.c_str());
}

// An empty file gives an empty vector; nullopt is kept for failure, so callers can tell the two
// apart.
std::optional<std::vector<unsigned char>> Files::readPath(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

// Reads the first copy only. If that one cannot be read, the later folders are not tried;
// decodeFirst is the method that moves on.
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

std::optional<std::vector<unsigned char>> Files::readRegularPath(const std::string& path, std::string& why) {
    // O_NONBLOCK lets the open of a FIFO return at once, and O_NOFOLLOW makes the open fail when
    // the last part of the path is a link.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return std::nullopt;
    }
    struct stat st {};
    std::vector<unsigned char> bytes;
    // The type is checked on the open descriptor, so the file that is checked is the one that is
    // read, even if the path changes meanwhile.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (!ok) why = "not a regular file";
    unsigned char buf[65536];
    while (ok) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        // An error partway drops what was read so far; the end of the file (0) leaves ok set and
        // the bytes are returned.
        if (n < 0) {
            why = std::strerror(errno);
            ok = false;
        }
        if (n <= 0) break;
        bytes.insert(bytes.end(), buf, buf + n);
    }
    ::close(fd);
    if (!ok) return std::nullopt;
    return bytes;
}

bool Files::writePath(const std::string& path, const std::vector<unsigned char>& bytes, std::string& why,
                      Existing existing) {
    // From here on an empty `why` means that every step so far has worked, so text left over from
    // the caller would count as a failure.
    why.clear();
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        if (const char* bad = notAFile(st.st_mode)) {
            why = bad;
            return false;
        }
        if (existing == Existing::Keep) {
            why = "a file of that name is there";
            return false;
        }
    }
    // Hidden beside the target, so the rename stays on one file system.
    const auto slash = path.find_last_of('/');
    // "/data/a.xml" gives "/data/.a.xml.tmp-XXXXXX". Without a slash, npos + 1 is 0, so the folder
    // part is empty and the whole path is the name. mkostemp replaces the six X in place.
    // removeLeftoverTemporaries recognises this pattern, so change both together.
    std::string tmp = path.substr(0, slash + 1) + "." + path.substr(slash + 1) + ".tmp-XXXXXX";
    // mkostemp creates it new (O_EXCL): never a link's target, never an old FIFO.
    const int fd = ::mkostemp(tmp.data(), O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        why = failure("cannot create a temporary file");
        return false;
    }
    // A second handle on the same open file keeps its lock past the checked
    // close, until the file has its name.
    const int held = ::dup(fd);
    // The chain stops at the first failure and keeps its reason. mkostemp creates the file
    // readable by its owner alone, hence the fchmod. The fsync has to come before the rename, or a
    // power cut could leave the new name on incomplete contents.
    if (held < 0 || ::flock(held, LOCK_EX | LOCK_NB) != 0) why = failure("cannot lock it");
    else if (::fchmod(fd, 0644) != 0) why = failure("cannot set its permissions");
    else if (!writeAll(fd, bytes)) why = failure("cannot write it");
    else if (::fsync(fd) != 0) why = failure("cannot sync it");
    // Closed on failure too, but a close error is reported only if nothing failed earlier. The
    // flock belongs to the open file, which `held` still refers to, so it outlasts this close.
    const bool closed = ::close(fd) == 0;
    if (why.empty() && !closed) why = failure("cannot close it");
    if (why.empty()) {
        // link fails when the path exists, whereas rename replaces what is there; that difference
        // is what keeps the file.
        if (existing == Existing::Keep) {
            // Taken between the check and now: still never replaced.
            if (::link(tmp.c_str(), path.c_str()) != 0) why = failure("cannot give it its name");
        } else if (::rename(tmp.c_str(), path.c_str()) != 0) {
            why = failure("cannot give it its name");
        }
    }
    // After a successful link the file has two names and the temporary one must go. After a
    // successful rename it is already gone.
    if (!why.empty() || existing == Existing::Keep) ::unlink(tmp.c_str());
    if (held >= 0) ::close(held);
    if (!why.empty()) return false;
    // Make the new name itself durable.
    const int dfd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A failure here is not reported, since the file already has its name and its contents are
    // synced.
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    if (wholeWriteHook()) wholeWriteHook()(path);
    return true;
}

void Files::setWholeWriteHook(WholeWriteHook hook) { wholeWriteHook() = std::move(hook); }

// Looks at the direct entries of `dir` only. If the folder cannot be opened, the loop has nothing
// to visit and the result is 0.
int Files::removeLeftoverTemporaries(const std::string& dir) {
    int removed = 0;
    std::error_code ec;
    const auto now = fs::file_time_type::clock::now();
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        // writePath's ".NAME.tmp-XXXXXX"
        const std::string name = e.path().filename().string();
        const size_t tag = name.rfind(".tmp-");
        // ".tmp-" is 5 characters and the random part 6, hence 11: in ".a.tmp-Ab12Cd" the tag is
        // at 2 and the size is 13.
        if (name[0] != '.' || tag == std::string::npos || name.size() != tag + 11) continue;
        std::error_code old;
        const auto written = fs::last_write_time(e.path(), old);
        // The age limit covers the short time in which a writer has created its file but not yet
        // locked it.
        if (old || !e.is_regular_file(old) || e.is_symlink(old) ||
            now - written < std::chrono::seconds(kLeftoverAge))
            continue;
        const int fd = ::open(e.path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        // Unlocked, and still the file of that name: its writer is gone.
        struct stat opened {
        }, named{};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 &&
            ::lstat(e.path().c_str(), &named) == 0 && opened.st_ino == named.st_ino &&
            opened.st_dev == named.st_dev && ::unlink(e.path().c_str()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

void Files::setWritablePath(const std::string& dir) {
    writable_ = dir;
    // An empty folder turns saving off: writeFile then refuses every call.
    if (writable_.empty()) return;
    if (writable_.back() != '/') writable_ += '/';
    std::error_code ec;
    fs::create_directories(writable_, ec);
    if (ec)
        logWarning("Files: cannot create the writable folder %s: %s", writable_.c_str(),
                   ec.message().c_str());
    else if (const int n = removeLeftoverTemporaries(writable_))
        log("Files: %d leftover temporary file(s) removed", n);
}

bool Files::writeFile(const std::string& relName, const std::vector<unsigned char>& bytes) const {
    if (writable_.empty()) {
        log("Files: no writable folder set, %s not written", relName.c_str());
        return false;
    }
    const std::string p = writable_ + relName;
    std::error_code ec;
    // The error is not checked here; if the folder is missing, writePath cannot create its
    // temporary file and gives the reason.
    fs::create_directories(fs::path(p).parent_path(), ec);
    std::string why;
    if (!writePath(p, bytes, why)) {
        logWarning("Files: %s not saved (%s)", p.c_str(), why.c_str());
        return false;
    }
    noteWritten(p);
    return true;
}

void Files::noteWritten(const std::string& fullPath) const { traceEmit("file", {{"path", fullPath}}); }

}  // namespace eng
