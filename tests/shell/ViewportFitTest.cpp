#include "ShellFixture.h"

namespace {
const char* kScene = R"({"objects": [
  {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
  {"name": "Fitter", "components": [{"type": "AspectUtility"}]}]})";
}

TEST(AspectUtility, FitsTheViewport) {
    struct Case {
        int w, h;
        engine::Rect viewport;
        bool background;
        engine::Color color;
    };
    const engine::Color strip{206.0f / 255, 245.0f / 255, 254.0f / 255, 5.0f / 255};
    const Case cases[] = {
        {1080, 1920, {0, 0.1f, 1, 1}, true, strip},
        {1200, 1920, {0, 0, 1, 1}, false, {}},
        {1920, 1080, {0.3242f, 0, 0.3516f, 1}, true, {0, 0, 0, 1}},
        {1001, 1600, {0, 0, 1, 1}, false, {}},  // 0.6256: equal to two decimals
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        ShellRun run(c.w, c.h);
        ASSERT_TRUE(run.h.LoadSceneText(kScene));
        const engine::Rect r = run.Find("Main Camera")->GetComponent<engine::Camera>()->rect;
        EXPECT_NEAR(r.x, c.viewport.x, 1e-4f);
        EXPECT_NEAR(r.y, c.viewport.y, 1e-4f);
        EXPECT_NEAR(r.width, c.viewport.width, 1e-4f);
        EXPECT_NEAR(r.height, c.viewport.height, 1e-4f);
        engine::GameObject* bg = run.Find("BackgroundCam");
        ASSERT_EQ(bg != nullptr, c.background);
        if (bg) {
            auto* cam = bg->GetComponent<engine::Camera>();
            EXPECT_EQ(cam->backgroundColor, c.color);
            EXPECT_EQ(cam->cullingMask, 0);
            EXPECT_LT(cam->depth, -2.0e9f);
        }
    }
    ShellRun tall(1080, 1920);
    ASSERT_TRUE(tall.h.LoadSceneText(kScene));
    EXPECT_EQ(AspectUtility::screenHeight(), 1920);
    EXPECT_EQ(AspectUtility::yOffset(), 192);
}

TEST(AspectUtility, WithoutACameraLogsAndStops) {
    ShellRun run;
    ASSERT_TRUE(run.h.LoadSceneText(
        R"({"objects": [{"name": "Fitter", "components": [{"type": "AspectUtility"}]}]})"));
    EXPECT_TRUE(engine::log::Contains(engine::LogLevel::Error, "No camera available"));
    EXPECT_EQ(run.Find("BackgroundCam"), nullptr);
}
