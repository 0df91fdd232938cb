#include "engine/ui/Ui.h"

#include <algorithm>
#include <cmath>

#include "engine/Camera.h"
#include "engine/ClassRoles.h"
#include "engine/GameObject.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Focus.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

namespace engine {

template <>
struct FieldCodec<ui::RenderMode> {
    static std::string Read(const Json& j, ui::RenderMode& out, LoadContext&) {
        static const char* const kNames[] = {"ScreenSpaceOverlay", "WorldSpace"};
        return ReadEnumName(j, out, kNames);
    }
};

template <>
struct FieldCodec<ui::GridLayoutGroup::Constraint> {
    static std::string Read(const Json& j, ui::GridLayoutGroup::Constraint& out, LoadContext&) {
        static const char* const kNames[] = {"Flexible", "FixedColumnCount", "FixedRowCount"};
        return ReadEnumName(j, out, kNames);
    }
};

template <>
struct FieldCodec<ui::ContentSizeFitter::FitMode> {
    static std::string Read(const Json& j, ui::ContentSizeFitter::FitMode& out, LoadContext&) {
        static const char* const kNames[] = {"Unconstrained", "MinSize", "PreferredSize"};
        return ReadEnumName(j, out, kNames);
    }
};

template <>
struct FieldCodec<ui::ScrollRect::MovementType> {
    static std::string Read(const Json& j, ui::ScrollRect::MovementType& out, LoadContext&) {
        static const char* const kNames[] = {"Unrestricted", "Elastic", "Clamped"};
        return ReadEnumName(j, out, kNames);
    }
};

/// [left, right, top, bottom], or one number for all four.
template <>
struct FieldCodec<ui::RectOffset> {
    static std::string Read(const Json& j, ui::RectOffset& out, LoadContext&) {
        if (j.is_number()) {
            const float v = j.get<float>();
            out = {v, v, v, v};
            return "";
        }
        if (!j.is_array() || j.size() != 4) return "expected [left, right, top, bottom] or a number";
        for (const auto& e : j)
            if (!e.is_number()) return "expected [left, right, top, bottom] or a number";
        out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>()};
        return "";
    }
};

template <>
struct StateBytes<ui::RectOffset> {
    static void Append(const ui::RectOffset& o, std::string& out) {
        const float v[4] = {o.left, o.right, o.top, o.bottom};
        out.append(reinterpret_cast<const char*>(v), sizeof v);
    }
};

}  // namespace engine

namespace engine::ui {

Canvas* RootCanvas(const GameObject& go) {
    Canvas* root = nullptr;
    for (const GameObject* g = &go; g; g = g->parent())
        if (auto* c = g->GetComponent<Canvas>()) root = c;
    return root;
}

Vector3 ScreenToCanvasWorld(Engine& engine, const Canvas* root, Vector2 screen) {
    if (!root || root->renderMode == RenderMode::ScreenSpaceOverlay) return {screen.x, screen.y, 0};
    Camera* cam = engine.mainCamera();
    if (!cam) return {screen.x, screen.y, 0};
    return cam->ScreenToWorldPoint({screen.x, screen.y, 0});
}

namespace {

template <class Slot>
void CollectCanvases(GameObject& go, int above, std::vector<Slot>& out) {
    if (go.isDestroyed() || !go.activeSelf()) return;
    if (auto* c = go.GetComponent<Canvas>()) {
        out.push_back({c, above});
        above = static_cast<int>(out.size()) - 1;
    }
    for (const auto& ch : go.children()) CollectCanvases(*ch, above, out);
}

// The screen-pixel box (top-left origin) around a rectangle.
Rect ScreenBox(const UiDrawContext& ctx, const RectTransform& rt) {
    Vector3 corners[4];
    rt.GetWorldCorners(corners);
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (const auto& w : corners) {
        const Vector2 s = ctx.ToScreen(w);
        x0 = std::min(x0, s.x);
        y0 = std::min(y0, s.y);
        x1 = std::max(x1, s.x);
        y1 = std::max(y1, s.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

const Mask* EnabledMask(const GameObject& go) {
    auto* m = go.GetComponent<Mask>();
    return m && m->enabled() && go.GetComponent<RectTransform>() ? m : nullptr;
}

void Emit(GameObject& go, UiDrawContext& ctx) {
    if (go.isDestroyed() || !go.activeSelf()) return;
    // One look at the components: the first rectangle, mask and button, and the graphics in order.
    const RectTransform* rect = nullptr;
    const Mask* firstMask = nullptr;
    const Button* button = nullptr;
    Graphic* graphics[4];
    size_t graphicCount = 0;
    bool moreGraphics = false;
    for (const auto& comp : go.components()) {
        Component* c = comp.get();
        if (c->isDestroyed()) continue;
        const unsigned roles = RolesOf(c);
        if ((roles & role::kRectangle) && !rect) rect = static_cast<const RectTransform*>(c);
        if ((roles & role::kMask) && !firstMask) firstMask = static_cast<const Mask*>(c);
        if ((roles & role::kButton) && !button) button = static_cast<const Button*>(c);
        if (roles & role::kGraphic) {
            if (graphicCount < 4)
                graphics[graphicCount++] = static_cast<Graphic*>(c);
            else
                moreGraphics = true;
        }
    }
    const Mask* mask = firstMask && firstMask->enabled() && rect ? firstMask : nullptr;
    const Color tint = ctx.tint;
    if (button && button->isPressed()) ctx.tint = button->pressedColor;
    if (!mask || mask->showMaskGraphic) {
        if (moreGraphics) {
            go.ForEachComponent<Graphic>([&](Graphic* g) {
                if (g->enabled()) g->Draw(ctx);
                return true;
            });
        } else {
            for (size_t i = 0; i < graphicCount; ++i)
                if (graphics[i]->enabled()) graphics[i]->Draw(ctx);
        }
    }
    ctx.tint = tint;
    const bool clipped = ctx.clipped;
    const Rect clip = ctx.clip;
    bool hidden = false;
    if (mask) {
        const Rect box = ScreenBox(ctx, *rect);
        ctx.clip = ctx.clipped ? Intersect(ctx.clip, box) : box;
        ctx.clipped = true;
        // Everything under a mask that lies wholly off the pass's view (by more than a pixel, so that
        // rounding in nested masks cannot bring a sliver back) would be left out of the list anyway.
        const Rect& v = ctx.viewport;
        const Rect& c = ctx.clip;
        hidden = c.x + c.width < v.x - 1 || c.x > v.x + v.width + 1 || c.y + c.height < v.y - 1 ||
                 c.y > v.y + v.height + 1;
    }
    if (!hidden)
        for (const auto& ch : go.children()) Emit(*ch, ctx);
    ctx.clipped = clipped;
    ctx.clip = clip;
}

// The last (topmost) target under a world point of the canvas, inside every mask above it.
void HitTest(GameObject& go, Vector3 world, Graphic*& hit) {
    if (go.isDestroyed() || !go.activeSelf()) return;
    auto* rt = go.GetComponent<RectTransform>();
    const bool inside = rt && rt->ContainsWorldPoint(world);
    if (inside)
        go.ForEachComponent<Graphic>([&](Graphic* g) {
            if (g->enabled() && g->raycastTarget) hit = g;
            return true;
        });
    if (EnabledMask(go) && !inside) return;
    for (const auto& ch : go.children()) HitTest(*ch, world, hit);
}

template <class T>
T* InParents(GameObject* go) {
    for (; go; go = go->parent())
        if (auto* t = go->GetComponent<T>(); t && t->isActiveAndEnabled()) return t;
    return nullptr;
}

}  // namespace

void UiSystem::RefreshCanvasSlots(Engine& engine) const {
    if (canvasesVersion_ == engine.hierarchyVersion()) return;
    canvasSlots_.clear();
    for (const auto& r : engine.roots()) CollectCanvases(*r, -1, canvasSlots_);
    canvasesVersion_ = engine.hierarchyVersion();
}

const std::vector<Canvas*>& UiSystem::RootCanvases(Engine& engine) const {
    RefreshCanvasSlots(engine);
    // An enabled canvas is a root unless an enabled one above it already is (or is inside one).
    rootCanvases_.clear();
    covered_.assign(canvasSlots_.size(), false);
    for (size_t i = 0; i < canvasSlots_.size(); ++i) {
        const int above = canvasSlots_[i].above;
        covered_[i] = above >= 0 && (covered_[static_cast<size_t>(above)] ||
                                     canvasSlots_[static_cast<size_t>(above)].canvas->enabled());
        if (!covered_[i] && canvasSlots_[i].canvas->enabled())
            rootCanvases_.push_back(canvasSlots_[i].canvas);
    }
    // World-space canvases lie under the screen-space ones, which cover every camera.
    std::stable_sort(rootCanvases_.begin(), rootCanvases_.end(), [](const Canvas* a, const Canvas* b) {
        const bool wa = a->renderMode == RenderMode::WorldSpace, wb = b->renderMode == RenderMode::WorldSpace;
        if (wa != wb) return wa;
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->gameObject()->seq() < b->gameObject()->seq();
    });
    return rootCanvases_;
}

Graphic* UiSystem::Raycast(Engine& engine, Vector2 screen) const {
    Graphic* hit = nullptr;
    for (Canvas* c : RootCanvases(engine)) {
        Graphic* h = nullptr;
        HitTest(*c->gameObject(), ScreenToCanvasWorld(engine, c, screen), h);
        if (h) hit = h;
    }
    return hit;
}

void UiSystem::OnInput(Engine& engine) {
    const Input& in = engine.input();
    const Vector2 sp = in.mousePosition();
    Button* clicked = nullptr;
    if (in.GetMouseButtonDown()) {
        if (auto* b = pressed_.get()) b->pressed_ = false;
        pressed_.reset();
        scroll_.reset();
        dragging_ = false;
        pressScreen_ = sp;
        if (Graphic* hit = Raycast(engine, sp)) {
            if (Button* b = InParents<Button>(hit->gameObject()); b && b->interactable) {
                b->pressed_ = true;
                pressed_ = b->refAs<Button>();
            }
            if (ScrollRect* s = InParents<ScrollRect>(hit->gameObject())) scroll_ = s->refAs<ScrollRect>();
        }
    }
    ScrollRect* scroll = scroll_.get();
    const auto worldOf = [&](Vector2 screen) {
        return ScreenToCanvasWorld(engine, RootCanvas(*scroll->gameObject()), screen);
    };
    if (scroll && in.GetMouseButton() && !dragging_) {
        const Vector2 d = sp - pressScreen_;
        if (std::sqrt(d.x * d.x + d.y * d.y) > dragThreshold) {
            dragging_ = true;
            scroll->BeginDrag(worldOf(pressScreen_));
            if (auto* b = pressed_.get()) b->pressed_ = false;
            pressed_.reset();
        }
    }
    if (scroll && dragging_) scroll->Drag(worldOf(sp), engine.time().unscaledDeltaTime());
    if (in.GetMouseButtonUp()) {
        if (Button* b = pressed_.get()) {
            b->pressed_ = false;
            Graphic* hit = Raycast(engine, sp);
            if (hit && InParents<Button>(hit->gameObject()) == b) clicked = b;
        }
        if (scroll) scroll->EndDrag();
        pressed_.reset();
        scroll_.reset();
        dragging_ = false;
    }
    if (clicked) clicked->Click();
}

void UiSystem::BeforeRender(Engine& engine) {
    if (scrollsVersion_ != engine.structureVersion()) {
        scrolls_ = engine.FindObjectsOfType<ScrollRect>(true);
        scrollsVersion_ = engine.structureVersion();
    }
    for (ScrollRect* s : scrolls_)
        if (!s->isDestroyed() && s->enabled() && s->gameObject()->activeInHierarchy())
            s->Tick(engine.time().unscaledDeltaTime());
    RefreshCanvasSlots(engine);
    if (topCanvasesVersion_ != canvasesVersion_) {
        topCanvases_.clear();
        for (const CanvasSlot& s : canvasSlots_)
            if (s.above < 0) topCanvases_.push_back(s.canvas);
        topCanvasesVersion_ = canvasesVersion_;
    }
    layout::WriteState(engine, layoutEnvironment, topCanvases_, layoutBefore_);
    if (layoutSettled_ && layoutBefore_ == layoutAfter_) return;
    layout::Run(engine);
    ++layoutPasses_;
    // The pass changes no object, component or active flag: the same canvases start it.
    layout::WriteState(engine, layoutEnvironment, topCanvases_, layoutAfter_);
    layoutSettled_ = layoutAfter_ == layoutBefore_;
}

std::optional<Vector2> UiSystem::ScreenPointOf(Engine&, const GameObject& go) const {
    const Canvas* root = RootCanvas(go);
    auto* rt = go.GetComponent<RectTransform>();
    if (!root || !rt || root->renderMode != RenderMode::ScreenSpaceOverlay) return std::nullopt;
    // A screen-space canvas's world units are screen pixels.
    Vector3 corners[4];
    rt->GetWorldCorners(corners);
    return Vector2{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
}

void EmitCanvas(GameObject& root, UiDrawContext& ctx) {
    const RectTransform::FrozenRects frozen;
    Emit(root, ctx);
}

void UiSystem::Render(Engine& engine, DrawList& list) {
    for (Canvas* c : RootCanvases(engine)) {
        if (c->renderMode != RenderMode::ScreenSpaceOverlay) continue;
        DrawPass pass;
        pass.items = engine.SpareItemStorage();
        pass.clear = false;
        pass.viewport = {0, 0, static_cast<float>(list.screenWidth), static_cast<float>(list.screenHeight)};
        UiDrawContext ctx(engine, pass.items);
        EmitCanvas(*c->gameObject(), ctx);
        list.passes.push_back(std::move(pass));
    }
}

void Install(Engine& engine) {
    // Before the UI: a key's press reaches buttons in the frame it is made.
    InstallFocus(engine);
    if (!engine.GetSystem<UiSystem>()) engine.AddSystem(std::make_unique<UiSystem>());
    InstallFocusRing(engine);
}

void RegisterTypes(TypeRegistry& registry) {
    registry.Register<RectTransform>("RectTransform")
        .Field("anchorMin", &RectTransform::anchorMin, kLayoutInput)
        .Field("anchorMax", &RectTransform::anchorMax, kLayoutInput)
        .Field("pivot", &RectTransform::pivot, kLayoutInput)
        .Field("anchoredPosition", &RectTransform::anchoredPosition, kLayoutInput)
        .Field("sizeDelta", &RectTransform::sizeDelta, kLayoutInput);
    registry.Register<Canvas>("Canvas")
        .Field("renderMode", &Canvas::renderMode, kLayoutInput)
        .Field("scaleFactor", &Canvas::scaleFactor, kLayoutInput)
        .Field("referenceResolution", &Canvas::referenceResolution, kLayoutInput)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight, kLayoutInput)
        .Field("sortingOrder", &Canvas::sortingOrder, kLayoutIgnored);
    registry.Register<Image>("Image")
        .Field("color", &Image::color, kLayoutIgnored)
        .Field("raycastTarget", &Image::raycastTarget, kLayoutIgnored)
        .Field("sprite", &Image::sprite, kLayoutInput)
        .Field("preserveAspect", &Image::preserveAspect, kLayoutIgnored)
        .Field("cornerRadius", &Image::cornerRadius, kLayoutIgnored);
    registry.Register<Text>("Text")
        .Field("color", &Text::color, kLayoutIgnored)
        .Field("raycastTarget", &Text::raycastTarget, kLayoutIgnored)
        .Field("text", &Text::text, kLayoutInput)
        .Field("fontSize", &Text::fontSize, kLayoutInput)
        .Field("alignment", &Text::alignment, kLayoutIgnored)
        .Field("wrap", &Text::wrap, kLayoutInput);
    registry.Register<Button>("Button")
        .Field("onClick", &Button::onClick)
        .Field("interactable", &Button::interactable)
        .Field("pressedColor", &Button::pressedColor)
        .Operation("Click", &Button::Click);
    registry.Register<LayoutElement>("LayoutElement")
        .Field("ignoreLayout", &LayoutElement::ignoreLayout, kLayoutInput)
        .Field("minWidth", &LayoutElement::minWidth, kLayoutInput)
        .Field("minHeight", &LayoutElement::minHeight, kLayoutInput)
        .Field("preferredWidth", &LayoutElement::preferredWidth, kLayoutInput)
        .Field("preferredHeight", &LayoutElement::preferredHeight, kLayoutInput)
        .Field("flexibleWidth", &LayoutElement::flexibleWidth, kLayoutInput)
        .Field("flexibleHeight", &LayoutElement::flexibleHeight, kLayoutInput)
        .Field("heightGrowsWithTextSize", &LayoutElement::heightGrowsWithTextSize, kLayoutInput);
    registry.Register<HorizontalLayoutGroup>("HorizontalLayoutGroup")
        .Field("padding", &HorizontalLayoutGroup::padding, kLayoutInput)
        .Field("childAlignment", &HorizontalLayoutGroup::childAlignment, kLayoutInput)
        .Field("spacing", &HorizontalLayoutGroup::spacing, kLayoutInput)
        .Field("childControlWidth", &HorizontalLayoutGroup::childControlWidth, kLayoutInput)
        .Field("childControlHeight", &HorizontalLayoutGroup::childControlHeight, kLayoutInput)
        .Field("childForceExpandWidth", &HorizontalLayoutGroup::childForceExpandWidth, kLayoutInput)
        .Field("childForceExpandHeight", &HorizontalLayoutGroup::childForceExpandHeight, kLayoutInput);
    registry.Register<VerticalLayoutGroup>("VerticalLayoutGroup")
        .Field("padding", &VerticalLayoutGroup::padding, kLayoutInput)
        .Field("childAlignment", &VerticalLayoutGroup::childAlignment, kLayoutInput)
        .Field("spacing", &VerticalLayoutGroup::spacing, kLayoutInput)
        .Field("childControlWidth", &VerticalLayoutGroup::childControlWidth, kLayoutInput)
        .Field("childControlHeight", &VerticalLayoutGroup::childControlHeight, kLayoutInput)
        .Field("childForceExpandWidth", &VerticalLayoutGroup::childForceExpandWidth, kLayoutInput)
        .Field("childForceExpandHeight", &VerticalLayoutGroup::childForceExpandHeight, kLayoutInput);
    registry.Register<GridLayoutGroup>("GridLayoutGroup")
        .Field("padding", &GridLayoutGroup::padding, kLayoutInput)
        .Field("childAlignment", &GridLayoutGroup::childAlignment, kLayoutInput)
        .Field("cellSize", &GridLayoutGroup::cellSize, kLayoutInput)
        .Field("spacing", &GridLayoutGroup::spacing, kLayoutInput)
        .Field("constraint", &GridLayoutGroup::constraint, kLayoutInput)
        .Field("constraintCount", &GridLayoutGroup::constraintCount, kLayoutInput);
    registry.Register<ContentSizeFitter>("ContentSizeFitter")
        .Field("horizontalFit", &ContentSizeFitter::horizontalFit, kLayoutInput)
        .Field("verticalFit", &ContentSizeFitter::verticalFit, kLayoutInput);
    registry.Register<Mask>("Mask").Field("showMaskGraphic", &Mask::showMaskGraphic);
    registry.Register<ScrollRect>("ScrollRect")
        .Field("content", &ScrollRect::content)
        .Field("viewport", &ScrollRect::viewport)
        .Field("horizontal", &ScrollRect::horizontal)
        .Field("vertical", &ScrollRect::vertical)
        .Field("movementType", &ScrollRect::movementType)
        .Field("elasticity", &ScrollRect::elasticity)
        .Field("inertia", &ScrollRect::inertia)
        .Field("decelerationRate", &ScrollRect::decelerationRate);
}

}  // namespace engine::ui
