// The frame's own cost on the shipped scenes, headless, with the SQLite settings store: an idle frame
// of each quiz page and of a word-blocks level in play, and a page change (the reload and its first
// frame).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "boardgen/BoardgenTypes.h"
#include "content/ContentTypes.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Replay.h"
#include "engine/SettingsStore.h"
#include "engine/testing/Harness.h"
#include "engine/ui/Ui.h"
#include "quiz/QuizTypes.h"
#include "shell/ShellTypes.h"
#include "wordblocks/WordBlocksTypes.h"

namespace {

using engine::testing::Harness;

std::string g_folder;
int g_runs = 0;

// The game as the executable sets it up, on the headless backend and a fresh SQLite store.
struct GameRun {
    std::unique_ptr<Harness> h;
    bool ok = false;

    GameRun(const std::string& scene, int width, int height) {
        Harness::Options o;
        o.width = width;
        o.height = height;
        o.settings = engine::SettingsStore::Open(g_folder + "/run-" + std::to_string(++g_runs));
        h = std::make_unique<Harness>(std::move(o));
        engine::ui::RegisterTypes(h->registry());
        RegisterContentTypes(h->registry());
        RegisterQuizTypes(h->registry());
        RegisterShellTypes(h->registry());
        RegisterBoardgenTypes(h->registry());
        RegisterWordBlocksTypes(h->registry());
        engine::ui::Install(h->engine());
        ok = h->LoadSceneFile(h->engine().dataDir() + "/scenes/" + scene + ".json");
    }

    // Plays replay lines to their end, one frame of 1/60 s at a time.
    bool Play(const std::string& lines) {
        std::string error;
        auto replay = engine::Replay::Parse(lines, "bench", error);
        if (!replay) return false;
        engine::ReplayPlayer player(std::move(*replay));
        for (int guard = 0; guard < 100000 && !player.finished(); ++guard) {
            player.BeforeFrame(h->engine(), 1.0f / 60);
            h->Step();
        }
        return player.finished();
    }

    float CameraX() {
        engine::Camera* cam = h->engine().mainCamera();
        return cam ? cam->transform().position().x : NAN;
    }
};

// How to reach each page of "Quiz" from the start, and the camera x it shows.
struct Page {
    const char* name;
    const char* replay;
    float cameraX;
};

constexpr const char* kMenu = "wait 0.5\n";
constexpr const char* kCategories = "wait 0.5\ntap-object buttonPlay\nwait 0.5\n";
constexpr const char* kLevels =
    "wait 0.5\ntap-object buttonPlay\nwait 0.5\n"
    "tap-object CATEGORY_SELECTION/Canvas/Mask/ScrollRect/Levels_Container/Words_Database\nwait 0.5\n";
constexpr const char* kQuiz =
    "wait 0.5\ntap-object buttonPlay\nwait 0.5\n"
    "tap-object CATEGORY_SELECTION/Canvas/Mask/ScrollRect/Levels_Container/Words_Database\nwait 0.5\n"
    "tap-object QUIZ_SELECTION/Canvas/Mask/ScrollRect/Levels_Container/0\nwait 0.5\n";

const Page kPages[] = {
    {"menu", kMenu, -32}, {"categories", kCategories, -22}, {"levels", kLevels, -11}, {"quiz", kQuiz, 0}};

bool Reach(GameRun& run, const Page& page, benchmark::State& state) {
    if (!run.ok || !run.Play(page.replay)) {
        state.SkipWithError("the scene does not load or the replay does not play");
        return false;
    }
    if (std::fabs(run.CameraX() - page.cameraX) > 0.01f) {
        state.SkipWithError((std::string("the camera is not on the ") + page.name + " page").c_str());
        return false;
    }
    return true;
}

// An idle frame of a page: nothing is tapped, the page only runs its per-frame steps.
void QuizPageFrame(benchmark::State& state, const Page& page) {
    GameRun run("Quiz", 1080, 1920);
    if (!Reach(run, page, state)) return;
    for (auto _ : state) run.h->Step();
}

// A quiz level as a player changes it: a letter pressed, let go (it goes into the answer) and taken
// back with Backspace, each followed by a frame of its own; the layer of controls for screen readers
// is kept, as in the browser.
void BM_QuizLetterInAndOut(benchmark::State& state) {
    GameRun run("Quiz", 1080, 1920);
    if (!Reach(run, kPages[3], state)) return;
    run.h->backend().showsControls = true;
    std::string error;
    const auto round = engine::Replay::Parse(
        "down-object 流_buttonLeter\nframes 1\nup-object 流_buttonLeter\nframes 1\nkey backspace\nframes 1\n", "bench",
        error);
    if (!round) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        engine::ReplayPlayer player(*round);
        for (int guard = 0; guard < 100 && !player.finished(); ++guard) {
            player.BeforeFrame(run.h->engine(), 1.0f / 60);
            run.h->Step();
        }
    }
}
BENCHMARK(BM_QuizLetterInAndOut)->Unit(benchmark::kMicrosecond);

// A page change as the shell makes it: the camera stays where it was moved, "Quiz" is built again,
// and its first frame runs (the level, the lists and the grids are built).
void QuizPageChange(benchmark::State& state, const Page& page) {
    GameRun run("Quiz", 1080, 1920);
    if (!Reach(run, page, state)) return;
    const std::string file = run.h->engine().dataDir() + "/scenes/Quiz.json";
    for (auto _ : state) {
        if (!run.h->engine().LoadSceneFileNow(file, "Quiz")) {
            state.SkipWithError("the reload failed");
            return;
        }
        run.h->Step();
    }
}

// A word-blocks level in play (one word found), on the 720 x 1152 window its replay was made for.
void BM_WordBlocksLevelFrame(benchmark::State& state) {
    GameRun run("Main", 720, 1152);
    const char* replay =
        "wait 0.5\ntap 360 885\nwait 0.6\n"
        "down 360 413\nmove 452 320\nmove 545 228\nmove 545 320\nmove 545 413\nup 545 413\nwait 1\n";
    if (!run.ok || !run.Play(replay)) {
        state.SkipWithError("the scene does not load or the replay does not play");
        return;
    }
    for (auto _ : state) run.h->Step();
}
BENCHMARK(BM_WordBlocksLevelFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    engine::log::SetEcho(false);
    // On the disk under the working folder, as the game's own store would be.
    std::string pattern = (std::filesystem::current_path() / "game-frame-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::fprintf(stderr, "cannot make a folder for the settings stores in %s\n",
                     std::filesystem::current_path().c_str());
        return 1;
    }
    g_folder = pattern;
    for (const Page& page : kPages) {
        benchmark::RegisterBenchmark((std::string("BM_QuizPageFrame/") + page.name).c_str(),
                                     [&page](benchmark::State& state) { QuizPageFrame(state, page); })
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("BM_QuizPageChange/") + page.name).c_str(),
                                     [&page](benchmark::State& state) { QuizPageChange(state, page); })
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(g_folder, ec);
    return 0;
}
