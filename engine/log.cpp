// The program's one log: stderr echo, installed sinks and the trace.
#include "engine/log.h"

#include <cstdarg>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/trace.h"

namespace eng {

namespace {

struct LogState {
    std::map<int, LogSink> sinks;
    int next = 1;
    bool echo = true;
    LogLevel echoLevel = LogLevel::Debug;
    int depth = 0;  // a sink that logs must not recurse without end
};

LogState& state() {
    static LogState* s = new LogState();  // lives to the very end of the process
    return *s;
}

// The first kMaxLogLine bytes of `text` (of `total` in all), cut on a
// character boundary and marked, so the cut cannot be taken for the end.
std::string cut(const char* text, size_t total) {
    size_t keep = kMaxLogLine;
    while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;
    return std::string(text, keep) + " [... cut, " + std::to_string(total) + " bytes in all]";
}

// A line said again and again with nothing between (a caller in a loop, a
// flood from another thread) is written its first kRepeatsShown times, then
// only at its 100th, 200th, ... 1,000th, 2,000th, ... time, with its count,
// and once more with its count when another line ends the run. Lines that
// differ (touch points, file names) are never held back.
constexpr long kRepeatsShown = 20;

std::string withCount(const std::string& line, long n) {
    return line + " [said " + std::to_string(n) + " times]";
}

// The lines to write for one more `line` of `level`: none while it is
// held back.
std::vector<std::pair<std::string, LogLevel>> rateLimited(const std::string& line, LogLevel level) {
    static std::mutex* m = new std::mutex();
    static auto* last = new std::string();
    static LogLevel lastLevel = LogLevel::Debug;
    static long run = 0, shown = 0;  // of `last`: said, written
    std::lock_guard<std::mutex> lock(*m);
    std::vector<std::pair<std::string, LogLevel>> out;
    if (run > 0 && line == *last && level == lastLevel) {
        ++run;
        long every = 100;
        while (every * 10 <= run) every *= 10;
        if (run <= kRepeatsShown) out.emplace_back(line, level);
        else if (run % every == 0) out.emplace_back(withCount(line, run), level);
        if (!out.empty()) shown = run;
        return out;
    }
    if (shown < run) out.emplace_back(withCount(*last, run), lastLevel);
    *last = line;
    lastLevel = level;
    run = shown = 1;
    out.emplace_back(line, level);
    return out;
}

void emitOne(const std::string& line, LogLevel level) {
    LogState& s = state();
    if (s.echo && level >= s.echoLevel) std::fprintf(stderr, "%s\n", line.c_str());
    if (s.depth > 2) return;
    ++s.depth;
    // Copy: a sink may remove itself while it runs.
    const std::map<int, LogSink> sinks = s.sinks;
    for (const auto& [h, sink] : sinks)
        if (sink) sink(line);
    if (traceActive()) traceEmit("log", {{"text", line}});
    --s.depth;
}

void emit(const std::string& said, LogLevel level) {
    for (const auto& [line, as] : rateLimited(said, level)) emitOne(line, as);
}

void logFormatted(LogLevel level, const char* fmt, va_list ap) {
    // Formatted into a bounded buffer: a huge argument costs no huge string.
    // One byte past the cut is kept, to see whether it splits a character.
    char buf[kMaxLogLine + 2];
    const int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
    if (n < 0) return emit("", level);
    emit(size_t(n) > kMaxLogLine ? cut(buf, size_t(n)) : std::string(buf, size_t(n)), level);
}

}  // namespace

void log(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    logFormatted(LogLevel::Debug, fmt, ap);
    va_end(ap);
}

void logInfo(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    logFormatted(LogLevel::Info, fmt, ap);
    va_end(ap);
}

void logWarning(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    logFormatted(LogLevel::Warning, fmt, ap);
    va_end(ap);
}

void logLine(const std::string& line, LogLevel level) {
    if (line.size() > kMaxLogLine) return emit(cut(line.c_str(), line.size()), level);
    emit(line, level);
}

int addLogSink(LogSink sink) {
    LogState& s = state();
    const int h = s.next++;
    s.sinks[h] = std::move(sink);
    return h;
}

void removeLogSink(int handle) { state().sinks.erase(handle); }

void setLogEcho(bool on) { state().echo = on; }

void setLogEchoLevel(LogLevel level) { state().echoLevel = level; }

}  // namespace eng
