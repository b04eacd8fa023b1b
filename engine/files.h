// Content lookup and the writable folder. Content files are found by name in
// the search folders in order (the user's real-art folder first, then the
// generated pack); the writable folder holds settings and saved pictures.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace eng {

class Files {
public:
    static Files& get();

    void setSearchPaths(std::vector<std::string> dirs);
    const std::vector<std::string>& searchPaths() const { return search_; }
    // Full path of a content file, or empty when no folder has it. Absolute
    // paths are returned as they are when they exist; a relative name that
    // climbs out of the folders ("..") is never found.
    std::string fullPath(const std::string& name) const;
    // Whether a relative name stays inside the folder it is looked up in
    // (not absolute, no ".." part).
    static bool staysInside(const std::string& name);
    bool exists(const std::string& name) const { return !fullPath(name).empty(); }
    std::optional<std::string> readText(const std::string& name) const;
    std::optional<std::vector<unsigned char>> readBytes(const std::string& name) const;
    // Every folder's copy of a content file, in search order.
    std::vector<std::string> allPaths(const std::string& name) const;
    // Offers each copy of `name` to `decode` in search order until one is
    // taken, so that a damaged copy in the user's folder does not hide the
    // pack's good one (logged once per copy passed over, for the whole run). False when no copy
    // was taken (nothing logged: the caller says what it could not load).
    bool decodeFirst(const std::string& name,
                     const std::function<bool(const std::string& path)>& decode) const;
    // What decodeFirst logs when it passes over `path` for `next`, for
    // callers that try the copies themselves (images decoded on workers).
    void notePassedOver(const std::string& path, const std::string& next) const;
    // Reads a file by full path.
    static std::optional<std::vector<unsigned char>> readPath(const std::string& path);
    // The whole of a regular file by full path, for files the program did
    // not write itself: never follows a link, never waits on a FIFO or a
    // device. Empty with `why` on failure (nothing logged).
    static std::optional<std::vector<unsigned char>> readRegularPath(const std::string& path,
                                                                     std::string& why);

    // What writePath does with a file already at the path.
    enum class Existing { Replace, Keep };
    // Writes a whole file by full path so that it holds the old contents or
    // all the new ones, never a part: the bytes go to a temporary file beside
    // it (created without following links or blocking), are checked through
    // fsync and close, and the temporary file is renamed over the path. A
    // path that is there but not a regular file (a folder, a link, a FIFO, a
    // device) is refused and left alone; with Existing::Keep a regular file
    // is left alone too. On failure nothing at the path changes, no
    // temporary file stays and `why` says what went wrong (nothing logged).
    // The temporary file is locked (flock) until it has its name.
    static bool writePath(const std::string& path, const std::vector<unsigned char>& bytes, std::string& why,
                          Existing existing = Existing::Replace);
    // Called with the path after each writePath that put a whole file in
    // place (engine thread), for a platform that keeps files in a store of
    // its own (the browser's). One at a time; empty removes it.
    using WholeWriteHook = std::function<void(const std::string& path)>;
    static void setWholeWriteHook(WholeWriteHook hook);

    // Removes from `dir` the temporary files of writePath calls that died
    // before giving them their names: those older than kLeftoverAge whose
    // lock no writer holds (a second copy of the game may be writing the
    // others). Returns how many went.
    static int removeLeftoverTemporaries(const std::string& dir);
    static constexpr int kLeftoverAge = 60;  // seconds

    // Folder for settings and saved files; created when set, and its
    // leftover temporary files removed. Ends with '/'.
    void setWritablePath(const std::string& dir);
    const std::string& writablePath() const { return writable_; }
    // Writes bytes under the writable folder (name relative to it, folders
    // made as needed) through writePath and emits the "file" trace event.
    // False on failure (one log line).
    bool writeFile(const std::string& relName, const std::vector<unsigned char>& bytes) const;
    // Records that a file under the writable folder was written by other code.
    void noteWritten(const std::string& fullPath) const;

private:
    std::vector<std::string> search_;
    std::string writable_;
    mutable std::set<std::string> passedOver_;  // copies already logged as not loading
};

}  // namespace eng
