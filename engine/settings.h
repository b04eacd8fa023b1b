// The persisted key-value store (bool, int, float, string). The engine holds
// one store; the game installs the file-backed implementation at launch.
// Reads of absent keys give the caller's default. Every set emits the
// "setting" trace event.
#pragma once

#include <memory>
#include <string>

namespace eng {

class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual bool getBool(const std::string& key, bool def = false) const = 0;
    virtual int getInt(const std::string& key, int def = 0) const = 0;
    virtual float getFloat(const std::string& key, float def = 0) const = 0;
    virtual std::string getString(const std::string& key, const std::string& def = {}) const = 0;
    virtual void setBool(const std::string& key, bool v) = 0;
    virtual void setInt(const std::string& key, int v) = 0;
    virtual void setFloat(const std::string& key, float v) = 0;
    virtual void setString(const std::string& key, const std::string& v) = 0;
    // Makes the writes so far durable.
    virtual void flush() = 0;
    // False when the store will never write (another copy of the game holds its folder).
    virtual bool keepsChanges() const { return true; }
};

// The process's store; an in-memory store until one is installed.
SettingsStore& settings();

// While one of these lives (engine thread), settings().flush() only notes
// the request; the outermost batch's end flushes once if any was made. For
// work that may ask for many flushes at once (a frame's queued callbacks).
class SettingsFlushBatch {
public:
    SettingsFlushBatch();
    ~SettingsFlushBatch();
    SettingsFlushBatch(const SettingsFlushBatch&) = delete;
    SettingsFlushBatch& operator=(const SettingsFlushBatch&) = delete;
};

void installSettings(std::unique_ptr<SettingsStore> s);
std::unique_ptr<SettingsStore> makeMemorySettings();
// The file-backed store: loads `path` (only a regular file of at most 1 MB;
// a damaged one reads as empty, is kept aside as "<path>.corrupt" or the
// next free "<path>.corrupt.N" and logged once; an entry it does not
// understand is dropped alone with a log line); flush writes a temporary
// file of its own, syncs it and renames it over `path`. The store locks the
// folder: while another store holds it, this one reads but never writes.
std::unique_ptr<SettingsStore> makeFileSettings(const std::string& path);

}  // namespace eng
