/*
 * Senders append to one deque under the mutex, and inputs_ and callbacks_ count its two kinds of
 * entry, so each limit is checked without a scan. When input runs over, send appends first and
 * only then looks for something to give up, so the new event can itself be the one that makes an
 * older one redundant. deliver takes the whole deque in one swap and works through it outside the
 * lock.
 */
#include "jni/inbound_queue.h"

#include <algorithm>
#include <utility>

#include "engine/log.h"
#include "engine/settings.h"

namespace bridge {

void InboundQueue::send(Input kind, float x, float y) {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.push_back({kind, x, y, {}});
    if (++inputs_ <= kMaxInput) return;
    if (dropOldest(Input::TouchMove, {Input::TouchMove, Input::TouchUp}, 1)) ++mergedMoves_;
    else if (dropOldest(Input::TouchDown, {Input::TouchUp}, 2)) ++droppedTaps_;
    else dropNewest();
}

bool InboundQueue::dropOldest(Input first, std::initializer_list<Input> next, int count) {
    constexpr size_t none = size_t(-1);
    size_t previous = none;
    for (size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        if (e.callback) continue;
        if (previous != none && std::find(next.begin(), next.end(), e.kind) != next.end()) {
            // Erasing in a deque invalidates its iterators: the later one first.
            if (count == 2) entries_.erase(entries_.begin() + std::ptrdiff_t(i));
            entries_.erase(entries_.begin() + std::ptrdiff_t(previous));
            inputs_ -= size_t(count);
            return true;
        }
        // Only the input event directly before counts, callbacks being passed over: in down, move,
        // up the down is not followed by an up, so it is no whole tap.
        previous = e.kind == first ? i : none;
    }
    return false;
}

void InboundQueue::dropNewest() {
    // The back entry is the one send has just pushed, as the lock is still held.
    entries_.pop_back();
    --inputs_;
    ++droppedInput_;
}

void InboundQueue::post(std::function<void()> callback) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (callbacks_ == kMaxCallbacks) {
        ++droppedCallbacks_;
        return;
    }
    ++callbacks_;
    // The kind is only a filler here: deliver looks at the callback first.
    entries_.push_back({Input::TouchDown, 0, 0, std::move(callback)});
}

void InboundQueue::post(std::function<void(const std::string&)> callback, std::string argument) {
    if (argument.size() > kMaxArgument) argument.resize(kMaxArgument);
    post([callback = std::move(callback), argument = std::move(argument)] { callback(argument); });
}

void InboundQueue::deliver(const std::function<void(Input, float, float)>& onInput) {
    std::deque<Entry> due;
    size_t merged, taps, droppedInput, droppedCallbacks;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        due.swap(entries_);
        merged = std::exchange(mergedMoves_, 0);
        taps = std::exchange(droppedTaps_, 0);
        droppedInput = std::exchange(droppedInput_, 0);
        droppedCallbacks = std::exchange(droppedCallbacks_, 0);
        inputs_ = callbacks_ = 0;
    }
    if (merged)
        eng::log("host: %zu touch moves merged into the next (the queue holds %zu input events)", merged,
                 kMaxInput);
    if (taps) eng::log("host: %zu taps dropped (the queue holds %zu input events)", taps, kMaxInput);
    if (droppedInput)
        eng::log("host: %zu input events dropped (the queue holds %zu)", droppedInput, kMaxInput);
    if (droppedCallbacks)
        eng::log("host: %zu callbacks dropped (the queue holds %zu a frame)", droppedCallbacks,
                 kMaxCallbacks);
    eng::SettingsFlushBatch batch;
    // The lock is free by now, so a callback may call send or post without a deadlock; what it
    // queues waits for the next deliver.
    for (const Entry& e : due) {
        if (e.callback) e.callback();
        else onInput(e.kind, e.x, e.y);
    }
}

}  // namespace bridge
