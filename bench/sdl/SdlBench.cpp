// Frame cost of the SDL backend on the software renderer (dummy video driver), and what the text cache saves.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Rendering.h"
#include "engine/SettingsStore.h"
#include "engine/backends/sdl2/SdlBackend.h"
#include "engine/testing/Harness.h"

namespace {

using namespace engine;

std::unique_ptr<sdl2::SdlBackend> MakeBackend() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    log::SetEcho(false);
    sdl2::SdlOptions o;
    o.width = 1080;
    o.height = 1920;
    o.headless = true;
    o.audio = false;
    std::string error;
    return sdl2::SdlBackend::Create(o, error);
}

// 200 tinted sprites from a picture atlas and 100 world texts, drawn by one camera, every frame.
void BM_FullFrame200Sprites100Texts(benchmark::State& state) {
    auto b = MakeBackend();
    if (!b) {
        state.SkipWithError("SDL does not start");
        return;
    }
    sdl2::SdlBackend* backend = b.get();
    EngineOptions eo;
    eo.dataDir = engine::testing::RepoDataDir();
    Engine e(std::move(b), SettingsStore::CreateInMemory(), nullptr, eo);
    GameObject* cam = e.CreateObject("Main Camera");
    cam->transform().localPosition = {0, 0, -10};
    cam->AddComponent<Camera>()->orthographicSize = 9.6f;
    const auto sprite = e.LoadSprite("quiz/pictures/ChineseDramas.json#3");
    for (int i = 0; i < 200; ++i) {
        GameObject* go = e.CreateObject("S" + std::to_string(i));
        go->transform().localPosition = {static_cast<float>(i % 10) - 4.5f,
                                         static_cast<float>(i / 10) * 0.9f - 9, 0};
        go->transform().localScale = {0.4f, 0.4f, 1};
        auto* sr = go->AddComponent<SpriteRenderer>();
        sr->sprite = sprite;
        sr->color = {1, static_cast<float>(i % 5) / 5, 0.5f, 1};
    }
    for (int i = 0; i < 100; ++i) {
        GameObject* go = e.CreateObject("T" + std::to_string(i));
        go->transform().localPosition = {static_cast<float>(i % 4) * 2.5f - 3.75f,
                                         static_cast<float>(i / 4) * 0.7f - 9, -1};
        auto* t = go->AddComponent<TextMesh>();
        t->text = "第 " + std::to_string(i) + " 關 🌸";
        t->characterSize = 0.4f;
        t->sortingOrder = 1;
    }
    e.Step(1.0f / 60);  // fills the caches once
    // One sprite moves every frame, so each frame is drawn (an idle one would present nothing).
    GameObject* moving = e.Find("S0");
    float dx = 0.01f;
    for (auto _ : state) {
        moving->transform().localPosition.x += dx;
        dx = -dx;
        e.Step(1.0f / 60);
    }
    const auto stats = backend->textCacheStats();
    state.counters["textsMade"] = static_cast<double>(stats.made);
    state.counters["textsReused"] = static_cast<double>(stats.reused);
}
BENCHMARK(BM_FullFrame200Sprites100Texts)->Unit(benchmark::kMillisecond);

DrawList OneText() {
    DrawList list;
    list.screenWidth = 1080;
    list.screenHeight = 1920;
    DrawPass pass;
    pass.viewport = {0, 0, 1080, 1920};
    DrawItem t;
    t.kind = DrawItem::Kind::Text;
    t.text = "每張圖代表一部劇名，點選字母拼出答案 🎬";
    t.fontPixels = 48;
    t.center = {540, 960};
    t.size = {900, 200};
    t.wrap = true;
    t.color = {0, 0, 0, 1};
    pass.items.push_back(t);
    list.passes.push_back(pass);
    return list;
}

// A text drawn for the first time: laid out, rendered by SDL_ttf and uploaded.
void BM_TextFirstDraw(benchmark::State& state) {
    auto b = MakeBackend();
    if (!b) {
        state.SkipWithError("SDL does not start");
        return;
    }
    const DrawList list = OneText();
    for (auto _ : state) {
        b->ClearTextCache();
        b->Present(list);
    }
}
BENCHMARK(BM_TextFirstDraw)->Unit(benchmark::kMicrosecond);

// The same text drawn again: it must come from the cache.
void BM_TextDrawnAgain(benchmark::State& state) {
    auto b = MakeBackend();
    if (!b) {
        state.SkipWithError("SDL does not start");
        return;
    }
    const DrawList list = OneText();
    b->Present(list);
    const long long made = b->textCacheStats().made;
    for (auto _ : state) b->Present(list);
    if (b->textCacheStats().made != made) state.SkipWithError("the text was rendered again");
}
BENCHMARK(BM_TextDrawnAgain)->Unit(benchmark::kMicrosecond);

// An empty frame, to tell the clearing and copying of a 1080 x 1920 surface from the text's own cost.
void BM_EmptyFrame(benchmark::State& state) {
    auto b = MakeBackend();
    if (!b) {
        state.SkipWithError("SDL does not start");
        return;
    }
    DrawList list = OneText();
    list.passes[0].items.clear();
    for (auto _ : state) b->Present(list);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
