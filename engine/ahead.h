// Work done ahead: results worked out on a worker thread (engine/workers.h), each under a
// key, and taken later (waiting for them when needed) by the thread that
// started them. Every result is set on every path: when no thread can start,
// or the work throws, it comes out empty and the taker works it out itself.
//
// start() and take() are called from one thread (the main thread); the
// object joins its threads when it is destroyed (at the latest when the
// process ends, for a function-local static).
#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/workers.h"

namespace eng {

template <class T>
class AheadResults {
public:
    using Work = std::function<T()>;

    bool has(const std::string& key) const { return results_.count(key) != 0; }

    // Runs the works in turn on one thread (one core however many there
    // are); a key already ahead keeps its first work.
    void start(std::vector<std::pair<std::string, Work>> works) {
        auto jobs = std::make_shared<std::vector<Job>>();
        for (auto& [key, work] : works) {
            if (has(key)) continue;
            Job job{std::move(work), {}};
            results_[key] = job.result.get_future().share();
            jobs->push_back(std::move(job));
        }
        if (jobs->empty()) return;
        std::erase_if(threads_, [](const std::future<void>& f) {
            return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        });
        try {
            // A worker (inline where the platform has none: done on return).
            threads_.push_back(workers::run([jobs] {
                for (Job& j : *jobs) j.run();
            }));
        } catch (const std::system_error&) {
            for (Job& j : *jobs) j.result.set_value(std::nullopt);  // no thread: the taker does it
        }
    }

    // The result under `key` (waiting for it), once; empty when nothing
    // was ahead under that key or its work failed.
    std::optional<T> take(const std::string& key) {
        auto it = results_.find(key);
        if (it == results_.end()) return std::nullopt;
        std::shared_future<std::optional<T>> result = std::move(it->second);
        results_.erase(it);
        return result.get();
    }

private:
    struct Job {
        Work work;
        std::promise<std::optional<T>> result;
        void run() {
            try {
                result.set_value(work());
            } catch (...) {
                result.set_value(std::nullopt);
            }
        }
    };
    std::map<std::string, std::shared_future<std::optional<T>>> results_;
    std::vector<std::future<void>> threads_;
};

}  // namespace eng
