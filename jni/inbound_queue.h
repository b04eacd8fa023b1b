// What the app's Java threads send the engine: touches, the back key,
// pause, resume and the app's callbacks. Any thread may send; everything is
// queued under one lock and delivered on the engine thread at the start of
// its next frame, in the order it was sent.
//
// The queue is bounded, so a stalled frame or a flood cannot grow it:
// - past kMaxInput input events, the oldest touch move that another move
//   or the touch's end follows is dropped (the later event carries the
//   finger on); without one, the oldest whole tap (down, then up) goes;
//   without one either, the new event;
// - past kMaxCallbacks callbacks, new callbacks are dropped, and a string
//   a callback carries is kept to its first kMaxArgument bytes.
// What was merged or dropped is logged at delivery, one line each.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>

namespace bridge {

enum class Input { TouchDown, TouchMove, TouchUp, BackKey, Pause, Resume };

class InboundQueue {
public:
    static constexpr size_t kMaxInput = 256;
    static constexpr size_t kMaxCallbacks = 64;
    static constexpr size_t kMaxArgument = 1024;

    // Any thread. x, y: window pixels (touches only).
    void send(Input kind, float x = 0, float y = 0);
    void post(std::function<void()> callback);
    // A callback of the app's that carries a string.
    void post(std::function<void(const std::string&)> callback, std::string argument);

    // Engine thread: hands every input event to `onInput` and runs every
    // callback, in order; flushes of the settings asked for meanwhile are
    // made once, at the end.
    void deliver(const std::function<void(Input, float, float)>& onInput);

private:
    struct Entry {
        Input kind{};
        float x = 0, y = 0;
        std::function<void()> callback;  // set: a callback, not input
    };
    // Under the lock: removes the oldest input event of kind `first` that the
    // next input event follows with one of `next` (count 2: that one too).
    bool dropOldest(Input first, std::initializer_list<Input> next, int count);
    void dropNewest();

    std::mutex mutex_;
    std::deque<Entry> entries_;
    size_t inputs_ = 0, callbacks_ = 0;
    size_t mergedMoves_ = 0, droppedTaps_ = 0, droppedInput_ = 0, droppedCallbacks_ = 0;
};

}  // namespace bridge
