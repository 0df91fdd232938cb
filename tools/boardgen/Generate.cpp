#include "tools/boardgen/Generate.h"

#include <chrono>
#include <limits>
#include <map>
#include <thread>

#include "boardgen/Utilities.h"
#include "boardgen/WordBoardCreator.h"
#include "tools/boardgen/BoardCheck.h"

namespace boardgen {

namespace {

// Opens the seeded form with a budget and counts the restarts of the poll.
class ToolBoardCreator : public WordBoardCreator {
  public:
    using WordBoardCreator::StartCreatingBoard;
    std::map<std::string, int> restartsById;
    int restarts = 0;

  protected:
    void OnGenerationRestarted(const std::string& id) override {
        ++restarts;
        ++restartsById[id];
    }
};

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
    if (options.seed) creator.SetSeedSource(*options.seed);
    const unsigned jobs = options.jobs == 0 ? 1 : options.jobs;
    const int64_t budget = options.restartMs < 0 ? std::numeric_limits<int64_t>::max() : options.restartMs;
    size_t next = 0;
    bool changed = true;
    auto lastReport = started;

    auto finish = [&](const LevelWords& level, const std::shared_ptr<WordBoard>& board) {
        changed = true;
        if (board->boardState.load(std::memory_order_acquire) != WordBoard::BoardState::DoneSuccess) {
            ++summary.failed;
            summary.failures.push_back(level.boardId + ": no board exists for these words");
            return;
        }
        const std::string fault = CheckBoard(*board, level.words);
        if (!fault.empty()) {
            ++summary.failed;
            summary.failures.push_back(level.boardId + ": the generated board is faulty: " + fault);
            return;
        }
        if (options.writeFiles && !Utilities::SaveWordBoard(*board, options.boardsDirectory)) {
            ++summary.failed;
            summary.failures.push_back(level.boardId + ": the board file could not be written");
            return;
        }
        ++summary.done;
    };

    while (next < levels.size() || !creator.CurrentlyCreatingBoards().empty()) {
        if (options.interrupt && options.interrupt->load()) {
            summary.interrupted = true;
            for (const auto& id : creator.CurrentlyCreatingBoards()) creator.AbortBoardCreation(id);
            break;
        }
        while (next < levels.size() && creator.CurrentlyCreatingBoards().size() < jobs) {
            const LevelWords& level = levels[next++];
            auto callback = [&finish, &level](std::shared_ptr<WordBoard> board) { finish(level, board); };
            const int32_t seed = options.seed ? LevelSeed(*options.seed, level.boardId) : 0;
            bool startedOk = false;
            if (options.seed)
                startedOk = creator.StartCreatingBoard(level.boardId, level.words, callback, seed, budget);
            else
                startedOk = creator.StartCreatingBoard(level.boardId, level.words, callback, budget);
            if (!startedOk) {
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
                ++summary.failed;
                summary.failures.push_back(id + ": gave up after " + std::to_string(count) + " restarts");
                changed = true;
            }
        }
        summary.restarts = creator.restarts;
        // Also now and then, so that a shown elapsed time keeps moving during a long search.
        if (changed || Clock::now() - lastReport > std::chrono::milliseconds(250)) {
            report();
            lastReport = Clock::now();
            changed = false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    summary.restarts = creator.restarts;
    report();
    return summary;
}

}  // namespace boardgen
