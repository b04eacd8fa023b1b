// Content lookup and the writable folder. Content files are found by name in
// the search folders in order (the user's real-art folder first, then the
// generated pack); the writable folder holds settings and saved pictures.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace eng {

class Files {
public:
    static Files& get();

    void setSearchPaths(std::vector<std::string> dirs);
    const std::vector<std::string>& searchPaths() const { return search_; }
    // Full path of a content file, or empty when no folder has it. Absolute
    // paths are returned as they are when they exist.
    std::string fullPath(const std::string& name) const;
    bool exists(const std::string& name) const { return !fullPath(name).empty(); }
    std::optional<std::string> readText(const std::string& name) const;
    std::optional<std::vector<unsigned char>> readBytes(const std::string& name) const;

    // Folder for settings and saved files; created when set. Ends with '/'.
    void setWritablePath(const std::string& dir);
    const std::string& writablePath() const { return writable_; }
    // Writes bytes under the writable folder (name relative to it) and emits
    // the "file" trace event. False on failure (logged).
    bool writeFile(const std::string& relName, const std::vector<unsigned char>& bytes) const;
    // Records that a file under the writable folder was written by other code.
    void noteWritten(const std::string& fullPath) const;

private:
    std::vector<std::string> search_;
    std::string writable_;
};

}  // namespace eng
