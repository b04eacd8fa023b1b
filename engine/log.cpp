// The program's one log: stderr echo, installed sinks and the trace.
#include "engine/log.h"

#include <cstdarg>
#include <cstdio>
#include <map>
#include <mutex>
#include <unordered_map>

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

// A line said again and again (a caller in a loop, a flood from another
// thread) is written its first kRepeatsShown times, then only at the 100th,
// 1,000th, 10,000th, ... time, with its count. Counted by exact text, so
// lines that differ (touch points, file names) are never held back; the
// count of texts kept is bounded.
constexpr long kRepeatsShown = 20;
constexpr size_t kRepeatTexts = 1024;

// The line to write for one more `line`; empty to hold it back.
std::string rateLimited(const std::string& line) {
    static std::mutex* m = new std::mutex();
    static auto* seen = new std::unordered_map<std::string, long>();
    long n;
    {
        std::lock_guard<std::mutex> lock(*m);
        if (seen->size() >= kRepeatTexts && !seen->count(line)) {
            // Room first from the lines said once (a flood keeps its count).
            std::erase_if(*seen, [](const auto& e) { return e.second < 2; });
            if (seen->size() >= kRepeatTexts) seen->clear();
        }
        n = ++(*seen)[line];
    }
    if (n <= kRepeatsShown) return line;
    long every = 100;
    while (every * 10 <= n) every *= 10;
    if (n % every != 0) return {};
    return line + " [said " + std::to_string(n) + " times]";
}

void emit(const std::string& said, LogLevel level) {
    const std::string line = rateLimited(said);
    if (line.empty() && !said.empty()) return;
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
