// Background work: every thread the engine or the game starts for work of
// its own (picture decoding, text laid out ahead, fonts and skeleton files
// read ahead, the media libraries opened) comes from here, so one switch
// decides where that work runs.
//
// Inline mode runs each job on the thread that hands it over, at once: a
// browser page without SharedArrayBuffer has no threads, and on the desktop
// the mode shows what the threads save (LOVRELLE_INLINE_WORKERS=1). Results
// are the same either way; only when the work is done differs.
#pragma once

#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <utility>

namespace eng::workers {

// Whether jobs run inline: always where the build has no threads; else as
// set (by default from LOVRELLE_INLINE_WORKERS, read once).
bool runInline();
void setRunInline(bool on);

// Runs a copyable job off the calling thread; inline (or when no thread
// can be started) it has run when this returns.
std::future<void> runCopyable(std::function<void()> job);

// One job (it may hold move-only state, promises say) off the calling
// thread, as runCopyable. The future is ready once it has run.
template <class Job>
std::future<void> run(Job job) {
    auto held = std::make_shared<Job>(std::move(job));
    return runCopyable([held] { (*held)(); });
}

// A long-lived worker thread for a pool of queued jobs. A pool asks
// runInline() first and, inline, runs each job as it is handed over instead.
std::thread startThread(std::function<void()> body);

}  // namespace eng::workers
