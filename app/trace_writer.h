// Writes every trace event as one JSON object per line:
//     {"t":2.017,"ev":"run","scene":"MainScreen"}
// "t" is the director's game time, so a scripted run gives the same bytes
// every time.
#pragma once

#include <cstdio>
#include <string>

#include "engine/trace.h"

namespace app {

// One trace line (without the newline). `writable` is the writable folder:
// "file" paths under it are written relative to it, so the trace does not
// depend on where that folder lives.
std::string formatTraceLine(double t, const eng::TraceEvent& e, const std::string& writable);

class TraceWriter {
public:
    TraceWriter() = default;
    ~TraceWriter();
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    // Opens (truncates) the file. False with `error` set when it cannot.
    bool open(const std::string& path, std::string& error);
    // Starts listening to the engine's trace.
    void start();
    // Closes the file. False when any write failed (the trace is incomplete),
    // with `error` saying why.
    bool close(std::string& error);
    void close();

private:
    std::FILE* f_ = nullptr;
    std::string path_;
    int writeErrno_ = 0;  // first failed write, 0 while all went through
    int handle_ = -1;
};

}  // namespace app
