#include <cmath>

#include "UiFixture.h"

namespace uitest {

using LayoutTest = UiTest;

TEST_F(LayoutTest, AnchorsPivotAndSizePlaceARectangleInItsParent) {
    auto* panel = Add("Panel", nullptr, {400, 300});
    panel->anchoredPosition = {50, -20};
    auto* corner = Add("Corner", panel->gameObject(), {40, 20});
    corner->anchorMin = corner->anchorMax = {1, 1};
    corner->pivot = {1, 1};
    auto* stretch = Add("Stretch", panel->gameObject(), {-20, -20});  // 10 inside every edge
    stretch->anchorMin = {0, 0};
    stretch->anchorMax = {1, 1};
    Layout();

    const Rect p = ScreenRect(*panel);
    EXPECT_FLOAT_EQ(p.x, 540 + 50 - 200);
    EXPECT_FLOAT_EQ(p.y, 960 - 20 - 150);
    const Rect c = ScreenRect(*corner);
    EXPECT_FLOAT_EQ(c.x + c.width, p.x + p.width);
    EXPECT_FLOAT_EQ(c.y + c.height, p.y + p.height);
    EXPECT_FLOAT_EQ(stretch->rect().width, 380);
    EXPECT_FLOAT_EQ(ScreenRect(*stretch).x, p.x + 10);
}

TEST_F(LayoutTest, ScaleFactorMakesCanvasUnitsScreenPixelsAndCanFollowTheScreen) {
    canvas->scaleFactor = 2;
    auto* box = Add("Box", nullptr, {100, 50});
    Layout();
    EXPECT_FLOAT_EQ(canvasObject->GetComponent<RectTransform>()->rect().width, 540);
    EXPECT_FLOAT_EQ(ScreenRect(*box).width, 200);
    EXPECT_FLOAT_EQ(ScreenRect(*box).height, 100);

    canvas->referenceResolution = {540, 960};
    canvas->matchWidthOrHeight = 1;
    h.backend().SetScreenSize(1620, 2880);
    Layout();
    EXPECT_FLOAT_EQ(canvas->scaleFactor, 3);
    EXPECT_FLOAT_EQ(ScreenRect(*box).width, 300);
}

TEST_F(LayoutTest, GridFillsRowsOfAFixedColumnCountWithSpacing) {
    auto* grid = Add("Grid", nullptr, {500, 500});
    auto* g = grid->gameObject()->AddComponent<GridLayoutGroup>();
    g->cellSize = {100, 80};
    g->spacing = {10, 5};
    g->padding = {20, 0, 30, 0};
    g->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    g->constraintCount = 3;
    std::vector<RectTransform*> cells;
    for (int i = 0; i < 7; ++i) cells.push_back(Add("cell" + std::to_string(i), grid->gameObject(), {1, 1}));
    cells[5]->gameObject()->SetActive(false);  // inactive children take no cell
    Layout();

    struct Case {
        int cell;
        Vector2 offset;
    };
    for (const Case& c : {Case{0, {20, 30}}, Case{2, {240, 30}}, Case{3, {20, 115}}, Case{4, {130, 115}},
                          Case{6, {240, 115}}}) {
        SCOPED_TRACE(c.cell);
        EXPECT_FLOAT_EQ(OffsetInParent(*cells[c.cell]).x, c.offset.x);
        EXPECT_FLOAT_EQ(OffsetInParent(*cells[c.cell]).y, c.offset.y);
        EXPECT_FLOAT_EQ(cells[c.cell]->rect().width, 100);
        EXPECT_FLOAT_EQ(cells[c.cell]->rect().height, 80);
    }
    EXPECT_FLOAT_EQ(layout::PreferredSize(*grid, 0), 20 + 3 * 100 + 2 * 10);
    EXPECT_FLOAT_EQ(layout::PreferredSize(*grid, 1), 30 + 2 * 80 + 5);
}

TEST_F(LayoutTest, GridCentresItsCellsAndFlexibleGridFitsColumnsToItsWidth) {
    auto* grid = Add("Grid", nullptr, {330, 400});
    auto* g = grid->gameObject()->AddComponent<GridLayoutGroup>();
    g->cellSize = {100, 100};
    g->spacing = {10, 10};
    g->childAlignment = TextAnchor::MiddleCenter;
    std::vector<RectTransform*> cells;
    for (int i = 0; i < 4; ++i) cells.push_back(Add("c", grid->gameObject()));
    Layout();
    // Three columns (320) fit in 330; two rows of 210 sit in the middle of 400.
    EXPECT_FLOAT_EQ(OffsetInParent(*cells[0]).x, 5);
    EXPECT_FLOAT_EQ(OffsetInParent(*cells[2]).x, 225);
    EXPECT_FLOAT_EQ(OffsetInParent(*cells[3]).x, 5);
    EXPECT_FLOAT_EQ(OffsetInParent(*cells[0]).y, 95);
    EXPECT_FLOAT_EQ(OffsetInParent(*cells[3]).y, 205);
}

TEST_F(LayoutTest, RowCentresChildrenItDoesNotSize) {
    auto* row = Add("Row", nullptr, {500, 100});
    auto* g = row->gameObject()->AddComponent<HorizontalLayoutGroup>();
    g->spacing = 20;
    g->childAlignment = TextAnchor::MiddleCenter;
    g->childControlWidth = g->childControlHeight = false;
    g->childForceExpandWidth = g->childForceExpandHeight = false;
    auto* a = Add("A", row->gameObject(), {60, 40});
    auto* b = Add("B", row->gameObject(), {100, 80});
    Layout();
    // 60 + 20 + 100 = 180 wide, centred in 500.
    EXPECT_FLOAT_EQ(OffsetInParent(*a).x, 160);
    EXPECT_FLOAT_EQ(OffsetInParent(*b).x, 240);
    EXPECT_FLOAT_EQ(OffsetInParent(*a).y, 30);
    EXPECT_FLOAT_EQ(OffsetInParent(*b).y, 10);
    EXPECT_FLOAT_EQ(b->rect().width, 100);
}

TEST_F(LayoutTest, RowSharesLeftoverWidthWhenItControlsAndExpands) {
    auto* row = Add("Row", nullptr, {400, 50});
    row->gameObject()->AddComponent<HorizontalLayoutGroup>();  // controls and expands both axes
    auto* a = Add("A", row->gameObject());
    auto* b = Add("B", row->gameObject());
    auto* le = b->gameObject()->AddComponent<LayoutElement>();
    le->preferredWidth = 100;
    Layout();
    // Preferred 0 and 100; the 300 left over is shared equally.
    EXPECT_FLOAT_EQ(a->rect().width, 150);
    EXPECT_FLOAT_EQ(b->rect().width, 250);
    EXPECT_FLOAT_EQ(OffsetInParent(*b).x, 150);
    EXPECT_FLOAT_EQ(b->rect().height, 50);
}

TEST_F(LayoutTest, VerticalListWithSizeFitterGrowsWithItsItems) {
    auto* list = Add("List", nullptr, {300, 10});
    list->pivot = {0.5f, 1};
    auto* g = list->gameObject()->AddComponent<VerticalLayoutGroup>();
    g->spacing = 8;
    g->padding = {0, 0, 4, 6};
    g->childForceExpandHeight = false;
    auto* f = list->gameObject()->AddComponent<ContentSizeFitter>();
    f->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    std::vector<RectTransform*> items;
    for (float height : {50.0f, 70.0f, 30.0f}) {
        items.push_back(Add("item", list->gameObject()));
        items.back()->gameObject()->AddComponent<LayoutElement>()->preferredHeight = height;
    }
    Layout();
    EXPECT_FLOAT_EQ(list->rect().height, 4 + 50 + 8 + 70 + 8 + 30 + 6);
    // The pivot at the top keeps the top edge at the anchored position.
    EXPECT_FLOAT_EQ(ScreenRect(*list).y + ScreenRect(*list).height, 960);
    EXPECT_FLOAT_EQ(OffsetInParent(*items[1]).y, 62);
    EXPECT_FLOAT_EQ(OffsetInParent(*items[2]).y, 140);
    EXPECT_FLOAT_EQ(items[2]->rect().width, 300);

    items[0]->gameObject()->SetActive(false);
    Layout();
    EXPECT_FLOAT_EQ(list->rect().height, 4 + 70 + 8 + 30 + 6);
}

TEST_F(LayoutTest, NestedGroupsAskTheirChildrenForTheirSizes) {
    auto* column = Add("Column", nullptr, {400, 10});
    auto* v = column->gameObject()->AddComponent<VerticalLayoutGroup>();
    v->childForceExpandHeight = false;
    v->spacing = 10;
    column->gameObject()->AddComponent<ContentSizeFitter>()->verticalFit =
        ContentSizeFitter::FitMode::PreferredSize;
    std::vector<RectTransform*> cells;
    for (int r = 0; r < 2; ++r) {
        auto* row = Add("row", column->gameObject());
        auto* hg = row->gameObject()->AddComponent<HorizontalLayoutGroup>();
        hg->childForceExpandWidth = hg->childForceExpandHeight = false;
        hg->spacing = 5;
        for (int c = 0; c < 2 + r; ++c) {
            cells.push_back(Add("cell", row->gameObject()));
            auto* le = cells.back()->gameObject()->AddComponent<LayoutElement>();
            le->preferredWidth = 40;
            le->preferredHeight = 30.0f + 10.0f * static_cast<float>(r);
        }
    }
    Layout();
    EXPECT_FLOAT_EQ(column->rect().height, 30 + 10 + 40);
    EXPECT_FLOAT_EQ(layout::PreferredSize(*cells[2]->parentRectTransform(), 0), 3 * 40 + 2 * 5);
    EXPECT_FLOAT_EQ(OffsetInParent(*cells[4]).x, 90);
    const Rect colRect = ScreenRect(*column);
    EXPECT_FLOAT_EQ(colRect.y + colRect.height - (ScreenRect(*cells[4]).y + 40), 40);
}

// Answer slots packed into centred rows: two 4-letter words with a gap object in a 600-wide
// container, then a third word alone in a second row.
TEST_F(LayoutTest, WordRowsOfAnswerSlotsAreCentred) {
    const float tile = 60, letterGap = 10, wordGap = 40;
    auto* container = Add("tileContainer", nullptr, {600, 10});
    auto* v = container->gameObject()->AddComponent<VerticalLayoutGroup>();
    v->spacing = 20;
    v->childForceExpandHeight = false;
    container->gameObject()->AddComponent<ContentSizeFitter>()->verticalFit =
        ContentSizeFitter::FitMode::PreferredSize;
    const auto newRow = [&] {
        auto* row = Add("tile_row", container->gameObject());
        auto* hg = row->gameObject()->AddComponent<HorizontalLayoutGroup>();
        hg->childAlignment = TextAnchor::MiddleCenter;
        hg->spacing = letterGap;
        hg->childForceExpandWidth = hg->childForceExpandHeight = false;
        return row;
    };
    const auto slot = [&](RectTransform* row, float width) {
        auto* s = Add("slot", row->gameObject());
        auto* le = s->gameObject()->AddComponent<LayoutElement>();
        le->preferredWidth = width;
        le->preferredHeight = tile;
        return s;
    };
    auto* row0 = newRow();
    std::vector<RectTransform*> first, second, third;
    for (int i = 0; i < 4; ++i) first.push_back(slot(row0, tile));
    slot(row0, wordGap)->gameObject()->SetName("word_space");
    for (int i = 0; i < 4; ++i) second.push_back(slot(row0, tile));
    auto* row1 = newRow();
    for (int i = 0; i < 4; ++i) third.push_back(slot(row1, tile));
    Layout();

    EXPECT_FLOAT_EQ(row0->rect().width, 600);
    EXPECT_FLOAT_EQ(layout::PreferredSize(*row0, 0), 600);  // 8 slots, the gap and 8 spacings
    EXPECT_FLOAT_EQ(OffsetInParent(*first[0]).x, 0);
    EXPECT_FLOAT_EQ(OffsetInParent(*first[3]).x, 210);
    EXPECT_FLOAT_EQ(OffsetInParent(*second[0]).x, 330);
    EXPECT_FLOAT_EQ(OffsetInParent(*third[0]).x, 165);
    EXPECT_FLOAT_EQ(OffsetInParent(*third[3]).x, 375);
    EXPECT_FLOAT_EQ(container->rect().height, 60 + 20 + 60);
    EXPECT_FLOAT_EQ(OffsetInParent(*row1).y, 80);
    EXPECT_FLOAT_EQ(third[0]->rect().width, 60);
}

TEST_F(LayoutTest, MovingThroughTheTransformOrANewParentIsKept) {
    auto* a = Add("A", nullptr, {200, 200});
    a->anchoredPosition = {-300, 0};
    auto* b = Add("B", nullptr, {200, 200});
    b->anchoredPosition = {300, 0};
    auto* item = Add("Item", a->gameObject(), {10, 10});
    Layout();
    item->transform().localPosition = {25, 5, 0};
    Layout();
    EXPECT_FLOAT_EQ(item->anchoredPosition.x, 25);

    item->transform().SetParent(b->gameObject(), false);
    item->transform().localPosition = {0, 0, 0};
    Layout();
    EXPECT_FLOAT_EQ(ScreenRect(*item).x + 5, 540 + 300);
    item->anchoredPosition = {-50, 0};  // set directly wins over the transform
    Layout();
    EXPECT_FLOAT_EQ(item->transform().localPosition.x, -50);
}

TEST_F(LayoutTest, TextPrefersItsMeasuredSizeAndWrapsAtItsWidth) {
    auto* label = Add("Label", nullptr, {100, 20});
    auto* t = label->gameObject()->AddComponent<Text>();
    t->fontSize = 20;
    t->text = "字字字字字字";  // the headless backend measures CJK one em wide
    EXPECT_FLOAT_EQ(layout::PreferredSize(*label, 0), 120);
    EXPECT_FLOAT_EQ(layout::PreferredSize(*label, 1), 2 * 20 * 1.2f);
    t->wrap = false;
    EXPECT_FLOAT_EQ(layout::PreferredSize(*label, 1), 20 * 1.2f);
}

}  // namespace uitest
