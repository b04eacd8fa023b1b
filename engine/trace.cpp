// Trace listeners and emission.
#include "engine/trace.h"

#include <map>

namespace eng {

namespace {

struct TraceState {
    std::map<int, TraceListener> listeners;
    int next = 1;
};

// The state is allocated once and never deleted, so code that runs during static destruction can
// still emit or remove a listener.
TraceState& state() {
    static TraceState* s = new TraceState();
    return *s;
}

}  // namespace

int addTraceListener(TraceListener l) {
    TraceState& s = state();
    const int h = s.next++;
    s.listeners[h] = std::move(l);
    return h;
}

void removeTraceListener(int handle) { state().listeners.erase(handle); }

bool traceActive() { return !state().listeners.empty(); }

void traceEmit(const std::string& ev, TraceFields fields) {
    TraceState& s = state();
    if (s.listeners.empty()) return;
    const TraceEvent e{ev, std::move(fields)};
    // Because the loop walks a copy, a listener removed during this emit still gets this event,
    // and one added meanwhile first hears the next.
    const std::map<int, TraceListener> ls = s.listeners;  // listeners may unsubscribe
    for (const auto& [h, l] : ls)
        if (l) l(e);
}

}  // namespace eng
