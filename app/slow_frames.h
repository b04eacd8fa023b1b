// Hitches where they happen: in a window, every frame that took longer than
// kSlowFrameSeconds of wall time (start of one frame to the start of the
// next, so waiting for the display counts too) is traced as
//     {"t":...,"ev":"slow","ms":41.3,"scene":"MainScreen"}
// Headless runs never use it: their traces stay the same from run to run.
#pragma once

#include <functional>
#include <string>

namespace app {

// Longer than one frame at 60 Hz plus a little slack for the clock.
constexpr double kSlowFrameSeconds = 0.020;

class SlowFrames {
public:
    // Called as each frame starts, with the wall clock in seconds and the
    // scene on screen; traces the frame that just ended when it was slow.
    void frameStarted(double now, const std::function<std::string()>& scene);

private:
    double last_ = -1;
};

}  // namespace app
