// The solved flags of a 100-level category written (101 writes) and read back, on the SQLite store:
// once with the writes of the frame in one transaction, once committing every write on its own.
// Prints both times and their ratio.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "content/PlayerPrefsArray.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"

namespace {

using engine::SettingsStore;

// Forwards to a store and commits after every write, as a store without frame transactions would.
class CommitEachWrite final : public SettingsStore {
public:
    explicit CommitEachWrite(SettingsStore& inner) : inner_(inner) {}
    bool HasKey(std::string_view k) override { return inner_.HasKey(k); }
    int GetInt(std::string_view k, int d) override { return inner_.GetInt(k, d); }
    float GetFloat(std::string_view k, float d) override { return inner_.GetFloat(k, d); }
    std::string GetString(std::string_view k, std::string_view d) override { return inner_.GetString(k, d); }
    void SetInt(std::string_view k, int v) override {
        inner_.SetInt(k, v);
        inner_.Commit();
    }
    void SetFloat(std::string_view k, float v) override {
        inner_.SetFloat(k, v);
        inner_.Commit();
    }
    void SetString(std::string_view k, std::string_view v) override {
        inner_.SetString(k, v);
        inner_.Commit();
    }
    void Commit() override { inner_.Commit(); }
    std::vector<engine::SettingsEntry> Entries() override { return inner_.Entries(); }

private:
    SettingsStore& inner_;
};

std::string g_folder;

void SolvedFlags(benchmark::State& state, bool eachWrite) {
    const std::string folder = g_folder + (eachWrite ? "/each" : "/frame");
    auto sqlite = SettingsStore::Open(folder);
    CommitEachWrite perWrite(*sqlite);
    SettingsStore& store = eachWrite ? static_cast<SettingsStore&>(perWrite) : *sqlite;
    std::vector<bool> flags(100, false);
    int level = 0;
    for (auto _ : state) {
        flags[static_cast<size_t>(level++ % 100)] = true;  // one more level solved
        PlayerPrefsArray::SetBoolArray(store, "completedWordsDramas", flags);
        store.Commit();  // end of the frame
        auto back = PlayerPrefsArray::GetBoolArray(store, "completedWordsDramas");
        benchmark::DoNotOptimize(back);
        if (back != flags) state.SkipWithError("flags read back differ");
    }
}

void BM_SolvedFlags_FrameTransaction(benchmark::State& state) {
    SolvedFlags(state, false);
}
void BM_SolvedFlags_CommitEachWrite(benchmark::State& state) {
    SolvedFlags(state, true);
}
BENCHMARK(BM_SolvedFlags_FrameTransaction)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SolvedFlags_CommitEachWrite)->Unit(benchmark::kMicrosecond);

// Console output plus the ratio of the two runs, measured in this one process.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            times_[r.benchmark_name()] = {r.GetAdjustedRealTime(), r.GetAdjustedCPUTime()};
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const Times frame = times_["BM_SolvedFlags_FrameTransaction"];
        const Times each = times_["BM_SolvedFlags_CommitEachWrite"];
        // Wall time includes the waits for the disk's syncs, which vary with the load of the machine;
        // CPU time shows the work alone.
        if (frame.wall > 0 && each.wall > 0 && frame.cpu > 0 && each.cpu > 0) {
            std::printf(
                "per 101 writes + read back: frame transaction %.0f us wall, %.0f us CPU; "
                "commit each write %.0f us wall, %.0f us CPU\n",
                frame.wall, frame.cpu, each.wall, each.cpu);
            std::printf("commit each write / frame transaction: %.1fx wall, %.1fx CPU\n",
                        each.wall / frame.wall, each.cpu / frame.cpu);
        }
    }

private:
    struct Times {
        double wall = 0, cpu = 0;
    };
    std::map<std::string, Times> times_;
};

}  // namespace

int main(int argc, char** argv) {
    engine::log::SetEcho(false);
    // On the disk under the working folder, not a memory file system, so commits pay for their syncs.
    std::string pattern = (std::filesystem::current_path() / "settings-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::fprintf(stderr, "cannot make a folder for the benchmark databases in %s\n",
                     std::filesystem::current_path().c_str());
        return 1;
    }
    g_folder = pattern;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(g_folder, ec);
    return 0;
}
