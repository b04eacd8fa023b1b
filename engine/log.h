// One log function for the whole program. Every line goes to each installed
// sink (tests capture them, the trace writer records them); stderr shows the
// lines at or above the echo level.
//
// Levels: Debug is the game's own debug log (touch points, stages, counters)
// and the engine's notes on what it skipped; Info is what a person running
// the program wants to read (where the demo's pictures went, a screenshot
// saved); Warning is something that failed and changes what they get (no
// window, no sound, a file not written).
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace eng {

// Longer lines are cut to this many bytes (on a character boundary) and
// marked "[... cut, N bytes in all]".
constexpr size_t kMaxLogLine = 400;

enum class LogLevel { Debug, Info, Warning };

// printf-style; one call is one line (no trailing newline needed).
void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));  // Debug
void logInfo(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void logWarning(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void logLine(const std::string& line, LogLevel level = LogLevel::Debug);

using LogSink = std::function<void(const std::string& line)>;
// Returns a handle for removeLogSink.
int addLogSink(LogSink sink);
void removeLogSink(int handle);
// Quiet stderr echo (tests and headless benches); sinks still receive lines.
void setLogEcho(bool on);
// The lowest level echoed to stderr (Debug until set: everything).
void setLogEchoLevel(LogLevel level);

}  // namespace eng
