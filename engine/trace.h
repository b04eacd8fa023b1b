// Structured events of the running program (scene runs, sounds, host calls,
// setting writes, the input switch, log lines, written files). Subsystems
// emit; the app's trace writer and test recorders listen. With no listener an
// emit costs one branch.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace eng {

using TraceValue = std::variant<bool, int, double, std::string>;
using TraceFields = std::vector<std::pair<std::string, TraceValue>>;

struct TraceEvent {
    std::string ev;      // "sound", "stop", "host", "setting", ...
    TraceFields fields;  // in emit order
};

using TraceListener = std::function<void(const TraceEvent&)>;

int addTraceListener(TraceListener l);
void removeTraceListener(int handle);
bool traceActive();
void traceEmit(const std::string& ev, TraceFields fields = {});

}  // namespace eng
