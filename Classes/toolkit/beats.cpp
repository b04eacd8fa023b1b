/*
 * Wraps engine actions in short builders and turns a list of absolute times into one sequence of
 * waits and actions.
 */
#include "toolkit/beats.h"

#include <vector>

namespace beat {

Step seq(std::initializer_list<Step> parts) { return eng::Sequence::create(parts); }

Step spawn(std::initializer_list<Step> parts) { return eng::Spawn::create(parts); }

Step delay(float seconds) { return eng::Delay::create(seconds); }

Step call(std::function<void()> fn) { return eng::Call::create(std::move(fn)); }

Step forever(Step part) {
    if (!part) return nullptr;
    return eng::RepeatForever::create(part.get());
}

Step blinking(float half) {
    return forever(seq({delay(half), eng::Show::create(), delay(half), eng::Hide::create()}));
}

Step at(std::initializer_list<Beat> beats) {
    std::vector<Step> parts;
    double cursor = 0;
    for (const Beat& b : beats) {
        if (!b.action) return nullptr;
        // Beats at 1.0 (0.5 s long), 1.2 and 4.0, the last two being calls: wait 1.0, run, call
        // late at 1.5, wait 2.5, call on time.
        if (b.time > cursor) {
            parts.push_back(delay(float(b.time - cursor)));
            cursor = b.time;
        }
        parts.push_back(b.action);
        cursor += b.action->duration();
    }
    return eng::Sequence::create(parts);
}

}  // namespace beat
