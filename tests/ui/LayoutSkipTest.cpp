// The UI system leaves the layout pass out once a pass changed nothing and nothing changed since.
// Each case builds the same tree twice: one engine runs frames with the UI system, the other runs a
// full pass by hand in each frame; after every frame both trees must have the same rectangles.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/testing/Harness.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Ui.h"

namespace uitest {
namespace {

using namespace engine;
using namespace engine::ui;

// A canvas (under a holder object) with a list sized by a fitter, holding a wrapped note and a row
// whose label sizes itself after the row placed it (so one change takes two passes to settle), a
// fitted grid, a picture sized by itself and a free panel.
struct Page {
    explicit Page(bool withUiSystem) {
        RegisterTypes(h.registry());
        if (withUiSystem) {
            Install(h.engine());
            ui = h.engine().GetSystem<UiSystem>();
        }
        Engine& e = h.engine();
        holder = e.CreateObject("Holder");
        canvasObject = e.CreateObject("Canvas", holder);
        canvasObject->AddComponent<RectTransform>();
        canvas = canvasObject->AddComponent<Canvas>();

        list = Add("List", canvasObject, {300, 10});
        list->pivot = {0.5f, 1};
        group = list->gameObject()->AddComponent<VerticalLayoutGroup>();
        group->spacing = 8;
        group->childForceExpandHeight = false;
        fitter = list->gameObject()->AddComponent<ContentSizeFitter>();
        fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
        a = Add("A", list->gameObject());
        aElement = a->gameObject()->AddComponent<LayoutElement>();
        aElement->preferredHeight = 50;
        b = Add("B", list->gameObject());
        b->gameObject()->AddComponent<LayoutElement>()->preferredHeight = 70;

        row = Add("Row", list->gameObject());
        auto* hg = row->gameObject()->AddComponent<HorizontalLayoutGroup>();
        hg->childControlWidth = false;
        hg->childForceExpandWidth = false;
        hg->spacing = 4;
        row->gameObject()->AddComponent<LayoutElement>()->preferredHeight = 40;
        label = Add("Label", row->gameObject(), {10, 10});
        labelText = label->gameObject()->AddComponent<Text>();
        labelText->text = "labels";
        labelText->fontSize = 20;
        label->gameObject()->AddComponent<ContentSizeFitter>()->horizontalFit =
            ContentSizeFitter::FitMode::PreferredSize;
        after = Add("After", row->gameObject(), {30, 10});
        note = Add("Note", list->gameObject())->gameObject()->AddComponent<Text>();
        note->text = "a note of several words that wraps over a few lines";
        note->fontSize = 30;

        grid = Add("Grid", canvasObject, {300, 10})->gameObject()->AddComponent<GridLayoutGroup>();
        grid->cellSize = {40, 40};
        grid->gameObject()->AddComponent<ContentSizeFitter>()->verticalFit =
            ContentSizeFitter::FitMode::PreferredSize;
        for (int i = 0; i < 7; ++i) Add("Cell" + std::to_string(i), grid->gameObject());

        picture = Add("Picture", canvasObject)->gameObject()->AddComponent<Image>();
        picture->sprite = e.LoadSprite("quiz/pictures/Categories.png");
        auto* pf = picture->gameObject()->AddComponent<ContentSizeFitter>();
        pf->horizontalFit = pf->verticalFit = ContentSizeFitter::FitMode::PreferredSize;

        panel = Add("Panel", canvasObject, {200, 100});
        panel->anchorMin = panel->anchorMax = {0, 0};
        panel->pivot = {0, 0};
        panel->anchoredPosition = {10, 20};
    }

    RectTransform* Add(const std::string& name, GameObject* parent, Vector2 size = {100, 100}) {
        auto* rt = h.engine().CreateObject(name, parent)->AddComponent<RectTransform>();
        rt->sizeDelta = size;
        return rt;
    }

    // One frame: the UI system's own, or a frame with a full pass by hand.
    void Frame() {
        h.Step();
        if (!ui) layout::Run(h.engine());
    }

    // Every rectangle of the canvas in hierarchy order, as screen corners, with its object's name.
    void Rects(GameObject& go, std::vector<std::pair<std::string, Rect>>& out) const {
        if (go.isDestroyed() || !go.activeSelf()) return;
        if (auto* rt = go.GetComponent<RectTransform>()) {
            Vector3 c[4];
            rt->GetWorldCorners(c);
            out.push_back({go.name(), {c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y}});
        }
        for (const auto& ch : go.children()) Rects(*ch, out);
    }
    std::vector<std::pair<std::string, Rect>> Rects() const {
        std::vector<std::pair<std::string, Rect>> out;
        Rects(*canvasObject, out);
        return out;
    }

    engine::testing::Harness h;
    UiSystem* ui = nullptr;
    GameObject* holder;
    GameObject* canvasObject;
    Canvas* canvas;
    RectTransform *list, *a, *b, *row, *label, *after, *panel;
    VerticalLayoutGroup* group;
    ContentSizeFitter* fitter;
    LayoutElement* aElement;
    Text* labelText;
    Text* note;
    GridLayoutGroup* grid;
    Image* picture;
};

void ExpectSameRects(const Page& skipping, const Page& full, const std::string& where) {
    const auto got = skipping.Rects(), want = full.Rects();
    ASSERT_EQ(got.size(), want.size()) << where;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].first, want[i].first) << where;
        const Rect &g = got[i].second, &w = want[i].second;
        EXPECT_TRUE(g.x == w.x && g.y == w.y && g.width == w.width && g.height == w.height)
            << where << ": " << got[i].first << " is at " << g.x << ", " << g.y << " size " << g.width
            << " x " << g.height << ", a full pass puts it at " << w.x << ", " << w.y << " size " << w.width
            << " x " << w.height;
    }
}

struct Case {
    const char* name;
    std::function<void(Page&)> change;
};

const Case kCases[] = {
    {"anchored position",
     [](Page& p) {
         p.panel->anchoredPosition = {60, 90};
     }},
    {"anchors and pivot",
     [](Page& p) {
         p.panel->anchorMin = {0.5f, 0.5f};
         p.panel->anchorMax = {1, 1};
         p.panel->pivot = {1, 1};
     }},
    {"size",
     [](Page& p) {
         p.panel->sizeDelta = {250, 40};
     }},
    {"moved through its transform", [](Page& p) { p.panel->transform().localPosition.x += 25; }},
    {"layout element size", [](Page& p) { p.aElement->preferredHeight = 120; }},
    {"left out of the group's layout", [](Page& p) { p.aElement->ignoreLayout = true; }},
    {"wrapping turned off", [](Page& p) { p.note->wrap = false; }},
    {"wrapped text in a narrower list", [](Page& p) { p.list->sizeDelta.x = 180; }},
    {"grid cell size",
     [](Page& p) {
         p.grid->cellSize = {70, 30};
     }},
    {"grid spacing",
     [](Page& p) {
         p.grid->spacing = {6, 9};
     }},
    {"grid constraint",
     [](Page& p) {
         p.grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
         p.grid->constraintCount = 3;
     }},
    {"grid padding",
     [](Page& p) {
         p.grid->padding = {5, 5, 20, 10};
     }},
    {"picture's rectangle", [](Page& p) { p.picture->sprite->rect.width = 64; }},
    {"picture taken away", [](Page& p) { p.picture->sprite.reset(); }},
    {"canvas holder moved and scaled",
     [](Page& p) {
         p.holder->transform().localPosition = {30, -12, 0};
         p.holder->transform().localScale = {2, 2, 1};
     }},
    {"text of a fitted label (two passes)", [](Page& p) { p.labelText->text = "a much longer label"; }},
    {"text of as many bytes", [](Page& p) { p.labelText->text = "標籤"; }},
    {"font size of a fitted label", [](Page& p) { p.labelText->fontSize = 36; }},
    {"player's text size", [](Page& p) { p.h.engine().SetTextScale(1.5f); }},
    {"child made inactive", [](Page& p) { p.a->gameObject()->SetActive(false); }},
    {"new sibling order", [](Page& p) { p.b->transform().SetSiblingIndex(0); }},
    {"new parent", [](Page& p) { p.panel->transform().SetParent(p.list->gameObject()); }},
    {"child destroyed", [](Page& p) { p.h.engine().DestroyImmediate(p.b->gameObject()); }},
    {"child added",
     [](Page& p) {
         p.Add("New", p.list->gameObject())->gameObject()->AddComponent<LayoutElement>()->preferredHeight =
             33;
     }},
    {"group setting", [](Page& p) { p.group->spacing = 20; }},
    {"group disabled", [](Page& p) { p.group->SetEnabled(false); }},
    {"fitter mode", [](Page& p) { p.fitter->verticalFit = ContentSizeFitter::FitMode::MinSize; }},
    {"screen resized", [](Page& p) { p.h.backend().SetScreenSize(720, 1280); }},
    {"canvas scale", [](Page& p) { p.canvas->scaleFactor = 2; }},
    {"canvas follows a reference resolution",
     [](Page& p) {
         p.canvas->referenceResolution = {540, 960};
         p.h.backend().SetScreenSize(1620, 2880);
     }},
};

TEST(LayoutSkip, FramesThatLeaveThePassOutLayOutLikeAFullPassEveryFrame) {
    for (const Case& c : kCases) {
        Page skipping(true), full(false);
        for (int i = 0; i < 4; ++i) {
            skipping.Frame();
            full.Frame();
        }
        ExpectSameRects(skipping, full, std::string(c.name) + ", settled");
        // Settled: idle frames run no pass.
        const auto passes = skipping.ui->layoutPasses();
        skipping.Frame();
        skipping.Frame();
        full.Frame();
        full.Frame();
        EXPECT_EQ(skipping.ui->layoutPasses(), passes) << c.name << ": idle frames still lay out";

        c.change(skipping);
        c.change(full);
        for (int frame = 1; frame <= 3; ++frame) {
            skipping.Frame();
            full.Frame();
            ExpectSameRects(skipping, full,
                            std::string(c.name) + ", frame " + std::to_string(frame) + " after");
        }
        EXPECT_GT(skipping.ui->layoutPasses(), passes) << c.name << ": the change was never laid out";
    }
}

// A graphic whose type the registry does not know: the state cannot see what sizes it.
class Swatch : public Graphic {
  public:
    float width = 40;
    void Draw(UiDrawContext&) const override {}
    float PreferredSize(int axis) const override { return axis == 0 ? width : 20; }
};

TEST(LayoutSkip, AGraphicOfAnUnknownTypeIsLaidOutEveryFrame) {
    Page skipping(true), full(false);
    Swatch* swatches[2];
    Page* pages[2] = {&skipping, &full};
    for (int i = 0; i < 2; ++i) {
        RectTransform* rt = pages[i]->Add("Swatch", pages[i]->row->gameObject(), {10, 10});
        swatches[i] = rt->gameObject()->AddComponent<Swatch>();
        rt->gameObject()->AddComponent<ContentSizeFitter>()->horizontalFit =
            ContentSizeFitter::FitMode::PreferredSize;
    }
    for (int i = 0; i < 4; ++i) {
        skipping.Frame();
        full.Frame();
    }
    const auto passes = skipping.ui->layoutPasses();
    skipping.Frame();
    EXPECT_EQ(skipping.ui->layoutPasses(), passes + 1);
    for (Swatch* s : swatches) s->width = 95;
    skipping.Frame();
    full.Frame();
    ExpectSameRects(skipping, full, "a wider swatch");
}

TEST(LayoutSkip, ALayoutThatTakesTwoPassesSettlesAndThenRests) {
    Page p(true);
    p.Frame();
    // The label sized itself after its row placed it: the second pass moves its right-hand sibling.
    const float afterFirst = p.after->transform().localPosition.x;
    p.Frame();
    const float afterSecond = p.after->transform().localPosition.x;
    EXPECT_NE(afterFirst, afterSecond);
    const auto passes = p.ui->layoutPasses();
    EXPECT_GE(passes, 2u);
    for (int i = 0; i < 5; ++i) p.Frame();
    EXPECT_LE(p.ui->layoutPasses(), passes + 1) << "a settled layout keeps running passes";
    EXPECT_EQ(p.after->transform().localPosition.x, afterSecond);
}

}  // namespace
}  // namespace uitest
