// Board generation figures, each benchmark run once and reported as counters:
// - per letter count, the time from start to delivery of many word lists through the driver with the
//   default restart budget (p50 / p95 / max, restarts, lists that did not finish);
// - how late a stop request and an exhausted budget take effect in a worker;
// - the batch tool on 1, 2, 4, 8 and all cores with files written, beside a control loop that does the
//   same searches, checks and writes on plain threads with nothing else, measured in the same run.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <random>
#include <thread>

#include "boardgen/Utilities.h"
#include "boardgen/WordBoardCreator.h"
#include "engine/Log.h"
#include "tests/boardgen/CreatorAccess.h"
#include "tools/boardgen/BoardCheck.h"
#include "tools/boardgen/Content.h"
#include "tools/boardgen/Generate.h"

namespace {

using Clock = std::chrono::steady_clock;
using State = WordBoard::BoardState;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// User and system time of the whole process so far, in seconds.
double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

// Words of the kind the levels use, 3 to 9 letters.
const std::vector<std::string>& WordPool() {
    static const std::vector<std::string> pool = {
        "CAT",     "DOG",      "OWL",       "COW",       "PIG",       "HEN",     "BEAR",      "WOLF",
        "DEER",    "LION",     "SEAL",      "FROG",      "RABBIT",    "TURTLE",  "LAMB",      "TIGER",
        "ZEBRA",   "MOOSE",    "ELK",       "MONKEY",    "GIRAFFE",   "PARROT",  "ELEPHANT",  "PENGUIN",
        "DOLPHIN", "BAT",      "EGG",       "TEA",       "JAM",       "PIE",     "BUN",       "FIG",
        "RICE",    "SOUP",     "CAKE",      "PEAR",      "LIME",      "TACO",    "BREAD",     "PASTA",
        "HONEY",   "PIZZA",    "SALAD",     "CHEESE",    "BANANA",    "CHERRY",  "MUFFIN",    "PANCAKE",
        "SUSHI",   "SUN",      "SKY",       "SEA",       "OAK",       "FOG",     "ICE",       "RAIN",
        "LEAF",    "TREE",     "SNOW",      "HILL",      "LAKE",      "RIVER",   "CLOUD",     "STORM",
        "FOREST",  "DESERT",   "ISLAND",    "VOLCANO",   "RAINBOW",   "MEADOW",  "WATERFALL", "THUNDER",
        "BREEZE",  "DEW",      "ORBIT",     "MOON",      "MARS",      "STAR",    "COMET",     "ALIEN",
        "ORB",     "ROCKET",   "PLANET",    "GALAXY",    "NEBULA",    "COSMOS",  "SATURN",    "JUPITER",
        "VENUS",   "ASTEROID", "TELESCOPE", "ASTRONAUT", "SPACESHIP", "GRAVITY", "CAMEL",     "PANDA",
        "OTTER",   "WALRUS",   "BISON",     "BEAVER",    "KOALA",     "LEMON",   "MANGO",     "OLIVE",
        "GARLIC",  "ONION",    "PEPPER",    "CANYON",    "GLACIER",   "CORAL",   "REEF",      "TIDE"};
    return pool;
}

// A list of distinct pool words with exactly `letters` letters in all.
std::vector<std::string> DrawList(int letters, std::mt19937& random) {
    const auto& pool = WordPool();
    for (;;) {
        std::vector<std::string> words;
        int total = 0;
        for (int tries = 0; tries < 200 && total < letters; ++tries) {
            const std::string& w = pool[random() % pool.size()];
            const int left = letters - total;
            const int length = static_cast<int>(w.size());
            // Never leave a remainder that no pool word can fill.
            if (length > left || (left - length > 0 && left - length < 3)) continue;
            if (std::find(words.begin(), words.end(), w) != words.end()) continue;
            words.push_back(w);
            total += length;
        }
        if (total == letters) return words;
    }
}

// Counts the poll's restarts.
class BenchCreator : public WordBoardCreator {
  public:
    using WordBoardCreator::StartCreatingBoard;
    int restarts = 0;

  protected:
    void OnGenerationRestarted(const std::string&) override { ++restarts; }
};

// Lists of one letter count, generated one after another through the driver with the default budget;
// the poller sleeps on the workers' signal, as the batch tool does. A list that is not delivered within
// kGiveUpMs counts as unfinished.
void BM_GenerateLetters(benchmark::State& state) {
    constexpr int kLists = 100;
    constexpr double kGiveUpMs = 30000;
    const int letters = static_cast<int>(state.range(0));
    engine::log::SetEcho(false);
    std::vector<double> times;
    int restarts = 0;
    int unfinished = 0;
    int failed = 0;
    for (auto _ : state) {
        times.clear();
        std::mt19937 random(static_cast<uint32_t>(letters) * 7919u);
        BenchCreator creator;
        creator.SetSeedSource(static_cast<uint32_t>(letters));
        const auto changes = creator.StateChanges();
        for (int list = 0; list < kLists; ++list) {
            const std::vector<std::string> words = DrawList(letters, random);
            bool done = false;
            const auto start = Clock::now();
            creator.StartCreatingBoard(
                "b", words,
                [&](std::shared_ptr<WordBoard> b) {
                    done = true;
                    if (b->boardState.load() != State::DoneSuccess) ++failed;
                },
                static_cast<int32_t>(random() % 2147483647u), boardgen::kDefaultRestartMs);
            while (!done) {
                const uint64_t seen = changes->Changes();
                creator.PollBoards();
                if (done) break;
                if (Ms(Clock::now() - start) > kGiveUpMs) {
                    creator.AbortBoardCreation("b");
                    ++unfinished;
                    break;
                }
                changes->WaitFor(seen, std::chrono::milliseconds(50));
            }
            times.push_back(Ms(Clock::now() - start));
        }
        restarts = creator.restarts;
    }
    state.counters["p50_ms"] = Percentile(times, 0.5);
    state.counters["p95_ms"] = Percentile(times, 0.95);
    state.counters["max_ms"] = Percentile(times, 1.0);
    state.counters["restarts"] = restarts;
    state.counters["unfinished"] = unfinished;
    state.counters["failed"] = failed;
}
BENCHMARK(BM_GenerateLetters)
    ->ArgName("letters")
    ->Arg(9)
    ->Arg(16)
    ->Arg(25)
    ->Arg(36)
    ->Arg(49)
    ->Arg(64)
    ->Arg(81)
    ->Arg(100)
    ->Iterations(1)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// How long a worker goes on after its generation is aborted: 100-letter searches without a budget are
// stopped 5 to 50 ms after their start, and the time until the worker's task has returned is taken.
void BM_AbortLatency(benchmark::State& state) {
    constexpr int kAborts = 40;
    engine::log::SetEcho(false);
    std::vector<double> latencies;
    for (auto _ : state) {
        latencies.clear();
        std::mt19937 random(4711);
        WordBoardCreator creator;
        while (static_cast<int>(latencies.size()) < kAborts) {
            if (!creator.StartCreatingBoard("a", DrawList(100, random),
                                            static_cast<int32_t>(random() % 1000000),
                                            [](std::shared_ptr<WordBoard>) {}))
                break;
            const auto status = WordBoardCreatorAccess::Active(creator)[0].thread;
            std::this_thread::sleep_for(std::chrono::milliseconds(5 + random() % 46));
            const bool ended = status->finished.load();
            const auto asked = Clock::now();
            creator.AbortBoardCreation("a");
            // A search that had already ended is no measure of stopping.
            if (ended) continue;
            while (!status->finished.load(std::memory_order_acquire)) std::this_thread::yield();
            latencies.push_back(Ms(Clock::now() - asked));
        }
    }
    state.counters["p50_ms"] = Percentile(latencies, 0.5);
    state.counters["p95_ms"] = Percentile(latencies, 0.95);
    state.counters["max_ms"] = Percentile(latencies, 1.0);
}
BENCHMARK(BM_AbortLatency)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// How far past its budget an attempt runs: 100-letter searches with a 10 ms budget and a poller that
// sleeps on the workers' signal; the abandoned attempt's search time (its stopwatch, which an abandoned
// worker never stops) when its task has returned, less the budget.
void BM_BudgetOverrun(benchmark::State& state) {
    constexpr int kAttempts = 40;
    constexpr int64_t kBudget = 10;
    engine::log::SetEcho(false);
    std::vector<double> overruns;
    for (auto _ : state) {
        overruns.clear();
        std::mt19937 random(815);
        BenchCreator creator;
        creator.SetSeedSource(3);
        const auto changes = creator.StateChanges();
        while (static_cast<int>(overruns.size()) < kAttempts) {
            if (!creator.IsCreatingBoard("o"))
                creator.StartCreatingBoard(
                    "o", DrawList(100, random), [](std::shared_ptr<WordBoard>) {}, kBudget);
            const auto record = WordBoardCreatorAccess::Active(creator)[0];
            bool restarted = false;
            for (;;) {
                const uint64_t seen = changes->Changes();
                const int before = creator.restarts;
                creator.PollBoards();
                restarted = creator.restarts != before;
                if (restarted || !creator.IsCreatingBoard("o")) break;
                changes->WaitFor(seen, std::chrono::milliseconds(50));
            }
            if (!restarted) continue;  // finished within its budget
            while (!record.thread->finished.load(std::memory_order_acquire)) std::this_thread::yield();
            overruns.push_back(Ms(record.board->stopwatch->Elapsed()) - static_cast<double>(kBudget));
        }
        creator.AbortBoardCreation("o");
    }
    state.counters["p50_ms"] = Percentile(overruns, 0.5);
    state.counters["p95_ms"] = Percentile(overruns, 0.95);
    state.counters["max_ms"] = Percentile(overruns, 1.0);
}
BENCHMARK(BM_BudgetOverrun)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The batch tool on N cores beside a control loop: N plain threads that take the same lists from a shared
// counter and run the same search (same seeds, no budget), check and write, and nothing else. With no
// restart in the tool's run both do exactly the same work, so controlRatio = tool / control is the cost
// of the driver alone.
void BM_BatchScaling(benchmark::State& state) {
    constexpr int kLevels = 600;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const unsigned jobs = state.range(0) == 0 ? cores : static_cast<unsigned>(state.range(0));
    engine::log::SetEcho(false);
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("boardgen_bench_" + std::to_string(::getpid()));
    const std::string previousRoot = Utilities::ResourcesRoot();
    Utilities::SetResourcesRoot(root.string());
    Utilities::SetBoardFileWriting(true);

    constexpr uint32_t kSeed = 2026;
    // Only lists whose first attempt ends well inside the budget, so that the tool never restarts and both
    // loops do the same searches; what differs is the driver alone.
    std::mt19937 random(2026);
    std::vector<std::string> lists;
    while (static_cast<int>(lists.size()) < kLevels) {
        const auto words = DrawList(25 + static_cast<int>(random() % 12), random);
        std::string joined;
        for (const auto& w : words) joined += (joined.empty() ? "" : ",") + w;
        const std::string id = "Bench_" + std::to_string(lists.size());
        const auto start = Clock::now();
        WordBoardCreatorAccess::Generate(words, boardgen::AttemptSeed(kSeed, id, 0));
        if (Ms(Clock::now() - start) < static_cast<double>(boardgen::kDefaultRestartMs) / 6)
            lists.push_back(joined);
    }
    const std::vector<boardgen::LevelWords> levels = boardgen::LevelsFromLists("Bench", lists);

    auto control = [&] {
        fs::remove_all(root);
        std::atomic<size_t> next{0};
        std::atomic<int> done{0};
        const auto start = Clock::now();
        std::vector<std::thread> threads;
        for (unsigned t = 0; t < jobs; ++t) {
            threads.emplace_back([&] {
                for (size_t i = next++; i < levels.size(); i = next++) {
                    const auto& level = levels[i];
                    const auto board = WordBoardCreatorAccess::Generate(
                        level.words, boardgen::AttemptSeed(kSeed, level.boardId, 0));
                    board->id = level.boardId;
                    if (boardgen::CheckBoard(*board, level.words).empty() &&
                        Utilities::SaveWordBoard(*board, "Boards"))
                        ++done;
                }
            });
        }
        for (auto& t : threads) t.join();
        return std::make_pair(std::chrono::duration<double>(Clock::now() - start).count(), done.load());
    };
    auto tool = [&] {
        fs::remove_all(root);
        boardgen::GenerateOptions options;
        options.jobs = jobs;
        options.seed = kSeed;
        options.restartMs = boardgen::kDefaultRestartMs;
        return boardgen::GenerateBoards(levels, options);
    };

    double controlSeconds = 0;
    double toolSeconds = 0;
    boardgen::GenerateSummary summary;
    int controlDone = 0;
    double controlCpu = 0;
    double toolCpu = 0;
    for (auto _ : state) {
        // Best of two of each, interleaved, so a burst of load from elsewhere on the machine hurts neither.
        controlSeconds = std::numeric_limits<double>::max();
        toolSeconds = std::numeric_limits<double>::max();
        for (int round = 0; round < 2; ++round) {
            const double cpu0 = ProcessCpuSeconds();
            const auto [seconds, count] = control();
            const double cpu1 = ProcessCpuSeconds();
            if (seconds < controlSeconds) {
                controlSeconds = seconds;
                controlCpu = cpu1 - cpu0;
            }
            controlDone = count;
            summary = tool();
            if (summary.elapsedSeconds < toolSeconds) {
                toolSeconds = summary.elapsedSeconds;
                toolCpu = ProcessCpuSeconds() - cpu1;
            }
        }
    }
    fs::remove_all(root);
    Utilities::SetBoardFileWriting(false);
    Utilities::SetResourcesRoot(previousRoot);
    state.counters["jobs"] = jobs;
    state.counters["levels"] = kLevels;
    state.counters["tool_s"] = toolSeconds;
    state.counters["control_s"] = controlSeconds;
    state.counters["tool_cpu_s"] = toolCpu;
    state.counters["control_cpu_s"] = controlCpu;
    state.counters["controlRatio"] = controlSeconds > 0 ? toolSeconds / controlSeconds : 0;
    state.counters["written"] = summary.done;
    state.counters["control_written"] = controlDone;
    state.counters["restarts"] = summary.restarts;
}
BENCHMARK(BM_BatchScaling)
    ->ArgName("jobs")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(0)
    ->Iterations(1)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
