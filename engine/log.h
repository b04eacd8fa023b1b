// One log function for the whole program. Lines go to stderr and to every
// installed sink (tests capture them, the trace writer records them).
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace eng {

// Longer lines are cut to this many bytes (on a character boundary) and
// marked "[... cut, N bytes in all]".
constexpr size_t kMaxLogLine = 400;

// printf-style; one call is one line (no trailing newline needed).
void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void logLine(const std::string& line);

using LogSink = std::function<void(const std::string& line)>;
// Returns a handle for removeLogSink.
int addLogSink(LogSink sink);
void removeLogSink(int handle);
// Quiet stderr echo (tests and headless benches); sinks still receive lines.
void setLogEcho(bool on);

}  // namespace eng
