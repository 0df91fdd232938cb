#include <cmath>

#include "UiFixture.h"
#include "engine/Replay.h"
#include "engine/TypeRegistry.h"

namespace uitest {

namespace {

class Counter : public Component {
  public:
    std::vector<std::string> calls;
    void Add() { calls.push_back("Add"); }
    void AddBy(int n) { calls.push_back("AddBy " + std::to_string(n)); }
};

const char* kButtonScene = R"({"objects": [
  {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
  {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
    {"name": "Counter", "components": [{"type": "Counter"}]},
    {"name": "Play", "components": [
      {"type": "RectTransform", "anchoredPosition": [0, -300], "sizeDelta": [300, 120]},
      {"type": "Image", "color": "#3366CC"},
      {"type": "Button", "onClick": [
        {"target": "Canvas/Counter", "type": "Counter", "operation": "Add"},
        {"target": "Canvas/Counter", "type": "Counter", "operation": "AddBy", "argument": 10}]}],
     "children": [{"name": "Label", "components": [
       {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
       {"type": "Text", "text": "開始", "fontSize": 40, "alignment": "MiddleCenter"}]}]},
    {"name": "Cover", "active": false, "components": [
      {"type": "RectTransform", "anchoredPosition": [0, -300], "sizeDelta": [100, 100]},
      {"type": "Image", "color": [0, 0, 0, 0.5]}]}
  ]}
]})";

class ButtonTest : public UiTest {
  protected:
    void SetUp() override {
        h.registry()
            .Register<Counter>("Counter")
            .Operation("Add", &Counter::Add)
            .Operation("AddBy", &Counter::AddBy);
        canvasObject->SetActive(false);  // the fixture's own canvas is not used here
        ASSERT_TRUE(h.LoadSceneText(kButtonScene)) << h.Log().back().text;
        h.Step();
        counter = h.engine().Find("Canvas/Counter")->GetComponent<Counter>();
        button = h.engine().Find("Canvas/Play")->GetComponent<Button>();
    }
    const Vector2 onButton{540, 660};
    const Vector2 offButton{540, 900};
    Counter* counter = nullptr;
    Button* button = nullptr;
};

// A scripted tap on a screen-space element aims at the middle of its rectangle, not at its
// canvas position taken as a world point.
TEST_F(ButtonTest, ReplayTapOnAnElementClicksIt) {
    std::string error;
    auto replay = engine::Replay::Parse("tap-object Canvas/Play\n", "r", error);
    ASSERT_TRUE(replay) << error;
    engine::ReplayPlayer player(std::move(*replay));
    for (int frame = 0; frame < 3 && !player.finished(); ++frame) {
        player.BeforeFrame(h.engine(), 1.0f / 60);
        h.Step();
    }
    EXPECT_EQ(counter->calls, (std::vector<std::string>{"Add", "AddBy 10"}));
}

TEST_F(ButtonTest, ReleaseOverTheButtonRunsSceneBindingsThenListeners) {
    button->onClick.AddListener([&] { counter->calls.push_back("listener"); });
    h.TapScreen(onButton + Vector2{140, 0});  // on the label, near the edge
    EXPECT_EQ(counter->calls, (std::vector<std::string>{"Add", "AddBy 10", "listener"}));
}

TEST_F(ButtonTest, OnlyAPressAndReleaseBothOverTheButtonClick) {
    struct Case {
        const char* name;
        Vector2 press, release;
        bool clicks;
    };
    for (const Case& c : {Case{"press off, release on", offButton, onButton, false},
                          Case{"press on, release off", onButton, offButton, false},
                          Case{"press on, move away and back", onButton, onButton, true}}) {
        SCOPED_TRACE(c.name);
        counter->calls.clear();
        h.PressScreen(c.press);
        h.engine().input().PointerMove(offButton);
        h.Step();
        EXPECT_EQ(button->isPressed(), c.press == onButton);
        h.ReleaseScreen(c.release);
        EXPECT_EQ(counter->calls.size(), c.clicks ? 2u : 0u);
        EXPECT_FALSE(button->isPressed());
    }
}

TEST_F(ButtonTest, DisabledHiddenOrCoveredButtonsDoNotClick) {
    button->interactable = false;
    h.TapScreen(onButton);
    button->interactable = true;
    button->gameObject()->SetActive(false);
    h.TapScreen(onButton);
    button->gameObject()->SetActive(true);
    h.engine().Find("Canvas/Cover")->SetActive(true);  // a later sibling is drawn, and hit, on top
    h.TapScreen(onButton);
    EXPECT_TRUE(counter->calls.empty());

    h.engine().Find("Canvas/Cover")->GetComponent<Image>()->raycastTarget = false;
    h.TapScreen(onButton);
    EXPECT_EQ(counter->calls.size(), 2u);
}

TEST_F(ButtonTest, TouchesPressButtonsLikeThePointer) {
    h.engine().input().TouchDown(3, onButton);
    h.Step();
    h.engine().input().TouchUp(3, onButton);
    h.Step();
    EXPECT_EQ(counter->calls.size(), 2u);
}

// A 400 x 400 masked view over a list of ten 100-high buttons.
class ScrollTest : public UiTest {
  protected:
    void SetUp() override {
        auto* view = Add("View", nullptr, {400, 400});
        view->gameObject()->AddComponent<Image>();
        view->gameObject()->AddComponent<Mask>();
        scroll = view->gameObject()->AddComponent<ScrollRect>();
        content = Add("Content", view->gameObject(), {0, 0});
        content->anchorMin = {0, 1};
        content->anchorMax = {1, 1};
        content->pivot = {0.5f, 1};
        auto* g = content->gameObject()->AddComponent<VerticalLayoutGroup>();
        g->childForceExpandHeight = false;
        content->gameObject()->AddComponent<ContentSizeFitter>()->verticalFit =
            ContentSizeFitter::FitMode::PreferredSize;
        for (int i = 0; i < 10; ++i) {
            auto* item = Add("Item" + std::to_string(i), content->gameObject());
            item->gameObject()->AddComponent<LayoutElement>()->preferredHeight = 100;
            item->gameObject()->AddComponent<Image>();
            item->gameObject()->AddComponent<Button>()->onClick.AddListener(
                [this, i] { clicked.push_back(i); });
        }
        scroll->content = content->refAs<RectTransform>();
        h.Step();
    }
    /// Presses at y, moves by dy in steps of 20 pixels a frame, releases.
    void Drag(float y, float dy) {
        h.PressScreen({540, y});
        const int steps = static_cast<int>(std::fabs(dy) / 20);
        for (int i = 1; i <= steps; ++i) {
            h.engine().input().PointerMove({540, y + dy * static_cast<float>(i) / static_cast<float>(steps)});
            h.Step();
        }
        h.ReleaseScreen({540, y + dy});
    }
    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
    std::vector<int> clicked;
};

TEST_F(ScrollTest, TapsReachItemsAndOnlyVisibleOnesUnderTheMask) {
    h.TapScreen({540, 1150});  // the top item: the view's top edge is at 1160
    h.TapScreen({540, 700});   // below the view, where item 4 would be without the mask
    EXPECT_EQ(clicked, std::vector<int>{0});
}

TEST_F(ScrollTest, DragScrollsWithoutClickingAndGlidesOnAfterRelease) {
    Drag(900, 200);
    EXPECT_TRUE(clicked.empty());
    const float released = content->anchoredPosition.y;
    EXPECT_GT(released, 150);
    EXPECT_GT(scroll->velocity.y, 0);
    h.StepSeconds(0.2f);
    EXPECT_GT(content->anchoredPosition.y, released);
    h.StepSeconds(5);
    EXPECT_FLOAT_EQ(scroll->velocity.y, 0);
    const float rest = content->anchoredPosition.y;
    h.StepSeconds(0.5f);
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, rest);
    EXPECT_LE(rest, 600.5f);
}

TEST_F(ScrollTest, OverscrollSpringsBackToTheEnds) {
    Drag(800, 1200);  // past the end of 600
    h.StepSeconds(3);
    EXPECT_NEAR(content->anchoredPosition.y, 600, 0.5f);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, 0.01f);
    Drag(1100, -400);  // past the top
    h.StepSeconds(3);
    EXPECT_NEAR(content->anchoredPosition.y, 0, 0.5f);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, 0.01f);

    scroll->movementType = ScrollRect::MovementType::Clamped;
    scroll->SetVerticalNormalizedPosition(0.5f);
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 300);
    Drag(800, 1000);
    EXPECT_NEAR(content->anchoredPosition.y, 600, 0.01f);
}

TEST_F(ScrollTest, AViewAddedLaterGlidesAndARemovedOneIsLeftAlone) {
    auto* second = Add("Second", nullptr, {400, 400});
    auto* secondContent = Add("SecondContent", second->gameObject(), {400, 4000});
    auto* added = second->gameObject()->AddComponent<ScrollRect>();
    added->content = secondContent->refAs<RectTransform>();
    added->velocity = {0, 500};
    h.Step();
    EXPECT_GT(secondContent->anchoredPosition.y, 0);
    h.engine().DestroyImmediate(second->gameObject());
    h.Step();
    scroll->velocity = {0, 500};
    h.Step();
    EXPECT_GT(content->anchoredPosition.y, 0);
}

}  // namespace

}  // namespace uitest
