// Slow frames as trace events.
#include "app/slow_frames.h"

#include <cmath>

#include "engine/trace.h"

namespace app {

void SlowFrames::frameStarted(double now, const std::function<std::string()>& scene) {
    const double took = now - last_;
    const bool first = last_ < 0;
    last_ = now;
    if (first || took <= kSlowFrameSeconds || !eng::traceActive()) return;
    const double ms = std::round(took * 10000.0) / 10.0;  // 0.1 ms is all a tester needs
    eng::traceEmit("slow", {{"ms", ms}, {"scene", scene()}});
}

}  // namespace app
