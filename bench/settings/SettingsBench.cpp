// The solved flags of a 100-level category written (101 writes) and read back, on the SQLite store:
// once with the writes of the frame in one transaction, once committing every write on its own.
// Prints both times and their ratio.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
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

// Counts the syncs SQLite asks of the disk: a file layer over the default one that forwards every call.
long long g_syncs = 0;
sqlite3_vfs* g_baseVfs = nullptr;
sqlite3_vfs g_countingVfs;
sqlite3_io_methods g_countingMethods;

struct CountingFile {
    sqlite3_file base;
    sqlite3_file* real;
};

sqlite3_file* Real(sqlite3_file* f) {
    return reinterpret_cast<CountingFile*>(f)->real;
}

int CountingOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* f = reinterpret_cast<CountingFile*>(file);
    f->real = static_cast<sqlite3_file*>(sqlite3_malloc(g_baseVfs->szOsFile));
    if (!f->real) return SQLITE_NOMEM;
    std::memset(f->real, 0, static_cast<size_t>(g_baseVfs->szOsFile));
    const int rc = g_baseVfs->xOpen(g_baseVfs, name, f->real, flags, outFlags);
    if (rc != SQLITE_OK || !f->real->pMethods) {
        sqlite3_free(f->real);
        f->real = nullptr;
        f->base.pMethods = nullptr;
        return rc;
    }
    f->base.pMethods = &g_countingMethods;
    return rc;
}

void InstallCountingVfs() {
    g_baseVfs = sqlite3_vfs_find(nullptr);
    g_countingVfs = *g_baseVfs;
    g_countingVfs.zName = "counting";
    g_countingVfs.szOsFile = static_cast<int>(sizeof(CountingFile));
    g_countingVfs.xOpen = CountingOpen;
    g_countingMethods.iVersion = 1;
    g_countingMethods.xClose = [](sqlite3_file* f) {
        sqlite3_file* real = Real(f);
        const int rc = real->pMethods->xClose(real);
        sqlite3_free(real);
        return rc;
    };
    g_countingMethods.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
        return Real(f)->pMethods->xRead(Real(f), b, n, o);
    };
    g_countingMethods.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
        return Real(f)->pMethods->xWrite(Real(f), b, n, o);
    };
    g_countingMethods.xTruncate = [](sqlite3_file* f, sqlite3_int64 n) {
        return Real(f)->pMethods->xTruncate(Real(f), n);
    };
    g_countingMethods.xSync = [](sqlite3_file* f, int flags) {
        ++g_syncs;
        return Real(f)->pMethods->xSync(Real(f), flags);
    };
    g_countingMethods.xFileSize = [](sqlite3_file* f, sqlite3_int64* n) {
        return Real(f)->pMethods->xFileSize(Real(f), n);
    };
    g_countingMethods.xLock = [](sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); };
    g_countingMethods.xUnlock = [](sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); };
    g_countingMethods.xCheckReservedLock = [](sqlite3_file* f, int* r) {
        return Real(f)->pMethods->xCheckReservedLock(Real(f), r);
    };
    g_countingMethods.xFileControl = [](sqlite3_file* f, int op, void* arg) {
        return Real(f)->pMethods->xFileControl(Real(f), op, arg);
    };
    g_countingMethods.xSectorSize = [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); };
    g_countingMethods.xDeviceCharacteristics = [](sqlite3_file* f) {
        return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
    };
    // Version 2: shared memory, which the write-ahead log needs.
    g_countingMethods.iVersion = 2;
    g_countingMethods.xShmMap = [](sqlite3_file* f, int pg, int sz, int extend, void volatile** p) {
        return Real(f)->pMethods->xShmMap(Real(f), pg, sz, extend, p);
    };
    g_countingMethods.xShmLock = [](sqlite3_file* f, int off, int n, int flags) {
        return Real(f)->pMethods->xShmLock(Real(f), off, n, flags);
    };
    g_countingMethods.xShmBarrier = [](sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); };
    g_countingMethods.xShmUnmap = [](sqlite3_file* f, int del) {
        return Real(f)->pMethods->xShmUnmap(Real(f), del);
    };
    sqlite3_vfs_register(&g_countingVfs, 1);
}

// One frame of the game that writes the solved flags of a 100-level category (101 writes: the length and
// one entry per level, one more level solved each frame), committed at its end: CPU time and syncs.
void BM_SettingsFrame101Writes(benchmark::State& state) {
    auto store = SettingsStore::Open(g_folder + "/frame101");
    std::vector<bool> flags(100, false);
    PlayerPrefsArray::SetBoolArray(*store, "completedWordsDramas", flags);
    store->Commit();
    int level = 0;
    std::vector<long long> perFrame;
    perFrame.reserve(1 << 16);
    for (auto _ : state) {
        const long long before = g_syncs;
        flags[static_cast<size_t>(level++ % 100)] = true;
        if (level % 100 == 0) flags.assign(100, false);
        PlayerPrefsArray::SetBoolArray(*store, "completedWordsDramas", flags);
        store->Commit();
        if (perFrame.size() < perFrame.capacity()) perFrame.push_back(g_syncs - before);
    }
    // Syncs of a typical frame, and how many frames also carried a checkpoint of the log (which syncs
    // the log and the database once more each).
    std::vector<long long> sorted = perFrame;
    std::sort(sorted.begin(), sorted.end());
    state.counters["syncs"] = sorted.empty() ? 0 : static_cast<double>(sorted[sorted.size() / 2]);
    state.counters["framesOverOneSync"] = static_cast<double>(
        std::count_if(perFrame.begin(), perFrame.end(), [](long long n) { return n > 1; }));
    state.counters["frames"] = static_cast<double>(perFrame.size());
}
BENCHMARK(BM_SettingsFrame101Writes)->Unit(benchmark::kMicrosecond);

// A frame that only reads (the flags read back) must not sync.
void BM_SettingsFrameOnlyReads(benchmark::State& state) {
    auto store = SettingsStore::Open(g_folder + "/reads");
    PlayerPrefsArray::SetBoolArray(*store, "completedWordsDramas", std::vector<bool>(100, true));
    store->Commit();
    const long long before = g_syncs;
    for (auto _ : state) {
        auto back = PlayerPrefsArray::GetBoolArray(*store, "completedWordsDramas");
        benchmark::DoNotOptimize(back);
        store->Commit();
    }
    state.counters["syncs"] =
        benchmark::Counter(static_cast<double>(g_syncs - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SettingsFrameOnlyReads)->Unit(benchmark::kMicrosecond);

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
    InstallCountingVfs();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(g_folder, ec);
    return 0;
}
