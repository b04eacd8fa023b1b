// The program's one log: stderr echo, installed sinks and the trace.
#include "engine/log.h"

#include <cstdarg>
#include <cstdio>
#include <map>

#include "engine/trace.h"

namespace eng {

namespace {

struct LogState {
    std::map<int, LogSink> sinks;
    int next = 1;
    bool echo = true;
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

void emit(const std::string& line);

}  // namespace

void log(const char* fmt, ...) {
    // Formatted into a bounded buffer: a huge argument costs no huge string.
    // One byte past the cut is kept, to see whether it splits a character.
    char buf[kMaxLogLine + 2];
    va_list ap;
    va_start(ap, fmt);
    const int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    if (n < 0) return emit("");
    emit(size_t(n) > kMaxLogLine ? cut(buf, size_t(n)) : std::string(buf, size_t(n)));
}

void logLine(const std::string& text) {
    if (text.size() > kMaxLogLine) return emit(cut(text.c_str(), text.size()));
    emit(text);
}

namespace {

void emit(const std::string& line) {
    LogState& s = state();
    if (s.echo) std::fprintf(stderr, "%s\n", line.c_str());
    if (s.depth > 2) return;
    ++s.depth;
    // Copy: a sink may remove itself while it runs.
    const std::map<int, LogSink> sinks = s.sinks;
    for (const auto& [h, sink] : sinks)
        if (sink) sink(line);
    if (traceActive()) traceEmit("log", {{"text", line}});
    --s.depth;
}

}  // namespace

int addLogSink(LogSink sink) {
    LogState& s = state();
    const int h = s.next++;
    s.sinks[h] = std::move(sink);
    return h;
}

void removeLogSink(int handle) { state().sinks.erase(handle); }

void setLogEcho(bool on) { state().echo = on; }

}  // namespace eng
