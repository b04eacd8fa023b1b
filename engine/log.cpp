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
    LogLevel echoLevel = LogLevel::Debug;
    int depth = 0;  // a sink that logs must not recurse without end
};

LogState& state() {
    static LogState* s = new LogState();  // lives to the very end of the process
    return *s;
}

void logFormatted(LogLevel level, const char* fmt, va_list ap) {
    va_list copy;
    va_copy(copy, ap);
    const int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string line;
    if (n > 0) {
        line.resize(size_t(n) + 1);
        std::vsnprintf(line.data(), line.size(), fmt, ap);
        line.resize(size_t(n));
    }
    logLine(line, level);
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
