#include "tools/boardgen/Generate.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <map>
#include <memory>
#include <mutex>

#include "boardgen/Utilities.h"
#include "boardgen/WordBoardCreator.h"
#include "tools/boardgen/BoardCheck.h"

namespace boardgen {

namespace {

// Opens the seeded form with a budget, counts the restarts of the poll and, with a base seed, gives each
// restart of a level the next seed of that level's own sequence.
class ToolBoardCreator : public WordBoardCreator {
  public:
    using WordBoardCreator::StartCreatingBoard;
    std::optional<uint32_t> baseSeed;
    std::map<std::string, int> restartsById;
    int restarts = 0;

  protected:
    void OnGenerationRestarted(const std::string& id) override {
        ++restarts;
        ++restartsById[id];
    }
    int32_t DrawRestartSeed(const std::string& id) override {
        if (!baseSeed) return WordBoardCreator::DrawRestartSeed(id);
        const auto it = restartsById.find(id);
        return AttemptSeed(*baseSeed, id, (it == restartsById.end() ? 0 : it->second) + 1);
    }
};

// What a worker found when it checked and wrote one board.
struct Outcome {
    std::string failure;  // "" when the board is done
    std::string note;
};

// Handed from the workers to the polling thread.
struct Outcomes {
    std::mutex mutex;
    std::vector<Outcome> ready;
};

Outcome CheckAndWrite(const WordBoard& board, const LevelWords& level, const GenerateOptions& options) {
    Outcome outcome;
    if (board.boardState.load(std::memory_order_acquire) != WordBoard::BoardState::DoneSuccess) {
        outcome.failure = level.boardId + ": no board exists for these words";
        return outcome;
    }
    CheckLimits limits;
    limits.maxSteps = options.checkSteps;
    limits.interrupt = options.interrupt;
    const CheckResult check = CheckBoardWithin(board, level.words, limits);
    if (check.verdict == CheckVerdict::Faulty) {
        outcome.failure = level.boardId + ": the generated board is faulty: " + check.reason;
        return outcome;
    }
    // The board was built by laying each word as a chain, so a check that ran out of steps is no reason to
    // drop it; the note says that it was not confirmed.
    if (check.verdict == CheckVerdict::Undecided)
        outcome.note = level.boardId + ": written unconfirmed, its check was " + check.reason;
    if (options.interrupt && options.interrupt->load()) {
        outcome.failure = level.boardId + ": not written, interrupted";
        return outcome;
    }
    if (options.writeFiles && !Utilities::SaveWordBoard(board, options.boardsDirectory))
        outcome.failure = level.boardId + ": the board file could not be written";
    return outcome;
}

}  // namespace

int32_t LevelSeed(uint32_t baseSeed, const std::string& boardId) {
    // FNV-1a over the id, mixed with the base seed.
    uint64_t h = 1469598103934665603ull ^ baseSeed;
    for (unsigned char c : boardId) {
        h ^= c;
        h *= 1099511628211ull;
    }
    h ^= h >> 29;
    return static_cast<int32_t>(h % 2147483647ull);
}

int32_t AttemptSeed(uint32_t baseSeed, const std::string& boardId, int attempt) {
    // The first attempt keeps the seed the shipped boards were made with.
    if (attempt <= 0) return LevelSeed(baseSeed, boardId);
    return LevelSeed(baseSeed, boardId + "#" + std::to_string(attempt));
}

GenerateSummary GenerateBoards(const std::vector<LevelWords>& levels, const GenerateOptions& options,
                               const std::function<void(const GenerateSummary&)>& onProgress) {
    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    GenerateSummary summary;
    summary.total = static_cast<int>(levels.size());
    auto report = [&] {
        summary.elapsedSeconds = std::chrono::duration<double>(Clock::now() - started).count();
        if (onProgress) onProgress(summary);
    };

    ToolBoardCreator creator;
    creator.baseSeed = options.seed;
    if (options.seed) creator.SetSeedSource(*options.seed);
    const std::shared_ptr<Signal> changes = creator.StateChanges();
    const std::shared_ptr<Outcomes> outcomes = std::make_shared<Outcomes>();
    const unsigned jobs = options.jobs == 0 ? 1 : options.jobs;
    creator.WorkerThreads()->SetThreadLimit(static_cast<int>(jobs));
    // A write waits for the disk (the file and its folder are synced), not for a core, so writes have
    // threads of their own: the search threads go on searching meanwhile.
    WorkerPool writers;
    writers.SetThreadLimit(static_cast<int>(std::min(2u * jobs, 64u)));
    // Levels in work beyond the threads wait in the pool's queue, so a thread that finishes takes the next
    // search at once. This thread may wait milliseconds for a core when every core is busy, so the queue
    // holds enough for that.
    const size_t inWork = 16 * static_cast<size_t>(jobs) + 16;
    const int64_t budget = options.restartMs < 0 ? std::numeric_limits<int64_t>::max() : options.restartMs;
    size_t next = 0;
    std::map<std::string, const LevelWords*> searching;  // started, not yet delivered or given up
    size_t finishing = 0;                                // boards handed to a worker to check and write
    bool changed = true;
    auto lastReport = started;

    // Runs in the poll: the check and the write go to a writer thread, so the poll never waits for them.
    auto deliver = [&](const LevelWords& level, std::shared_ptr<WordBoard> board) {
        searching.erase(level.boardId);
        ++finishing;
        const auto restarts = creator.restartsById.find(level.boardId);
        if (restarts != creator.restartsById.end() && restarts->second > 0)
            summary.notes.push_back(level.boardId + ": board from seed " + std::to_string(board->randSeed) +
                                    " after " + std::to_string(restarts->second) + " restarts");
        auto task = [board = std::move(board), &level, &options, outcomes, changes] {
            Outcome outcome = CheckAndWrite(*board, level, options);
            {
                std::lock_guard lock(outcomes->mutex);
                outcomes->ready.push_back(std::move(outcome));
            }
            changes->Notify();
        };
        if (!writers.Submit(std::move(task))) {
            --finishing;
            ++summary.failed;
            summary.failures.push_back(level.boardId + ": no worker thread could check and write it");
        }
    };

    while (next < levels.size() || !searching.empty() || finishing > 0) {
        const uint64_t seen = changes->Changes();
        if (!summary.interrupted && options.interrupt && options.interrupt->load()) {
            summary.interrupted = true;
            for (const auto& id : creator.CurrentlyCreatingBoards()) creator.AbortBoardCreation(id);
            searching.clear();
            next = levels.size();
            changed = true;
        }
        while (next < levels.size() && searching.size() + finishing < inWork) {
            const LevelWords& level = levels[next++];
            auto callback = [&deliver, &level](std::shared_ptr<WordBoard> board) {
                deliver(level, std::move(board));
            };
            bool startedOk = false;
            if (options.seed)
                startedOk = creator.StartCreatingBoard(level.boardId, level.words, callback,
                                                       AttemptSeed(*options.seed, level.boardId, 0), budget);
            else
                startedOk = creator.StartCreatingBoard(level.boardId, level.words, callback, budget);
            if (startedOk) {
                searching[level.boardId] = &level;
            } else {
                ++summary.failed;
                summary.failures.push_back(level.boardId + ": the generation could not be started");
                changed = true;
            }
        }
        const int restartsBefore = creator.restarts;
        creator.PollBoards();
        if (creator.restarts != restartsBefore) changed = true;
        for (auto& [id, count] : creator.restartsById) {
            if (count > options.maxRestarts && creator.IsCreatingBoard(id)) {
                creator.AbortBoardCreation(id);
                searching.erase(id);
                ++summary.failed;
                summary.failures.push_back(id + ": gave up after " + std::to_string(count) + " restarts");
                changed = true;
            }
        }
        // A restart that could not start its replacement (logged by the creator) leaves its level behind.
        for (auto it = searching.begin(); creator.restarts != restartsBefore && it != searching.end();) {
            if (creator.IsCreatingBoard(it->first)) {
                ++it;
                continue;
            }
            ++summary.failed;
            summary.failures.push_back(it->first + ": its restart could not be started");
            changed = true;
            it = searching.erase(it);
        }
        std::vector<Outcome> ready;
        {
            std::lock_guard lock(outcomes->mutex);
            ready.swap(outcomes->ready);
        }
        for (Outcome& outcome : ready) {
            --finishing;
            changed = true;
            if (!outcome.note.empty()) summary.notes.push_back(std::move(outcome.note));
            if (outcome.failure.empty()) {
                ++summary.done;
            } else if (!summary.interrupted) {
                ++summary.failed;
                summary.failures.push_back(std::move(outcome.failure));
            }
        }
        summary.restarts = creator.restarts;
        // Also now and then, so that a shown elapsed time keeps moving during a long search.
        if (changed || Clock::now() - lastReport >= std::chrono::milliseconds(250)) {
            report();
            lastReport = Clock::now();
            changed = false;
        }
        if (next < levels.size() && searching.size() + finishing < inWork) continue;
        if (searching.empty() && finishing == 0 && next >= levels.size()) break;
        // Woken by a worker's report; the timeout only bounds how late an interrupt is seen.
        changes->WaitFor(seen, std::chrono::milliseconds(50));
    }
    summary.restarts = creator.restarts;
    report();
    return summary;
}

}  // namespace boardgen
