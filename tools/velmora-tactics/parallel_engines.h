// Work over many positions shared by a few engine processes, one thread
// each. Results go to their item's own place, so the outcome does not depend
// on which engine took which item or in what order they finished.
#pragma once

#include <atomic>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "uci_search.h"

namespace velmora::tactics {

struct EngineSettings {
    std::vector<std::string> command{"stockfish"};
    int hashMB = 16;
    int jobs = 4;
};

// Calls work(i, engine) for every i below count on `jobs` threads, each
// with its own engine; reports progress on stderr under `label`. False
// when an engine could not be started.
inline bool RunOnEngines(const EngineSettings& settings, std::size_t count,
                         const std::string& label,
                         const std::function<void(std::size_t, Analyser&)>& work) {
    std::atomic<std::size_t> next{0}, done{0};
    std::atomic<bool> failed{false};
    std::mutex report;
    auto worker = [&] {
        UciAnalyser engine(settings.command, settings.hashMB);
        if (!engine.Started()) {
            failed = true;
            return;
        }
        for (std::size_t i; (i = next++) < count && !failed;) {
            work(i, engine);
            const std::size_t finished = ++done;
            if (finished % 50 == 0 || finished == count) {
                std::lock_guard lock(report);
                std::fprintf(stderr, "\r%s: %zu of %zu", label.c_str(), finished, count);
                if (finished == count) std::fprintf(stderr, "\n");
            }
        }
    };
    std::vector<std::thread> threads;
    for (int j = 0; j < std::max(1, settings.jobs); ++j) threads.emplace_back(worker);
    for (std::thread& t : threads) t.join();
    return !failed;
}

}  // namespace velmora::tactics
