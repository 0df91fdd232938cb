// Generation time per word-list size over many seeds, with and without a restart budget, and the speed-up
// of the batch generator on every core over one core. Each benchmark runs once and reports its figures
// as counters (milliseconds, or a ratio).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>

#include "boardgen/WordBoardCreator.h"
#include "engine/Log.h"
#include "tools/boardgen/Content.h"
#include "tools/boardgen/Generate.h"

namespace {

constexpr int kSeeds = 200;
constexpr int64_t kBudgetMs = 5;

const std::vector<std::string>& WordList(int letters) {
    static const std::vector<std::string> l9 = {"CAT", "DOG", "OWL"};
    static const std::vector<std::string> l16 = {"RABBIT", "TURTLE", "LAMB"};
    static const std::vector<std::string> l25 = {"ELEPHANT", "PENGUIN", "DOLPHIN", "BAT"};
    static const std::vector<std::string> l36 = {"ELEPHANT", "GIRAFFE", "ZEBRA", "MONKEY", "PANDA", "CAMEL"};
    return letters == 9 ? l9 : letters == 16 ? l16 : letters == 25 ? l25 : l36;
}

// Opens the seeded form with a budget, as the authoring tool does.
class BenchCreator : public WordBoardCreator {
  public:
    using WordBoardCreator::StartCreatingBoard;
    int restarts = 0;

  protected:
    void OnGenerationRestarted(const std::string&) override { ++restarts; }
};

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

// One generation at a time through the driver, polled every 50 microseconds; wall time to delivery.
void BM_Generate(benchmark::State& state) {
    const int letters = static_cast<int>(state.range(0));
    const bool budget = state.range(1) != 0;
    engine::log::SetEcho(false);
    std::vector<double> times;
    int restarts = 0;
    int failed = 0;
    for (auto _ : state) {
        times.clear();
        BenchCreator creator;
        creator.SetSeedSource(7);
        for (int seed = 0; seed < kSeeds; ++seed) {
            bool done = false;
            const auto start = std::chrono::steady_clock::now();
            creator.StartCreatingBoard(
                "b", WordList(letters),
                [&](std::shared_ptr<WordBoard> b) {
                    done = true;
                    if (b->boardState.load() != WordBoard::BoardState::DoneSuccess) ++failed;
                },
                seed, budget ? kBudgetMs : std::numeric_limits<int64_t>::max());
            while (!done) {
                creator.PollBoards();
                if (!done) std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
            times.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        restarts = creator.restarts;
    }
    state.counters["median_ms"] = Percentile(times, 0.5);
    state.counters["p95_ms"] = Percentile(times, 0.95);
    state.counters["max_ms"] = Percentile(times, 1.0);
    state.counters["restarts"] = restarts;
    state.counters["failed"] = failed;
}
BENCHMARK(BM_Generate)
    ->ArgsProduct({{9, 16, 25, 36}, {0, 1}})
    ->ArgNames({"letters", "budget5ms"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A batch of levels generated with one job, then with one job per core; counters give both and the ratio.
void RunBatch(benchmark::State& state, const std::vector<boardgen::LevelWords>& levels) {
    engine::log::SetEcho(false);
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    auto run = [&](unsigned jobs) {
        boardgen::GenerateOptions options;
        options.jobs = jobs;
        options.seed = 2026;
        options.restartMs = 1000;
        options.writeFiles = false;
        return boardgen::GenerateBoards(levels, options).elapsedSeconds;
    };
    double one = 0;
    double all = 0;
    for (auto _ : state) {
        one = run(1);
        all = run(cores);
    }
    state.counters["levels"] = static_cast<double>(levels.size());
    state.counters["cores"] = cores;
    state.counters["one_job_s"] = one;
    state.counters["all_cores_s"] = all;
    state.counters["speedup"] = all > 0 ? one / all : 0;
}

void BM_BatchShippedContent(benchmark::State& state) {
    std::string error;
    auto levels =
        boardgen::LoadContentLevels(std::string(BOARDGEN_DATA_DIR) + "/wordblocks/wordblocks.json", error);
    if (!levels) {
        state.SkipWithError(error.c_str());
        return;
    }
    // The shipped content is small; repeated under fresh ids it makes a batch worth timing.
    std::vector<boardgen::LevelWords> batch;
    for (int copy = 0; copy < 10; ++copy)
        for (auto level : *levels) {
            level.boardId += "_" + std::to_string(copy);
            batch.push_back(level);
        }
    RunBatch(state, batch);
}
BENCHMARK(BM_BatchShippedContent)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Batch36Letters(benchmark::State& state) {
    std::vector<std::string> lists;
    std::string joined;
    for (const auto& w : WordList(36)) joined += (joined.empty() ? "" : ",") + w;
    for (int i = 0; i < 150; ++i) lists.push_back(joined);
    RunBatch(state, boardgen::LevelsFromLists("Bench", lists));
}
BENCHMARK(BM_Batch36Letters)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
