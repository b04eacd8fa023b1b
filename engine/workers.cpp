/*
 * Chooses between a new thread and the calling one for each job: the functions that start work ask
 * runInline() first, and a job run in place hands back a future that is already ready.
 */
#include "engine/workers.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace eng::workers {

namespace {

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kHasThreads = false;
#else
constexpr bool kHasThreads = true;
#endif

std::atomic<bool>& inlineFlag() {
    static std::atomic<bool> on{[] {
        const char* v = std::getenv("LOVRELLE_INLINE_WORKERS");
        return v && *v && std::strcmp(v, "0") != 0;
    }()};
    return on;
}

std::future<void> runHere(std::function<void()>& job) {
    job();
    std::promise<void> done;
    done.set_value();
    return done.get_future();
}

}  // namespace

bool runInline() { return !kHasThreads || inlineFlag().load(); }

void setRunInline(bool on) { inlineFlag() = on; }

std::future<void> runCopyable(std::function<void()> job) {
    if (runInline()) return runHere(job);
    try {
        // The job is passed as a copy, not moved: when no thread can be started std::async throws,
        // and the handler still needs the whole job to run it here.
        return std::async(std::launch::async, job);
    } catch (const std::system_error&) {
        return runHere(job);
    }
}

std::thread startThread(std::function<void()> body) {
    if (runInline()) throw std::system_error(std::make_error_code(std::errc::operation_not_supported));
    return std::thread(std::move(body));
}

}  // namespace eng::workers
