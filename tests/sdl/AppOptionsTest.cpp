#include <gtest/gtest.h>

#include "AppOptions.h"

namespace {

TEST(AppOptionsTest, ReadsEveryOption) {
    std::string error;
    const auto o = AppOptions::Parse(
        {"--headless", "--replay", "r.replay", "--screenshots", "out", "--frames", "30", "--size",
         "1920x1080", "--data-dir", "/tmp/u", "--scene", "UiShowcase", "--seed", "7"},
        error);
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->headless);
    EXPECT_EQ(o->replay, "r.replay");
    EXPECT_EQ(o->screenshots, "out");
    EXPECT_EQ(o->frames, 30);
    EXPECT_EQ(o->width, 1920);
    EXPECT_EQ(o->height, 1080);
    EXPECT_EQ(o->dataDir, "/tmp/u");
    EXPECT_EQ(o->scene, "UiShowcase");
    EXPECT_TRUE(o->sizeGiven);
    EXPECT_EQ(o->seed, 7);
    const auto d = AppOptions::Parse({}, error);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->width * 1000 / d->height, 625);  // the portrait aspect the game wants
    EXPECT_EQ(d->scene, "Quiz");
    EXPECT_FALSE(d->sizeGiven);  // the window fits the screen
    EXPECT_EQ(d->seed, 0);       // shuffles stay random
}

// --level takes a level, or a shared link whose level the game then judges as the browser would.
TEST(AppOptionsTest, LevelTakesALevelOrASharedLink) {
    struct Case {
        std::string arg, level;
    };
    const Case cases[] = {
        {"Words_Database/3", "Words_Database/3"},
        {"https://example.com/play/?level=AmericanDramas/1", "AmericanDramas/1"},
        {"https://example.com/play/?lang=es&level=AmericanDramas/1#x", "AmericanDramas/1"},
        {"https://example.com/play/?level=", ""},
        {"nonsense", "nonsense"},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto o = AppOptions::Parse({"--level", c.arg}, error);
        ASSERT_TRUE(o) << error;
        ASSERT_TRUE(o->level) << c.arg;
        EXPECT_EQ(*o->level, c.level) << c.arg;
    }
    std::string error;
    EXPECT_FALSE(AppOptions::Parse({}, error)->level);
}

TEST(AppOptionsTest, RefusesBadArgumentsNamingTheOption) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    const Case cases[] = {
        {{"--size", "720"}, "--size: \"720\" is not WIDTHxHEIGHT in pixels (for example 720x1152)"},
        {{"--size", "0x100"}, "--size: \"0x100\" is not WIDTHxHEIGHT in pixels (for example 720x1152)"},
        {{"--frames", "-3"}, "--frames: \"-3\" is not a whole number of frames >= 1"},
        {{"--replay"}, "--replay needs a value"},
        {{"--level"}, "--level needs a value"},
        {{"--seed", "0"}, "--seed: \"0\" is not a whole number from 1 to 999999"},
        {{"--seed", "1000000"}, "--seed: \"1000000\" is not a whole number from 1 to 999999"},
        {{"--scene", "../x"}, "--scene: \"../x\" is not a scene name (letters, digits, - and _)"},
        {{"--fullscreen"}, "unknown option \"--fullscreen\""},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(AppOptions::Parse(c.args, error));
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
