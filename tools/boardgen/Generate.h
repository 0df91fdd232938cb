#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/boardgen/Content.h"

namespace boardgen {

/// How a batch of boards is generated.
struct GenerateOptions {
    std::string boardsDirectory = "Boards";  ///< below the resources folder
    unsigned jobs = 1;                       ///< generations running at once
    std::optional<uint32_t> seed;            ///< base seed; each level's seed derives from it and its id
    int64_t restartMs = -1;                  ///< search budget per attempt; negative: no budget
    int maxRestarts = 100;                   ///< a level restarted more often than this fails
    bool writeFiles = true;
    const std::atomic<bool>* interrupt = nullptr;  ///< set (by a signal handler) to stop early
};

/// Counters of a batch, also handed to the progress callback while it runs.
struct GenerateSummary {
    int total = 0;
    int done = 0;
    int failed = 0;
    int restarts = 0;
    double elapsedSeconds = 0;
    bool interrupted = false;
    std::vector<std::string> failures;  ///< one line per failed level
};

/// The seed a level gets from the base seed: the same for the same id, whatever the order of the batch.
int32_t LevelSeed(uint32_t baseSeed, const std::string& boardId);

/// Generates and (unless told not to) writes the board of every level, at most `jobs` at once. Runs on
/// the calling thread, polling the workers; onProgress is called when a counter changes and every 250 ms.
GenerateSummary GenerateBoards(const std::vector<LevelWords>& levels, const GenerateOptions& options,
                               const std::function<void(const GenerateSummary&)>& onProgress = {});

}  // namespace boardgen
