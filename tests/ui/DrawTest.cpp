#include <functional>

#include "UiFixture.h"
#include "engine/Camera.h"
#include "engine/Texture.h"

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

TEST_F(DrawTest, ATextsDrawnHeightFollowsItsStringSizeWidthAndWrapping) {
    auto* label = Add("Label", nullptr, {100, 400});
    auto* t = label->gameObject()->AddComponent<Text>();
    t->text = "一二三";  // 60 wide at 20: one line of 24 in a 100-wide box
    t->fontSize = 20;
    const auto height = [&] {
        h.Step();
        const DrawItem* item = h.drawn().FindByPath("Canvas/Label");
        return item ? item->size.y : -1.0f;
    };
    EXPECT_FLOAT_EQ(height(), 24);
    t->text = "一二三四五六七八";  // 160 wide: two lines
    EXPECT_FLOAT_EQ(height(), 48);
    label->sizeDelta = {200, 400};
    EXPECT_FLOAT_EQ(height(), 24);
    t->fontSize = 40;  // 320 wide in 200: two lines of 48
    EXPECT_FLOAT_EQ(height(), 96);
    t->wrap = false;
    EXPECT_FLOAT_EQ(height(), 48);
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

namespace uitest {

TEST_F(DrawTest, WhatLiesOutsideTheScreenOrItsMaskIsLeftOut) {
    // The list's mask covers x 340..740 and y 860..1060 of the 1080 x 1920 screen (top-left origin).
    auto* list = Add("List", nullptr, {400, 200});
    list->gameObject()->AddComponent<Image>();
    list->gameObject()->AddComponent<Mask>();
    struct Case {
        const char* name;
        bool inList;
        Vector2 position;  // from the parent's centre
        Vector2 size;
        float turn;
        const char* text;  // nullptr: a plain image
        bool drawn;
    };
    const Case cases[] = {
        {"Inside", false, {0, 0}, {100, 100}, 0, nullptr, true},
        {"PastTheRightEdge", false, {600, 0}, {100, 100}, 0, nullptr, false},
        {"OverTheRightEdge", false, {560, 0}, {100, 100}, 0, nullptr, true},
        {"BelowTheScreen", false, {0, -1100}, {100, 100}, 0, nullptr, false},
        // Its box lies off screen, but a turned square reaches in with a corner.
        {"TurnedCornerIn", false, {595, 300}, {100, 100}, 45, nullptr, true},
        // A text runs past its box: this one's string reaches back onto the screen.
        {"LongTextReachingIn", false, {600, 500}, {20, 40}, 0, "a string long enough to reach in", true},
        {"ShortTextOff", false, {600, -500}, {20, 40}, 0, "ab", false},
        {"InTheList", true, {0, 0}, {100, 50}, 0, nullptr, true},
        {"OnScreenButOutOfTheList", true, {0, 300}, {100, 50}, 0, nullptr, false},
    };
    for (const Case& c : cases) {
        auto* rt = Add(c.name, c.inList ? list->gameObject() : nullptr, c.size);
        rt->anchoredPosition = c.position;
        rt->transform().localEulerAngles.z = c.turn;
        if (c.text) {
            auto* t = rt->gameObject()->AddComponent<Text>();
            t->text = c.text;
            t->fontSize = 20;
        } else {
            rt->gameObject()->AddComponent<Image>();
        }
    }
    h.Step();
    for (const Case& c : cases) {
        const std::string path = std::string("Canvas/") + (c.inList ? "List/" : "") + c.name;
        EXPECT_EQ(h.drawn().FindByPath(path) != nullptr, c.drawn) << path;
    }
}

// A mask that lies off the screen hides what is under it, even what would reach onto the screen.
TEST_F(DrawTest, NothingUnderAMaskOffTheScreenIsDrawn) {
    struct Case {
        const char* name;
        Vector2 mask;   // the 400 x 200 mask's position from the screen's centre
        Vector2 child;  // a 300 x 100 child's position from the mask's centre
        bool nested;    // the child sits in an on-screen mask of its own inside the first one
        bool drawn;
    };
    const Case cases[] = {
        {"OnScreen", {0, 0}, {0, 0}, false, true},
        {"OffTheRightReachingIn", {800, 0}, {-700, 0}, false, false},
        {"OffTheTopReachingIn", {0, 1100}, {0, -900}, false, false},
        // 2 px of the mask overlap the screen's right edge; the child shows there.
        {"TwoPixelsOnScreen", {738, 0}, {-150, 0}, false, true},
        {"NestedInAnOffScreenMask", {800, 0}, {-700, 0}, true, false},
    };
    for (const Case& c : cases) {
        auto* mask = Add(std::string(c.name) + "Mask", nullptr, {400, 200});
        mask->anchoredPosition = c.mask;
        mask->gameObject()->AddComponent<Image>();
        mask->gameObject()->AddComponent<Mask>();
        GameObject* parent = mask->gameObject();
        Vector2 at = c.child;
        if (c.nested) {
            auto* inner = Add("Inner", parent, {300, 100});
            inner->anchoredPosition = c.child;
            inner->gameObject()->AddComponent<Image>();
            inner->gameObject()->AddComponent<Mask>();
            parent = inner->gameObject();
            at = {0, 0};
        }
        auto* child = Add(c.name, parent, {300, 100});
        child->anchoredPosition = at;
        child->gameObject()->AddComponent<Image>();
    }
    h.Step();
    for (const Case& c : cases) {
        const std::string path =
            std::string("Canvas/") + c.name + "Mask/" + (c.nested ? "Inner/" : "") + c.name;
        EXPECT_EQ(h.drawn().FindByPath(path) != nullptr, c.drawn) << path;
    }
}

TEST_F(DrawTest, AListSaysWhenItDrawsWhatTheLastOneDrew) {
    auto* box = Add("Box", nullptr);
    auto* image = box->gameObject()->AddComponent<Image>();
    auto texture = std::make_shared<Texture2D>(2, 2);
    auto* picture = Add("Picture", nullptr)->gameObject()->AddComponent<Image>();
    picture->sprite = Sprite{texture, {0, 0, 2, 2}, "p"};
    auto* label = Add("Label", nullptr, {300, 60})->gameObject()->AddComponent<Text>();
    label->text = "第 1 關";
    h.Step();
    EXPECT_FALSE(h.drawn().sameAsLast) << "the first frame";
    h.Step();
    EXPECT_TRUE(h.drawn().sameAsLast) << "an idle frame";
    struct Change {
        const char* what;
        std::function<void()> change;
        bool same;
    };
    const Change changes[] = {
        {"moved", [&] { box->anchoredPosition.x += 1; }, false},
        {"recoloured", [&] { image->color.g = 0.5f; }, false},
        {"faded", [&] { label->color.a = 0.5f; }, false},
        {"another text", [&] { label->text = "第 2 關"; }, false},
        {"pixels changed in place",
         [&] {
             texture->SetPixel(0, 0, {255, 0, 0, 255});
             texture->Apply();
         },
         false},
        {"hidden", [&] { box->gameObject()->SetActive(false); }, false},
        {"renamed: the same pixels", [&] { picture->gameObject()->SetName("Renamed"); }, true},
        {"a screen of another size", [&] { h.backend().SetScreenSize(720, 1280); }, false},
    };
    for (const Change& c : changes) {
        c.change();
        h.Step();
        EXPECT_EQ(h.drawn().sameAsLast, c.same) << c.what;
        h.Step();
        EXPECT_TRUE(h.drawn().sameAsLast) << "the frame after: " << c.what;
    }
}

}  // namespace uitest
