// The game's own pages on the software renderer at 1080 x 1920: what one changing frame costs the
// backend, against one full-screen opaque copy measured in the same run, and what an idle frame draws.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "boardgen/BoardgenTypes.h"
#include "content/ContentTypes.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"
#include "engine/backends/sdl2/SdlBackend.h"
#include "engine/testing/Harness.h"
#include "engine/ui/Ui.h"
#include "quiz/QuizTypes.h"
#include "shell/RefreshQuizSelectionLevels.h"
#include "shell/ShellTypes.h"
#include "wordblocks/CategoryListItem.h"
#include "wordblocks/ScreenUIManager.h"
#include "wordblocks/WordBlocksTypes.h"

namespace {

using namespace engine;

struct Game {
    sdl2::SdlBackend* backend = nullptr;
    std::unique_ptr<Engine> engine;
    std::string error;
};

Game Start() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    log::SetEcho(false);
    sdl2::SdlOptions o;
    o.width = 1080;
    o.height = 1920;
    o.headless = true;
    o.audio = false;
    Game g;
    auto b = sdl2::SdlBackend::Create(o, g.error);
    if (!b) return g;
    g.backend = b.get();
    auto registry = std::make_shared<TypeRegistry>();
    ui::RegisterTypes(*registry);
    RegisterContentTypes(*registry);
    RegisterQuizTypes(*registry);
    RegisterShellTypes(*registry);
    RegisterBoardgenTypes(*registry);
    RegisterWordBlocksTypes(*registry);
    EngineOptions eo;
    eo.dataDir = testing::RepoDataDir();
    g.engine = std::make_unique<Engine>(std::move(b), SettingsStore::CreateInMemory(), registry, eo);
    ui::Install(*g.engine);
    return g;
}

void StepSeconds(Engine& e, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) e.Step(1.0f / 60);
}

// The quiz scene with the camera on a page (its x), settled; "Main" with a level in play for "Main".
bool ShowPage(Game& g, const std::string& page) {
    Engine& e = *g.engine;
    if (page == "Main") {
        if (!e.LoadSceneFileNow(e.dataDir() + "/scenes/Main.json", "Main")) return false;
        e.Step(1.0f / 60);
        GameObject* managers = e.Find("Canvas/Managers");
        auto* screens = managers ? managers->GetComponent<ScreenUIManager>() : nullptr;
        if (!screens || screens->categoryListItems().empty()) return false;
        screens->categoryListItems().begin()->second->OnClick();
        StepSeconds(e, 1);
        return true;
    }
    const float x = page == "menu" ? -32 : page == "categories" ? -22 : page == "levels" ? -11 : 0;
    RefreshQuizSelectionLevels::selectedCategory = "Words_Database";
    RefreshQuizSelectionLevels::levelSelected = 0;
    if (!e.LoadSceneFileNow(e.dataDir() + "/scenes/Quiz.json", "Quiz")) return false;
    e.Step(1.0f / 60);
    GameObject* cam = e.Find("Main Camera");
    if (!cam) return false;
    cam->transform().localPosition.x = x;
    e.ReloadScene();
    StepSeconds(e, 1);
    return true;
}

// The game started with the page on screen; false with the benchmark skipped when it is not.
bool Shown(Game& g, const std::string& page, benchmark::State& state) {
    if (!g.engine) {
        state.SkipWithError(("SDL does not start: " + g.error).c_str());
        return false;
    }
    if (!ShowPage(g, page)) {
        state.SkipWithError(("the page " + page + " does not show").c_str());
        return false;
    }
    return true;
}

// One changing frame of a page: its draw list drawn again in full, as when anything on it moves.
// copyRatio: that time over one full-screen opaque copy of the same size, measured in this run.
void PageFrame(benchmark::State& state, const std::string& page) {
    Game g = Start();
    if (!Shown(g, page, state)) return;
    DrawList list = g.engine->lastDrawList();
    list.sameAsLast = false;
    g.backend->Present(list);
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) g.backend->Present(list);
    const auto t1 = std::chrono::steady_clock::now();
    const double frameMs = std::chrono::duration<double, std::milli>(t1 - t0).count() /
                           static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    const double copyMs = g.backend->FullScreenCopyMs(15);
    state.counters["copyMs"] = copyMs;
    state.counters["copyRatio"] = copyMs > 0 ? frameMs / copyMs : 0;
    state.counters["items"] = static_cast<double>(list.AllItems().size());
}

// An idle page stepped by the engine: presented counts the frames the backend drew (0 is the goal).
void IdleFrame(benchmark::State& state, const std::string& page) {
    Game g = Start();
    if (!Shown(g, page, state)) return;
    StepSeconds(*g.engine, 1);
    const long long before = g.backend->presentStats().drawn;
    for (auto _ : state) g.engine->Step(1.0f / 60);
    state.counters["presented"] = static_cast<double>(g.backend->presentStats().drawn - before);
}

const bool kRegistered = [] {
    for (const char* page : {"menu", "categories", "levels", "quiz", "Main"}) {
        benchmark::RegisterBenchmark((std::string("BM_PageFrame/") + page).c_str(), PageFrame,
                                     std::string(page))
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("BM_IdleFrame/") + page).c_str(), IdleFrame,
                                     std::string(page))
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
