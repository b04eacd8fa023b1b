/*
 * Writes trace events to a file, one JSON line each. open() must come before start(), which
 * registers a listener that formats and flushes every event it gets. Write errors don't interrupt
 * the run: the first is remembered and reported by close().
 */
#include "app/trace_writer.h"

#include <cerrno>
#include <cstring>

#include "app/json_out.h"
#include "engine/director.h"
#include "engine/files.h"

namespace app {

std::string formatTraceLine(double t, const eng::TraceEvent& e, const std::string& writable) {
    Json line;
    line["ev"] = e.ev;
    for (const auto& [key, value] : e.fields) {
        const std::string* s = std::get_if<std::string>(&value);
        // With the writable folder "/data/app/", the path "/data/app/save.xml" is written as
        // "save.xml". A path equal to the folder stays whole, since nothing would be left of it.
        if (e.ev == "file" && key == "path" && s && !writable.empty() && s->size() > writable.size() &&
            s->compare(0, writable.size(), writable) == 0) {
            line[key] = s->substr(writable.size());
        } else {
            line[key] = jsonValue(value);
        }
    }
    return jsonWithTime(t, line);
}

TraceWriter::~TraceWriter() { close(); }

bool TraceWriter::open(const std::string& path, std::string& error) {
    close();
    f_ = std::fopen(path.c_str(), "wb");
    if (!f_) {
        error = "command line: --trace: cannot write '" + path + "': " + std::strerror(errno);
        return false;
    }
    path_ = path;
    writeErrno_ = 0;
    return true;
}

void TraceWriter::start() {
    if (!f_ || handle_ >= 0) return;
    // The listener captures this, so the object must stay at its address until close() removes it.
    handle_ = eng::addTraceListener([this](const eng::TraceEvent& e) {
        if (!f_) return;
        std::string line = formatTraceLine(eng::Director::get().time(), e, eng::Files::get().writablePath());
        line += '\n';
        // Kept current line by line: a trace of a crashed run is the useful one.
        if (std::fwrite(line.data(), 1, line.size(), f_) != line.size() || std::fflush(f_) != 0) {
            // Keeps the first error, as later ones often just follow from it.
            if (!writeErrno_) writeErrno_ = errno ? errno : EIO;
        }
    });
}

void TraceWriter::close() {
    std::string ignored;
    close(ignored);
}

bool TraceWriter::close(std::string& error) {
    // The listener goes before the file, so no event arrives while it is being closed.
    if (handle_ >= 0) {
        eng::removeTraceListener(handle_);
        handle_ = -1;
    }
    if (f_) {
        if (std::fclose(f_) != 0 && !writeErrno_) writeErrno_ = errno ? errno : EIO;
        f_ = nullptr;
    }
    if (!writeErrno_) return true;
    error = "lovrelle: --trace: writing '" + path_ + "' failed: " + std::strerror(writeErrno_);
    // Cleared once reported, so a second close, such as the destructor's, succeeds.
    writeErrno_ = 0;
    return false;
}

}  // namespace app
