// What the SDL backend's cheap drawing paths put on the screen, read back from screenshots.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "HeadlessSdl.h"
#include "engine/Texture.h"

namespace {

using namespace engine;

class SdlPainterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        b = sdltest::MakeHeadlessBackend(error);
        ASSERT_TRUE(b) << error;
        dir = std::filesystem::temp_directory_path() / ("wp-painter-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        b.reset();
        std::filesystem::remove_all(dir);
    }

    /// Presents the list with a screenshot and reads it back.
    std::shared_ptr<Texture2D> Draw(const DrawList& list) {
        const std::string path = (dir / ("shot" + std::to_string(++shots) + ".png")).string();
        b->RequestScreenshot(path);
        b->Present(list);
        EXPECT_TRUE(b->lastScreenshotWritten());
        auto t = Texture2D::LoadPng(path);
        EXPECT_TRUE(t);
        return t ? t : std::make_shared<Texture2D>(1, 1);
    }

    static DrawPass Pass(std::vector<DrawItem> items, bool clear = true) {
        DrawPass p;
        p.clear = clear;
        p.clearColor = kBack;
        p.viewport = {0, 0, 540, 960};
        p.items = std::move(items);
        return p;
    }
    static DrawList List(std::vector<DrawPass> passes) {
        DrawList l;
        l.screenWidth = 540;
        l.screenHeight = 960;
        l.passes = std::move(passes);
        return l;
    }
    static DrawItem Quad(Vector2 center, Vector2 size, Color c, float radius = 0) {
        DrawItem i;
        i.center = center;
        i.size = size;
        i.color = c;
        i.cornerRadius = radius;
        return i;
    }
    static DrawItem Label(Vector2 center, Color c, const std::string& text = "天地 Ag") {
        DrawItem i;
        i.kind = DrawItem::Kind::Text;
        i.text = text;
        i.fontPixels = 60;
        i.center = center;
        i.size = {400, 90};
        i.color = c;
        return i;
    }

    // The clear colour (200, 100, 50).
    static constexpr Color kBack{200 / 255.0f, 100 / 255.0f, 50 / 255.0f, 1};
    std::unique_ptr<sdl2::SdlBackend> b;
    std::filesystem::path dir;
    int shots = 0;
};

// What SDL's blended fill gives for one 8-bit channel.
int Blend(int under, int c, int a) {
    return (255 - a) * under / 255 + c * a / 255;
}

testing::AssertionResult Near(Color32 got, int r, int g, int b, int tolerance) {
    if (std::abs(got.r - r) <= tolerance && std::abs(got.g - g) <= tolerance &&
        std::abs(got.b - b) <= tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "got (" << int(got.r) << ", " << int(got.g) << ", " << int(got.b) << "), want (" << r << ", "
           << g << ", " << b << ") within " << tolerance;
}

TEST_F(SdlPainterTest, FillsGiveTheColoursABlendWouldGive) {
    auto picture = std::make_shared<Texture2D>(1, 1);
    picture->SetPixel(0, 0, {10, 220, 90, 255});
    DrawItem pic = Quad({400, 500}, {100, 100}, {1, 1, 1, 1});
    pic.texture = picture;
    pic.sourceRect = {0, 0, 1, 1};
    const int a = 26;  // 0.1 of 255
    const Color veil{1, 1, 1, 0.1f};
    const auto shot = Draw(List({Pass({
        Quad({100, 100}, {100, 100}, {0, 0, 1, 1}),  // opaque
        Quad({100, 300}, {100, 100}, veil),          // on the clear colour
        Quad({100, 500}, {100, 100}, veil),          // twice, one on the other
        Quad({100, 500}, {100, 100}, veil), pic,
        Quad({400, 500}, {100, 100}, veil),  // on a picture: its pixels are no plain colour
        Quad({300, 700}, {100, 100}, {0, 0, 1, 1}),
        Quad({300, 700}, {200, 40}, veil),  // half on the blue, half on the clear colour
    })}));
    const int once[3] = {Blend(200, 255, a), Blend(100, 255, a), Blend(50, 255, a)};
    struct Probe {
        const char* what;
        int x, y, r, g, b, tolerance;
    };
    const Probe probes[] = {
        {"opaque", 100, 100, 0, 0, 255, 0},
        {"veil on the clear colour", 100, 300, once[0], once[1], once[2], 0},
        {"two veils", 100, 500, Blend(once[0], 255, a), Blend(once[1], 255, a), Blend(once[2], 255, a), 0},
        {"veil on a picture", 400, 500, Blend(10, 255, a), Blend(220, 255, a), Blend(90, 255, a), 2},
        {"veil on the blue", 300, 700, Blend(0, 255, a), Blend(0, 255, a), Blend(255, 255, a), 0},
        {"veil beside the blue", 220, 700, once[0], once[1], once[2], 0},
        {"untouched", 500, 900, 200, 100, 50, 0},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(Near(shot->GetPixel(p.x, p.y), p.r, p.g, p.b, p.tolerance)) << p.what;
}

TEST_F(SdlPainterTest, RoundedRectanglesKeepTheirCornersOpen) {
    const Color blue{0, 0, 1, 1}, veil{1, 1, 1, 0.5f};
    // 200 x 100 from (100, 100); radius 30.
    const auto shot = Draw(List({Pass({
        Quad({200, 150}, {200, 100}, blue, 30), Quad({200, 400}, {200, 100}, veil, 30),
        Quad({450, 150}, {60, 60}, blue, 500),  // a radius past half the size: a disc
    })}));
    const int half[3] = {Blend(200, 255, 128), Blend(100, 255, 128), Blend(50, 255, 128)};
    struct Probe {
        const char* what;
        int x, y;
        bool inside;
        bool veiled;
    };
    const Probe probes[] = {
        {"centre", 200, 150, true, false},
        {"top-left corner", 101, 101, false, false},
        {"bottom-right corner", 298, 198, false, false},
        {"left edge, middle", 100, 150, true, false},
        {"top edge past the corner", 131, 100, true, false},
        {"inside the arc", 112, 112, true, false},
        {"veil centre", 200, 400, true, true},
        {"veil corner", 101, 351, false, true},
        {"veil edge", 100, 400, true, true},
        {"disc centre", 450, 150, true, false},
        {"disc corner", 421, 121, false, false},
    };
    for (const Probe& p : probes) {
        const Color32 got = shot->GetPixel(p.x, p.y);
        if (!p.inside)
            EXPECT_TRUE(Near(got, 200, 100, 50, 0)) << p.what;
        else if (p.veiled)
            EXPECT_TRUE(Near(got, half[0], half[1], half[2], 1)) << p.what;
        else
            EXPECT_TRUE(Near(got, 0, 0, 255, 0)) << p.what;
    }
}

TEST_F(SdlPainterTest, AnUnchangedListIsNotDrawnAgainUnlessAScreenshotWaits) {
    DrawList list = List({Pass({Quad({270, 480}, {100, 100}, {0, 1, 0, 1})})});
    b->Present(list);
    list.sameAsLast = true;
    b->Present(list);
    b->Present(list);
    EXPECT_EQ(b->presentStats().drawn, 1);
    EXPECT_EQ(b->presentStats().skipped, 2);
    // The screenshot is of this very picture, so it is drawn.
    const auto shot = Draw(list);
    EXPECT_EQ(b->presentStats().drawn, 2);
    EXPECT_TRUE(Near(shot->GetPixel(270, 480), 0, 255, 0, 0));
    EXPECT_TRUE(Near(shot->GetPixel(10, 10), 200, 100, 50, 0));
}

TEST_F(SdlPainterTest, AShadowDrawnWithItsTextLooksAsIfDrawnApart) {
    const Color white{1, 1, 1, 1}, shadow{0, 0, 0, 0.33f};
    DrawItem under = Label({270, 300}, shadow);
    under.center = {273, 303};
    const DrawItem text = Label({270, 300}, white);
    const auto together = Draw(List({Pass({under, text})}));
    const auto apart = Draw(List({Pass({under}), Pass({text}, false)}));
    int worst = 0, inked = 0;
    for (int y = 240; y < 360; ++y)
        for (int x = 60; x < 480; ++x) {
            const Color32 p = together->GetPixel(x, y), q = apart->GetPixel(x, y);
            worst = std::max({worst, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
            inked += p.r > 240 && p.g > 240 ? 1 : 0;
        }
    EXPECT_LE(worst, 3);
    EXPECT_GT(inked, 100) << "the text is there";

    // Something drawn between the two over their place keeps them apart: the text stays on top of it.
    const DrawItem cover = Quad({270, 300}, {500, 40}, {0, 1, 0, 1});
    const auto between = Draw(List({Pass({under, cover, text})}));
    int textOnCover = 0, shadowOnCover = 0;
    for (int y = 282; y < 318; ++y)
        for (int x = 60; x < 480; ++x) {
            const Color32 p = between->GetPixel(x, y);
            textOnCover += p.r > 240 && p.g > 240 && p.b > 240 ? 1 : 0;
            shadowOnCover += p.g < 200 && p.r < 100 ? 1 : 0;
        }
    EXPECT_GT(textOnCover, 20);
    EXPECT_EQ(shadowOnCover, 0) << "the shadow lies under the cover";
}

TEST_F(SdlPainterTest, TextsAndPicturesGetTheirAlphaAndTint) {
    // Quarters red, green, blue, white; drawn 25 times larger, tinted.
    auto picture = std::make_shared<Texture2D>(2, 2);
    picture->SetPixel(0, 0, {255, 0, 0, 255});
    picture->SetPixel(1, 0, {0, 255, 0, 255});
    picture->SetPixel(0, 1, {0, 0, 255, 255});
    picture->SetPixel(1, 1, {255, 255, 255, 255});
    DrawItem pic = Quad({150, 150}, {100, 100}, {1, 1, 0.5f, 1});
    pic.texture = picture;
    pic.sourceRect = {0, 0, 2, 2};
    DrawItem faded = pic;
    faded.center = {150, 350};
    faded.color = {1, 1, 1, 0.5f};
    const DrawItem solid = Label({270, 600}, {1, 1, 1, 1}, "■");
    const DrawItem half = Label({270, 800}, {1, 1, 1, 0.5f}, "■");
    auto shot = Draw(List({Pass({pic, faded, solid, half})}));
    EXPECT_TRUE(Near(shot->GetPixel(110, 110), 255, 0, 0, 2)) << "top-left";
    EXPECT_TRUE(Near(shot->GetPixel(190, 110), 0, 255, 0, 2)) << "top-right";
    EXPECT_TRUE(Near(shot->GetPixel(190, 190), 255, 255, 127, 2)) << "bottom-right, tinted";
    EXPECT_TRUE(
        Near(shot->GetPixel(110, 310), Blend(200, 255, 128), Blend(100, 0, 128), Blend(50, 0, 128), 2))
        << "half the red on the clear colour";
    EXPECT_TRUE(Near(shot->GetPixel(270, 600), 255, 255, 255, 0)) << "the square's ink";
    EXPECT_TRUE(
        Near(shot->GetPixel(270, 800), Blend(200, 255, 128), Blend(100, 255, 128), Blend(50, 255, 128), 2))
        << "the faded square's ink";
    // Laid half on a blue fill, half on the clear colour, each half blends with what is under it.
    DrawItem straddling = faded;
    straddling.center = {400, 350};
    const DrawItem halfText = Label({400, 600}, {1, 1, 1, 0.5f}, "■");
    shot = Draw(List({Pass({Quad({450, 475}, {100, 400}, {0, 0, 1, 1}), straddling, halfText})}));
    EXPECT_TRUE(
        Near(shot->GetPixel(360, 310), Blend(200, 255, 128), Blend(100, 0, 128), Blend(50, 0, 128), 2))
        << "picture on the clear colour";
    EXPECT_TRUE(Near(shot->GetPixel(440, 310), Blend(0, 0, 128), Blend(0, 255, 128), Blend(255, 0, 128), 2))
        << "picture on the blue";
    EXPECT_TRUE(
        Near(shot->GetPixel(390, 600), Blend(200, 255, 128), Blend(100, 255, 128), Blend(50, 255, 128), 2))
        << "text on the clear colour";
    EXPECT_TRUE(
        Near(shot->GetPixel(410, 600), Blend(0, 255, 128), Blend(0, 255, 128), Blend(255, 255, 128), 2))
        << "text on the blue";
    // Pixels changed in place are a new picture.
    picture->SetPixel(0, 0, {0, 0, 0, 255});
    picture->Apply();
    DrawList list = List({Pass({pic})});
    shot = Draw(list);
    EXPECT_TRUE(Near(shot->GetPixel(110, 110), 0, 0, 0, 2));
}

TEST_F(SdlPainterTest, AnOpaqueFillOverTheWholeScreenHidesWhatCameBefore) {
    const Color green{0, 1, 0, 1}, blue{0, 0, 1, 1}, yellow{1, 1, 0, 1};
    DrawItem clippedCover = Quad({270, 480}, {540, 960}, blue);
    clippedCover.clipped = true;
    clippedCover.clip = {0, 0, 270, 960};
    auto shot =
        Draw(List({Pass({Quad({100, 100}, {50, 50}, green)}),
                   Pass({Quad({270, 480}, {540, 960}, blue), Quad({400, 800}, {50, 50}, yellow)}, false)}));
    EXPECT_TRUE(Near(shot->GetPixel(100, 100), 0, 0, 255, 0));
    EXPECT_TRUE(Near(shot->GetPixel(400, 800), 255, 255, 0, 0));
    // A cover clipped to the left half hides only that half.
    shot = Draw(List({Pass({Quad({400, 100}, {50, 50}, green), clippedCover})}));
    EXPECT_TRUE(Near(shot->GetPixel(400, 100), 0, 255, 0, 0));
    EXPECT_TRUE(Near(shot->GetPixel(100, 100), 0, 0, 255, 0));
    EXPECT_TRUE(Near(shot->GetPixel(500, 500), 200, 100, 50, 0));
}

}  // namespace
