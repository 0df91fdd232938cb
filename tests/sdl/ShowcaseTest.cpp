#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "HeadlessSdl.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Replay.h"
#include "engine/SettingsStore.h"
#include "engine/TypeRegistry.h"
#include "engine/backends/sdl2/SdlBackend.h"
#include "engine/testing/Harness.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Ui.h"

namespace {

using namespace engine;

// The showcase scene driven by a replay on the real backend: the scene loads, a drag scrolls its list,
// and both screenshots are written and differ where the list is.
TEST(ShowcaseTest, ReplayScrollsTheListAndWritesScreenshots) {
    std::string error;
    auto b = sdltest::MakeHeadlessBackend(error);
    ASSERT_TRUE(b) << error;
    sdl2::SdlBackend* backend = b.get();
    auto registry = std::make_shared<TypeRegistry>();
    ui::RegisterTypes(*registry);
    EngineOptions eo;
    eo.dataDir = engine::testing::RepoDataDir();
    Engine e(std::move(b), SettingsStore::CreateInMemory(), registry, eo);
    ui::Install(e);
    ASSERT_TRUE(e.LoadSceneFileNow(eo.dataDir + "/scenes/UiShowcase.json", "UiShowcase"))
        << (log::Lines().empty() ? "" : log::Lines().back().text);

    auto replay = Replay::Parse(R"(frames 2
screenshot before
down 270 250
move 270 300
move 270 400
move 270 500
up 270 500
wait 1
screenshot after
)",
                                "scroll.replay", error);
    ASSERT_TRUE(replay) << error;
    ReplayPlayer player(std::move(*replay));
    const auto dir = std::filesystem::temp_directory_path() / ("wp-showcase-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    for (int frame = 0; frame < 200 && !player.finished(); ++frame) {
        for (const auto& s : player.BeforeFrame(e, 1.0f / 60))
            backend->RequestScreenshot((dir / (s + ".png")).string());
        e.Step(1.0f / 60);
    }
    auto* content = e.Find("Canvas/ListView/Content")->GetComponent<ui::RectTransform>();
    EXPECT_GT(content->anchoredPosition.y, 200);
    const auto before = Texture2D::LoadPng((dir / "before.png").string());
    const auto after = Texture2D::LoadPng((dir / "after.png").string());
    ASSERT_TRUE(before && after);
    int changed = 0;
    for (int y = 560; y < 940; y += 4)
        for (int x = 60; x < 480; x += 4) changed += before->GetPixel(x, y) == after->GetPixel(x, y) ? 0 : 1;
    EXPECT_GT(changed, 500);
    // Above the list nothing moved.
    EXPECT_EQ(before->GetPixel(270, 40), after->GetPixel(270, 40));
    EXPECT_EQ(log::Count(LogLevel::Error), 0);
    std::filesystem::remove_all(dir);
}

}  // namespace
