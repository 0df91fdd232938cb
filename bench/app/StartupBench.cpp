// The game as a player starts it, headless: the time from starting the program until it has drawn
// its first frame, and the peak memory of a run of the shipped quiz replay with its screenshots.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

std::string g_folder;

// Runs the game with the arguments: its wall time in ms, the ms until its log says the first frame
// was drawn (-1 if it never does), and its peak resident memory in MB; false on failure.
bool Run(const std::vector<std::string>& args, double& ms, double& firstFrameMs, double& peakMb) {
    std::vector<std::string> all{WP_GAME};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return false;
    }
    // The log is read as it comes, so the line's time is when the game wrote it.
    firstFrameMs = -1;
    std::string log;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        log.append(buf, static_cast<size_t>(n));
        if (firstFrameMs < 0 && log.find("First frame drawn") != std::string::npos)
            firstFrameMs =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    close(fds[0]);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return false;
    ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_ColdStartToFirstFrame(benchmark::State& state) {
    int n = 0;
    for (auto _ : state) {
        double ms = 0, first = 0, mb = 0;
        // A fresh data folder each time: the first start of a new player.
        const std::string data = g_folder + "/start-" + std::to_string(n++);
        if (!Run({"--headless", "--size", "1080x1920", "--frames", "1", "--data-dir", data}, ms, first, mb)) {
            state.SkipWithError("the game did not run");
            return;
        }
        if (first < 0) {
            state.SkipWithError("the game never logged its first frame");
            return;
        }
        state.SetIterationTime(first / 1000.0);
        state.counters["startMs"] = first;
        // The whole run of one frame, quitting included (closing the dummy audio device alone takes
        // tens of ms), for comparison.
        state.counters["runMs"] = ms;
    }
}
BENCHMARK(BM_ColdStartToFirstFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_QuizReplayPeakMemory(benchmark::State& state) {
    int n = 0;
    for (auto _ : state) {
        double ms = 0, first = 0, mb = 0;
        const std::string data = g_folder + "/replay-" + std::to_string(n++);
        if (!Run({"--headless", "--size", "1080x1920", "--replay",
                  std::string(WP_DATA) + "/replays/quiz_level.replay", "--screenshots", data + "/shots",
                  "--data-dir", data},
                 ms, first, mb)) {
            state.SkipWithError("the game did not run");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
        state.counters["peakMB"] = mb;
    }
}
BENCHMARK(BM_QuizReplayPeakMemory)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    std::string pattern = (std::filesystem::temp_directory_path() / "startup-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::fprintf(stderr, "cannot make a folder for the runs in %s\n",
                     std::filesystem::temp_directory_path().c_str());
        return 1;
    }
    g_folder = pattern;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(g_folder, ec);
    return 0;
}
