// Short names for building a scene's timed beats out of engine actions, so
// a timeline reads as it is told:
//
//     next_->runAction(beat::at({
//         {1.5, [this] { boySpeaks(1); }},
//         {4.7, [this] { boySpeaks(2); }},
//         {16.0, eng::ScaleTo::create(0.5f, POSX, POSY)},
//     }));
//     icon_->runAction(beat::forever(beat::seq({beat::delay(0.5f), eng::Show::create(),
//                                               beat::delay(0.5f), eng::Hide::create()})));
//
// Every function returns null when a part is null (logged by the engine).
#pragma once

#include <functional>
#include <initializer_list>

#include "engine/action.h"
#include "engine/actions.h"

namespace beat {

using Step = eng::Ptr<eng::TimedAction>;

// Parts one after another.
Step seq(std::initializer_list<Step> parts);
// Parts at the same time.
Step spawn(std::initializer_list<Step> parts);
// Waits `seconds`.
Step delay(float seconds);
// Calls `fn` (takes no time).
Step call(std::function<void()> fn);
// Repeats `part` without end; may close a sequence (nothing after it runs).
Step forever(Step part);
// A blink without end, on a node that starts hidden or shown: wait `half`,
// show, wait `half`, hide (a blinking icon or glow).
Step blinking(float half = 0.5f);

// One beat of a timeline: at `time` seconds from the start, run `action`
// (a call, or a timed action whose length counts toward the next beat).
struct Beat {
    float time;
    Step action;
    Beat(float t, Step a) : time(t), action(std::move(a)) {}
    template <class A>
    Beat(float t, eng::Ptr<A> a) : time(t), action(eng::Ptr<eng::TimedAction>(a.get())) {}
    Beat(float t, std::function<void()> fn) : time(t), action(call(std::move(fn))) {}
};
// The beats at their absolute times from the start, in order. A beat whose
// time has already passed (an earlier beat ran longer) follows at once.
Step at(std::initializer_list<Beat> beats);

}  // namespace beat
