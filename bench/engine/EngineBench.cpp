// Frame cost and scene (re)load cost of the engine core on the headless backend.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/ChangedRegion.h"
#include "engine/testing/Harness.h"

namespace {

class Spinner : public engine::Component {
public:
    float speed = 90;

protected:
    void Update() override {
        transform().localEulerAngles.z += speed * engine().time().deltaTime();
    }
};

std::string SceneOf(int objects) {
    std::string s = R"({"objects": [{"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera"}]})";
    for (int i = 0; i < objects; ++i)
        s += R"(, {"name": "O)" + std::to_string(i) + R"(", "position": [)" + std::to_string(i % 10) + ", " +
             std::to_string(i / 10) + R"(, 0], "components": [{"type": "Spinner", "speed": 45},
             {"type": "SpriteRenderer", "color": [1, 0.5, 0.2, 1]}, {"type": "BoxCollider2D"}]})";
    return s + "]}";
}

void BM_FrameOf500UpdatingComponents(benchmark::State& state) {
    engine::testing::Harness h;
    h.registry().Register<Spinner>("Spinner").Field("speed", &Spinner::speed);
    h.LoadSceneText(SceneOf(500));
    h.Step();
    for (auto _ : state) h.Step();
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_FrameOf500UpdatingComponents)->Unit(benchmark::kMicrosecond);

void BM_LoadSceneOf500Objects(benchmark::State& state) {
    const std::string text = SceneOf(500);
    for (auto _ : state) {
        engine::testing::Harness h;
        h.registry().Register<Spinner>("Spinner").Field("speed", &Spinner::speed);
        h.LoadSceneText(text);
        benchmark::DoNotOptimize(h.engine().roots().size());
    }
}
BENCHMARK(BM_LoadSceneOf500Objects)->Unit(benchmark::kMillisecond);

void BM_ReloadSceneOf500Objects(benchmark::State& state) {
    engine::testing::Harness h;
    h.registry().Register<Spinner>("Spinner").Field("speed", &Spinner::speed);
    h.LoadSceneText(SceneOf(500), "Bench");
    // Reload through the parsed file kept by the engine, as a page change does.
    const std::string file = h.engine().currentSceneName();
    for (auto _ : state) {
        h.engine().LoadSceneFileNow(h.lastScenePath(), "Bench");
        benchmark::DoNotOptimize(h.engine().roots().size());
    }
}
BENCHMARK(BM_ReloadSceneOf500Objects)->Unit(benchmark::kMillisecond);

// Where a frame differs from the one before, on a page of 100 items (quads and texts, a level page's
// count) of which one changes each frame: what the browser's region frames cost before drawing.
void BM_ChangedRegionOf100Items(benchmark::State& state) {
    engine::DrawList list;
    list.screenWidth = 1170;
    list.screenHeight = 2532;
    engine::DrawPass pass;
    pass.viewport = {0, 0, 1170, 2532};
    for (int i = 0; i < 100; ++i) {
        engine::DrawItem item;
        item.kind = i % 2 ? engine::DrawItem::Kind::Text : engine::DrawItem::Kind::Quad;
        item.center = {static_cast<float>(60 + (i % 8) * 140), static_cast<float>(100 + (i / 8) * 180)};
        item.size = {120, 120};
        item.text = i % 2 ? "字" : "";
        item.fontPixels = 60;
        pass.items.push_back(item);
    }
    list.passes.push_back(pass);
    engine::ChangedRegionFinder finder;
    finder.Next(list, 1170, 2532, engine::QuadReach);
    int frame = 0;
    for (auto _ : state) {
        list.passes[0].items[50].size.x = ++frame % 2 ? 110.0f : 120.0f;
        auto region = finder.Next(list, 1170, 2532, engine::QuadReach);
        benchmark::DoNotOptimize(region);
    }
}
BENCHMARK(BM_ChangedRegionOf100Items)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
