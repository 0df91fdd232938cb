#pragma once
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/testing/Harness.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Ui.h"

namespace uitest {

using namespace engine;
using namespace engine::ui;

/// A headless engine with the UI installed and one screen-space canvas (1080 x 1920, scale 1).
class UiTest : public ::testing::Test {
  protected:
    UiTest() {
        RegisterTypes(h.registry());
        Install(h.engine());
        canvasObject = h.engine().CreateObject("Canvas");
        canvasObject->AddComponent<RectTransform>();
        canvas = canvasObject->AddComponent<Canvas>();
    }

    /// A child element of `size` centred in its parent.
    RectTransform* Add(const std::string& name, GameObject* parent, Vector2 size = {100, 100}) {
        GameObject* go = h.engine().CreateObject(name, parent ? parent : canvasObject);
        auto* rt = go->AddComponent<RectTransform>();
        rt->sizeDelta = size;
        return rt;
    }

    /// The element's rectangle in screen pixels (bottom-left origin), after a layout pass.
    static Rect ScreenRect(const RectTransform& rt) {
        Vector3 c[4];
        rt.GetWorldCorners(c);
        return {c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y};
    }

    /// Left and top offsets of an element inside its parent's rectangle (top-down, like a page).
    static Vector2 OffsetInParent(const RectTransform& rt) {
        const Rect parent = ScreenRect(*rt.parentRectTransform());
        const Rect r = ScreenRect(rt);
        return {r.x - parent.x, (parent.y + parent.height) - (r.y + r.height)};
    }

    void Layout() { layout::Run(h.engine()); }

    engine::testing::Harness h;
    GameObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
};

}  // namespace uitest
