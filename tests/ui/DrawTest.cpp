#include "UiFixture.h"
#include "engine/Camera.h"

namespace uitest {

using DrawTest = UiTest;

TEST_F(DrawTest, ScreenCanvasDrawsInItsOwnPassOverTheCameras) {
    GameObject* cam = h.engine().CreateObject("Main Camera");
    cam->AddComponent<Camera>();
    canvas->scaleFactor = 2;
    auto* box = Add("Box", nullptr, {100, 50});
    box->anchoredPosition = {10, 20};
    auto* img = box->gameObject()->AddComponent<Image>();
    img->color = {1, 0, 0, 1};
    img->cornerRadius = 5;
    h.Step();

    const DrawList& list = h.drawn();
    ASSERT_EQ(list.passes.size(), 2u);
    EXPECT_FALSE(list.passes[1].clear);
    const DrawItem* item = list.FindByPath("Canvas/Box");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item, &list.passes[1].items[0]);
    // Canvas units are two pixels; the screen's y runs down from the top.
    EXPECT_FLOAT_EQ(item->center.x, 540 + 20);
    EXPECT_FLOAT_EQ(item->center.y, 960 - 40);
    EXPECT_FLOAT_EQ(item->size.x, 200);
    EXPECT_FLOAT_EQ(item->size.y, 100);
    EXPECT_FLOAT_EQ(item->cornerRadius, 10);
    EXPECT_FALSE(item->clipped);
}

TEST_F(DrawTest, TextsKeepTheirStringAndSitAtTheirAlignment) {
    auto* label = Add("Label", nullptr, {200, 100});
    auto* t = label->gameObject()->AddComponent<Text>();
    t->text = "第 3 關";
    t->fontSize = 20;
    struct Case {
        TextAnchor anchor;
        TextAlign align;
        float centerY;  // top-left origin; the box spans 910 to 1010, one line is 24 high
    };
    for (const Case& c : {Case{TextAnchor::UpperLeft, TextAlign::Left, 922},
                          Case{TextAnchor::MiddleCenter, TextAlign::Center, 960},
                          Case{TextAnchor::LowerRight, TextAlign::Right, 998}}) {
        t->alignment = c.anchor;
        h.Step();
        const DrawItem* item = h.drawn().FindByPath("Canvas/Label");
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->kind, DrawItem::Kind::Text);
        EXPECT_EQ(item->text, "第 3 關");
        EXPECT_EQ(item->align, c.align);
        EXPECT_FLOAT_EQ(item->center.y, c.centerY);
        EXPECT_FLOAT_EQ(item->size.x, 200);
        EXPECT_FLOAT_EQ(item->fontPixels, 20);
    }
}

TEST_F(DrawTest, MasksClipTheirChildrenAndNestedMasksIntersect) {
    auto* outer = Add("Outer", nullptr, {400, 400});
    outer->gameObject()->AddComponent<Image>();
    outer->gameObject()->AddComponent<Mask>()->showMaskGraphic = false;
    auto* inner = Add("Inner", outer->gameObject(), {200, 600});
    inner->gameObject()->AddComponent<Image>();
    inner->gameObject()->AddComponent<Mask>();
    auto* leaf = Add("Leaf", inner->gameObject(), {1000, 1000});
    leaf->gameObject()->AddComponent<Image>();
    h.Step();

    EXPECT_EQ(h.drawn().FindByPath("Canvas/Outer"), nullptr);
    const DrawItem* in = h.drawn().FindByPath("Canvas/Outer/Inner");
    ASSERT_NE(in, nullptr);
    EXPECT_TRUE(in->clipped);
    EXPECT_EQ(in->clip, (Rect{340, 760, 400, 400}));
    const DrawItem* l = h.drawn().FindByPath("Canvas/Outer/Inner/Leaf");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->clip, (Rect{440, 760, 200, 400}));
}

TEST_F(DrawTest, WorldCanvasDrawsThroughTheCamera) {
    GameObject* camObj = h.engine().CreateObject("Main Camera");
    camObj->transform().localPosition = {-22, 0, -10};
    camObj->AddComponent<Camera>()->orthographicSize = 9.6f;  // 100 pixels per unit on 1920
    canvasObject->SetActive(false);
    GameObject* page = h.engine().CreateObject("Page");
    page->transform().localPosition = {-22, 0, 0};
    page->AddComponent<RectTransform>()->sizeDelta = {1080, 1920};
    page->transform().localScale = {0.01f, 0.01f, 1};
    page->AddComponent<Canvas>()->renderMode = RenderMode::WorldSpace;
    auto* tile = Add("Tile", page, {200, 100});
    tile->anchoredPosition = {100, 0};
    tile->gameObject()->AddComponent<Image>();
    h.Step();

    ASSERT_EQ(h.drawn().passes.size(), 1u);
    EXPECT_EQ(h.drawn().passes[0].items.back().objectPath, "Page/Tile");
    const DrawItem* item = h.drawn().FindByPath("Page/Tile");
    ASSERT_NE(item, nullptr);
    EXPECT_NEAR(item->center.x, 640, 0.01);
    EXPECT_NEAR(item->center.y, 960, 0.01);
    EXPECT_NEAR(item->size.x, 200, 0.01);

    // Pointer presses reach it through the same camera.
    int clicks = 0;
    tile->gameObject()->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });
    h.TapScreen({640, 960});
    h.TapScreen({500, 960});
    EXPECT_EQ(clicks, 1);
}

TEST_F(DrawTest, WorldCanvasSortsAmongTheSprites) {
    h.engine().CreateObject("Main Camera")->AddComponent<Camera>();
    canvasObject->SetActive(false);
    const auto sprite = [&](const char* name, int order) {
        GameObject* go = h.engine().CreateObject(name);
        go->AddComponent<SpriteRenderer>()->sortingOrder = order;
    };
    sprite("Below", 31);
    GameObject* page = h.engine().CreateObject("Panel");
    page->AddComponent<RectTransform>();
    page->transform().localScale = {0.01f, 0.01f, 1};
    auto* c = page->AddComponent<Canvas>();
    c->renderMode = RenderMode::WorldSpace;
    c->sortingOrder = 32;
    Add("Label", page)->gameObject()->AddComponent<Text>()->text = "說明";
    sprite("Above", 33);
    h.Step();
    std::vector<std::string> order;
    for (const auto& item : h.drawn().passes[0].items) order.push_back(item.objectPath);
    EXPECT_EQ(order, (std::vector<std::string>{"Below", "Panel/Label", "Above"}));
}

TEST_F(DrawTest, APressedButtonIsTinted) {
    auto* b = Add("B", nullptr, {100, 100});
    b->gameObject()->AddComponent<Image>()->color = {1, 1, 1, 1};
    b->gameObject()->AddComponent<Button>()->pressedColor = {0.5f, 0.5f, 0.5f, 1};
    h.Step();
    h.PressScreen({540, 960});
    EXPECT_FLOAT_EQ(h.drawn().FindByPath("Canvas/B")->color.r, 0.5f);
    h.ReleaseScreen({540, 960});
    EXPECT_FLOAT_EQ(h.drawn().FindByPath("Canvas/B")->color.r, 1);
}

}  // namespace uitest
