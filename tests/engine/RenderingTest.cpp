#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Rendering.h"
#include "engine/testing/Harness.h"

using namespace engine;

namespace {

TEST(DrawList, RecordsWhatIsOnScreenInDrawingOrder) {
    engine::testing::Harness::Options o;
    o.width = 600;
    o.height = 1000;
    engine::testing::Harness h(std::move(o));
    ASSERT_TRUE(h.LoadSceneText(R"({"objects": [
      {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera", "orthographicSize": 5}]},
      {"name": "Front", "position": [0, 0, -1], "components": [{"type": "SpriteRenderer", "color": [1, 0, 0, 1]}]},
      {"name": "Back", "position": [1, 2, 5], "scale": [2, 1, 1],
       "components": [{"type": "SpriteRenderer", "color": "#00FF0080", "cornerRadius": 0.1}]},
      {"name": "OnTop", "position": [0, 0, 3], "components": [{"type": "SpriteRenderer", "sortingOrder": 5}]},
      {"name": "Off", "active": false, "components": [{"type": "SpriteRenderer"}]},
      {"name": "Culled", "layer": 3, "components": [{"type": "SpriteRenderer"}]},
      {"name": "Caption", "position": [0, -4, 0], "components": [{"type": "TextMesh", "text": "天地",
        "fontSize": 10, "characterSize": 0.5, "anchor": "UpperCenter"}]}
    ]})"));
    h.engine().Find("Main Camera")->GetComponent<Camera>()->cullingMask = ~(1 << 3);
    h.Step();
    std::vector<std::string> order;
    for (const DrawItem* i : h.drawn().AllItems()) order.push_back(i->objectPath);
    // Sorting order first, then farther z first.
    EXPECT_EQ(order, (std::vector<std::string>{"Back", "Caption", "Front", "OnTop"}));

    const DrawItem* back = h.drawn().FindByPath("Back");
    ASSERT_NE(back, nullptr);
    // 100 pixels per unit: 1000 px high for 10 units.
    EXPECT_FLOAT_EQ(back->center.x, 300 + 100);
    EXPECT_FLOAT_EQ(back->center.y, 500 - 200) << "screen y runs down";
    EXPECT_FLOAT_EQ(back->size.x, 200);
    EXPECT_FLOAT_EQ(back->size.y, 100);
    EXPECT_NEAR(back->color.a, 128.0f / 255.0f, 1e-6);
    EXPECT_FLOAT_EQ(back->cornerRadius, 10);

    const DrawItem* caption = h.drawn().FindByPath("Caption");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->kind, DrawItem::Kind::Text);
    EXPECT_EQ(caption->text, "天地");
    EXPECT_FLOAT_EQ(caption->fontPixels, 50);
    // Upper-centre anchor: the box hangs below the object's position.
    EXPECT_GT(caption->center.y, 900);
}

// The drawing order is kept between frames and sorted again only when what it is sorted by changes.
TEST(DrawList, TheDrawingOrderFollowsNewSortingOrdersDepthsAndObjects) {
    engine::testing::Harness h;
    ASSERT_TRUE(h.LoadSceneText(R"({"objects": [
      {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera", "orthographicSize": 5}]},
      {"name": "A", "position": [0, 0, 1], "components": [{"type": "SpriteRenderer"}]},
      {"name": "B", "position": [0, 0, 2], "components": [{"type": "SpriteRenderer"}]},
      {"name": "C", "position": [0, 0, 3], "components": [{"type": "SpriteRenderer"}]}
    ]})"));
    Engine& e = h.engine();
    const auto order = [&] {
        h.Step();
        std::string out;
        for (const DrawItem* i : h.drawn().AllItems()) out += i->objectPath;
        return out;
    };
    EXPECT_EQ(order(), "CBA") << "farther first";
    EXPECT_EQ(order(), "CBA");
    e.Find("A")->transform().localPosition.z = 5;
    EXPECT_EQ(order(), "ACB");
    e.Find("C")->GetComponent<SpriteRenderer>()->sortingOrder = 1;
    EXPECT_EQ(order(), "ABC");
    e.Find("B")->SetActive(false);
    EXPECT_EQ(order(), "AC");
    e.CreateObject("D")->AddComponent<SpriteRenderer>()->sortingOrder = 2;
    EXPECT_EQ(order(), "ACD");
}

// Drawing reads the world point, scale and turn of an object from one walk up the tree; they must be
// the very numbers the separate calls give, or pictures would move by a fraction of a pixel.
TEST(DrawList, OneWalkUpTheTreeGivesTheNumbersOfTheSeparateCalls) {
    engine::testing::Harness h;
    Engine& e = h.engine();
    GameObject* a = e.CreateObject("A");
    a->transform().localPosition = {0.3f, -7.1f, 2.5f};
    a->transform().localScale = {1.7f, -0.6f, 3.1f};
    a->transform().localEulerAngles = {0, 0, 33.3f};
    GameObject* b = e.CreateObject("B", a);
    b->transform().localPosition = {-1.9f, 0.7f, -0.4f};
    b->transform().localScale = {0.9f, 1.3f, -2.2f};
    GameObject* c = e.CreateObject("C", b);
    c->transform().localPosition = {5.5f, 1.1f, 0.1f};
    c->transform().localEulerAngles = {0, 0, -71.9f};
    for (GameObject* g : {a, b, c}) {
        const Transform& t = g->transform();
        for (const Vector3 local : {Vector3{}, Vector3{0.25f, -3.5f, 0}, Vector3{1e3f, 7.7f, -2}}) {
            const Transform::World w = t.WorldOf(local);
            const Vector3 p = t.TransformPoint(local), s = t.lossyScale();
            EXPECT_TRUE(w.point.x == p.x && w.point.y == p.y && w.point.z == p.z) << g->name();
            EXPECT_TRUE(w.scale.x == s.x && w.scale.y == s.y && w.scale.z == s.z) << g->name();
            EXPECT_EQ(w.angleZ, t.eulerAngles().z) << g->name();
        }
        EXPECT_EQ(t.worldZ(), t.position().z) << g->name();
    }
}

TEST(DrawList, AWorldTextIsMeasuredAgainWhenItsStringOrSizeChanges) {
    engine::testing::Harness h;
    ASSERT_TRUE(h.LoadSceneText(R"({"objects": [
      {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera", "orthographicSize": 5}]},
      {"name": "Caption", "components": [{"type": "TextMesh", "text": "ab", "fontSize": 10}]}
    ]})"));
    auto* mesh = h.engine().Find("Caption")->GetComponent<TextMesh>();
    ASSERT_NE(mesh, nullptr);
    const auto width = [&] {
        h.Step();
        const DrawItem* item = h.drawn().FindByPath("Caption");
        return item ? item->size.x : -1.0f;
    };
    const float two = width();
    mesh->text = "abcd";
    const float four = width();
    EXPECT_FLOAT_EQ(four, 2 * two);
    mesh->characterSize = 2;
    EXPECT_FLOAT_EQ(width(), 2 * four);
    mesh->text = "天地";
    EXPECT_GT(width(), 2 * two) << "wide characters";
}

TEST(Textures, ACopyOfARectangleOfPixels) {
    log::SetEcho(false);
    Texture2D src(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            src.SetPixel(x, y, {static_cast<unsigned char>(x), static_cast<unsigned char>(y), 0, 255});
    Texture2D part(2, 3);
    ASSERT_TRUE(part.CopyPixelsFrom(src, 1, 1, 2, 3));
    EXPECT_EQ(part.GetPixel(0, 0), (Color32{1, 1, 0, 255}));
    EXPECT_EQ(part.GetPixel(1, 2), (Color32{2, 3, 0, 255}));
    log::Clear();
    EXPECT_FALSE(part.CopyPixelsFrom(src, 3, 3, 2, 2));
    EXPECT_TRUE(log::Contains(LogLevel::Error, "outside the source texture"));
    EXPECT_EQ(part.GetPixel(9, 9), (Color32{0, 0, 0, 0})) << "reads outside are empty, not out of bounds";
}

TEST(Textures, APictureFileIsDecodedAtItsFirstUseAndAFileSpoiltMeanwhileStaysTransparent) {
    log::SetEcho(false);
    const std::string dir =
        std::filesystem::temp_directory_path().string() + "/wp-lazy-png-" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    const uint8_t rgba[8] = {10, 20, 30, 255, 40, 50, 60, 128};
    ASSERT_TRUE(Texture2D::WritePng(dir + "/a.png", 2, 1, rgba));
    ASSERT_TRUE(Texture2D::WritePng(dir + "/b.png", 2, 1, rgba));
    auto a = Texture2D::LoadPng(dir + "/a.png");
    auto b = Texture2D::LoadPng(dir + "/b.png");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->width(), 2);
    EXPECT_EQ(a->height(), 1);
    EXPECT_EQ(a->GetPixel(1, 0), (Color32{40, 50, 60, 128}));
    EXPECT_EQ(a->pixels(), std::vector<uint8_t>(rgba, rgba + 8));

    std::ofstream(dir + "/b.png", std::ios::trunc) << "not a picture any more";
    log::Clear();
    EXPECT_EQ(b->pixels(), std::vector<uint8_t>(8, 0));
    EXPECT_EQ(log::Count(LogLevel::Error), 1);
    EXPECT_TRUE(log::Contains(LogLevel::Error, "b.png"));
    EXPECT_EQ(b->GetPixel(0, 0), (Color32{0, 0, 0, 0}));
    EXPECT_EQ(log::Count(LogLevel::Error), 1) << "one line, not one per use";

    EXPECT_EQ(Texture2D::LoadPng(dir + "/b.png"), nullptr);
    EXPECT_EQ(Texture2D::LoadPng(dir + "/missing.png"), nullptr);
    std::filesystem::remove_all(dir);
}

// A backend that loads pictures itself is handed an atlas whose file is not in the data folder,
// unread, with the size the atlas gives; a picture copied out of it is a region of it. Any other
// backend needs the file.
TEST(Textures, AnAtlasTheBackendLoadsIsNotReadAndCopiesOfItAreRegions) {
    log::SetEcho(false);
    const std::string dir =
        std::filesystem::temp_directory_path().string() + "/wp-backend-atlas-" + std::to_string(getpid());
    std::filesystem::create_directories(dir + "/pics");
    std::ofstream(dir + "/pics/a.json")
        << R"({"texture": "pics/a.png", "size": [64, 32], "pictures": {"x": [32, 0, 32, 32]}})";
    for (const bool loads : {true, false}) {
        engine::testing::Harness::Options o;
        o.dataDir = dir;
        engine::testing::Harness h(std::move(o));
        h.backend().loadsPictures = loads;
        log::Clear();
        const auto sprite = h.engine().LoadSprite("pics/a.json#x");
        if (!loads) {
            EXPECT_FALSE(sprite.has_value());
            EXPECT_TRUE(log::Contains(LogLevel::Error, "a.png"));
            continue;
        }
        ASSERT_TRUE(sprite.has_value());
        const auto& atlas = sprite->texture;
        EXPECT_TRUE(atlas->loadedByBackend());
        EXPECT_EQ(atlas->source(), dir + "/pics/a.png");
        EXPECT_EQ(atlas->width(), 64);
        EXPECT_EQ(log::Count(LogLevel::Error), 0);

        auto copy = std::make_shared<Texture2D>(32, 32);
        ASSERT_TRUE(copy->CopyPixelsFrom(*atlas, 32, 0, 32, 32));
        ASSERT_NE(copy->region(), nullptr);
        EXPECT_EQ(copy->region()->texture, atlas);
        EXPECT_EQ(copy->region()->x, 32);
        Texture2D again(32, 32);
        ASSERT_TRUE(again.CopyPixelsFrom(*copy, 0, 0, 32, 32));
        EXPECT_EQ(again.region()->texture, atlas) << "a copy of a copy is a region of the atlas";
        Texture2D part(40, 40);
        EXPECT_FALSE(part.CopyPixelsFrom(*atlas, 0, 0, 32, 32)) << "a part of it cannot be a region";
        EXPECT_EQ(part.region(), nullptr);
    }
    std::filesystem::remove_all(dir);
}

// An atlas file is read once for all its pictures; what went wrong with it is still said for each
// picture asked of it.
TEST(Textures, PicturesOfOneAtlasShareItsReadAndEachFaultIsSaid) {
    log::SetEcho(false);
    const std::string dir =
        std::filesystem::temp_directory_path().string() + "/wp-atlas-read-" + std::to_string(getpid());
    std::filesystem::create_directories(dir + "/pics");
    std::ofstream(dir + "/pics/a.json")
        << R"({"texture": "pics/a.png", "size": [64, 32], "pictures": {"x": [0, 0, 32, 32], "y": [32, 0, 32, 32]}})";
    std::ofstream(dir + "/pics/broken.json") << R"({"texture": )";
    engine::testing::Harness::Options o;
    o.dataDir = dir;
    engine::testing::Harness h(std::move(o));
    h.backend().loadsPictures = true;
    struct Case {
        const char* ref;
        float x;            // of the picture found; < 0: none, with an error naming `error`
        const char* error;
    };
    const Case cases[] = {
        {"pics/a.json#x", 0, ""},
        {"pics/a.json#nope", -1, "no picture \"nope\""},
        {"pics/a.json#y", 32, ""},
        {"pics/missing.json#x", -1, "missing.json#x"},
        {"pics/missing.json#y", -1, "missing.json#y"},
        {"pics/broken.json#x", -1, "broken.json#x"},
        {"pics/broken.json#y", -1, "broken.json#y"},
        {"../a.json#x", -1, "inside the data folder"},
    };
    std::shared_ptr<Texture2D> atlas;
    for (const Case& c : cases) {
        log::Clear();
        const auto sprite = h.engine().LoadSprite(c.ref);
        if (c.x < 0) {
            EXPECT_FALSE(sprite.has_value()) << c.ref;
            EXPECT_EQ(log::Count(LogLevel::Error), 1) << c.ref;
            EXPECT_TRUE(log::Contains(LogLevel::Error, c.error)) << c.ref;
            continue;
        }
        ASSERT_TRUE(sprite.has_value()) << c.ref;
        EXPECT_EQ(sprite->rect.x, c.x) << c.ref;
        EXPECT_EQ(log::Count(LogLevel::Error), 0) << c.ref;
        if (atlas) {
            EXPECT_EQ(sprite->texture, atlas) << "one texture for the atlas";
        }
        atlas = sprite->texture;
        // Read from the cache from now on: the file is gone for the next pictures.
        std::filesystem::remove(dir + "/pics/a.json");
    }
    std::filesystem::remove_all(dir);
}

TEST(Resources, TextResourcesStayInsideTheResourcesFolder) {
    engine::testing::Harness::Options o;
    o.dataDir = ENGINE_FIXTURES;
    engine::testing::Harness h(std::move(o));
    auto text = h.engine().LoadTextResource("Boards/sample");
    ASSERT_TRUE(text.has_value()) << "found with the .txt ending added";
    EXPECT_EQ(*text, "hello\n");
    for (const char* bad : {"../text.json", "/etc/passwd", "Boards/../../text.json", "Boards\\sample", ""}) {
        log::Clear();
        EXPECT_FALSE(h.engine().LoadTextResource(bad).has_value()) << bad;
        EXPECT_TRUE(log::Contains(LogLevel::Error, "refused")) << bad;
    }
    EXPECT_FALSE(h.engine().LoadTextResource("Boards/absent").has_value());
}

TEST(Platform, OnlyWebAddressesOpen) {
    engine::testing::Harness h;
    h.engine().OpenURL("https://example.com/page?a=1");
    h.engine().OpenURL("http://example.com");
    h.engine().OpenURL("file:///etc/passwd");
    h.engine().OpenURL("javascript:alert(1)");
    h.engine().OpenURL("https://example.com/ ; rm -rf");
    EXPECT_EQ(h.backend().openedUrls,
              (std::vector<std::string>{"https://example.com/page?a=1", "http://example.com"}));
    EXPECT_EQ(log::Count(LogLevel::Error), 3);
}

}  // namespace
