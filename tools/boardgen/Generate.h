#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/boardgen/Content.h"

namespace boardgen {

/// Search time per attempt after which a level restarts with a fresh seed, in milliseconds. Measured on
/// word lists of 9 to 100 letters: long enough that lists up to 64 letters rarely restart, short enough
/// that a level stuck in a poor part of the search space moves on quickly.
constexpr int64_t kDefaultRestartMs = 30;

/// How a batch of boards is generated.
struct GenerateOptions {
    std::string boardsDirectory = "Boards";  ///< below the resources folder
    unsigned jobs = 1;                       ///< search threads (and twice as many for checks and writes)
    std::optional<uint32_t> seed;            ///< base seed; each level's seeds derive from it and its id
    int64_t restartMs = -1;                  ///< search budget per attempt; negative: no budget
    int maxRestarts = 100;                   ///< a level restarted more often than this fails
    bool writeFiles = true;
    uint64_t checkSteps = 20'000'000;              ///< step limit of the check of each generated board
    const std::atomic<bool>* interrupt = nullptr;  ///< set (by a signal handler) to stop early
};

/// Counters of a batch, also handed to the progress callback while it runs.
struct GenerateSummary {
    int total = 0;
    int done = 0;    ///< boards generated, checked and (unless told not to) written
    int failed = 0;  ///< levels that got no board file
    int restarts = 0;
    double elapsedSeconds = 0;
    bool interrupted = false;
    std::vector<std::string> failures;  ///< one line per failed level
    /// One line per level whose board needed a restart, naming the seed its board came from, and per
    /// board written although its check ended undecided.
    std::vector<std::string> notes;
};

/// The seed of a level's first attempt from the base seed: the same for the same id, whatever the order
/// of the batch.
int32_t LevelSeed(uint32_t baseSeed, const std::string& boardId);
/// The seed of attempt `attempt` (0 for the first) of a level; with a base seed a restarted level gets
/// the same sequence of seeds on every run.
int32_t AttemptSeed(uint32_t baseSeed, const std::string& boardId, int attempt);

/// Generates, checks and (unless told not to) writes the board of every level: searches on `jobs` reused
/// threads, with more levels queued than threads so that no thread waits for the next; checks and writes
/// (which wait for the disk) on threads of their own. The calling thread only starts, restarts and
/// counts, sleeping until a worker reports. onProgress runs on the
/// calling thread when a counter changes and at least every 250 ms.
GenerateSummary GenerateBoards(const std::vector<LevelWords>& levels, const GenerateOptions& options,
                               const std::function<void(const GenerateSummary&)>& onProgress = {});

}  // namespace boardgen
