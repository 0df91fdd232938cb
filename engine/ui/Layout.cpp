#include "engine/ui/Layout.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <typeindex>

#include "engine/ClassRoles.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

namespace {

float& Axis(Vector2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}
float RectSize(const Rect& r, int axis) {
    return axis == 0 ? r.width : r.height;
}

const LayoutGroup* EnabledGroup(const GameObject& go) {
    const LayoutGroup* found = nullptr;
    go.ForEachComponent<LayoutGroup>([&](LayoutGroup* g) {
        if (g->enabled()) found = g;
        return !found;
    });
    return found;
}

// Min, preferred and flexible of an element without a layout element value: its group, else its content.
void ContentSizes(const RectTransform& rt, int axis, float& min, float& pref, float& flex) {
    min = 0;
    pref = 0;
    flex = 0;
    if (const LayoutGroup* g = EnabledGroup(*rt.gameObject())) {
        g->CalcSizes(axis, min, pref, flex);
        return;
    }
    rt.gameObject()->ForEachComponent<Graphic>([&](Graphic* gr) {
        if (gr->enabled()) pref = std::max(pref, gr->PreferredSize(axis));
        return true;
    });
}

const LayoutElement* ElementOf(const RectTransform& rt) {
    auto* le = rt.gameObject()->GetComponent<LayoutElement>();
    return le && le->enabled() ? le : nullptr;
}

}  // namespace

namespace layout {

ElementSizes Sizes(const RectTransform& rt, int axis) {
    ElementSizes out;
    ContentSizes(rt, axis, out.min, out.preferred, out.flexible);
    out.flexible = std::max(0.0f, out.flexible);
    if (const LayoutElement* le = ElementOf(rt)) {
        const float min = axis == 0 ? le->minWidth : le->minHeight;
        const float pref = axis == 0 ? le->preferredWidth : le->preferredHeight;
        const float flex = axis == 0 ? le->flexibleWidth : le->flexibleHeight;
        if (min >= 0) out.min = min;
        if (pref >= 0) out.preferred = pref;
        if (flex >= 0) out.flexible = flex;
    }
    out.preferred = std::max(out.min, out.preferred);
    return out;
}

float MinSize(const RectTransform& rt, int axis) {
    return Sizes(rt, axis).min;
}
float PreferredSize(const RectTransform& rt, int axis) {
    return Sizes(rt, axis).preferred;
}
float FlexibleSize(const RectTransform& rt, int axis) {
    return Sizes(rt, axis).flexible;
}

}  // namespace layout

// --- groups -----------------------------------------------------------------------------------------

std::vector<RectTransform*> LayoutGroup::LayoutChildren() const {
    std::vector<RectTransform*> out;
    for (const auto& ch : gameObject()->children()) {
        if (ch->isDestroyed() || !ch->activeSelf()) continue;
        auto* rt = ch->GetComponent<RectTransform>();
        if (!rt) continue;
        if (const LayoutElement* le = ElementOf(*rt); le && le->ignoreLayout) continue;
        out.push_back(rt);
    }
    return out;
}

float LayoutGroup::StartOffset(int axis, float requiredWithoutPadding) const {
    const auto* rt = GetComponent<RectTransform>();
    const float available = rt ? RectSize(rt->rect(), axis) : 0;
    const float required =
        requiredWithoutPadding + (axis == 0 ? padding.left + padding.right : padding.top + padding.bottom);
    const int a = static_cast<int>(childAlignment);
    const float alignment = axis == 0 ? static_cast<float>(a % 3) * 0.5f : static_cast<float>(a / 3) * 0.5f;
    return (axis == 0 ? padding.left : padding.top) + (available - required) * alignment;
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos, float size) {
    if (size < 0) size = RectSize(child.rect(), axis);
    // Anchored to the parent's top-left corner on that axis; y counts downwards from the top.
    Axis(child.anchorMin, axis) = axis == 0 ? 0.0f : 1.0f;
    Axis(child.anchorMax, axis) = axis == 0 ? 0.0f : 1.0f;
    Axis(child.sizeDelta, axis) = size;
    if (axis == 0)
        child.anchoredPosition.x = pos + size * child.pivot.x;
    else
        child.anchoredPosition.y = -pos - size * (1 - child.pivot.y);
}

void HorizontalOrVerticalLayoutGroup::ChildSizes(const RectTransform& child, int axis, float& min,
                                                 float& pref, float& flex) const {
    const bool control = axis == 0 ? childControlWidth : childControlHeight;
    const bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    if (!control) {
        min = RectSize(child.rect(), axis);
        pref = min;
        flex = 0;
    } else {
        const layout::ElementSizes sizes = layout::Sizes(child, axis);
        min = sizes.min;
        pref = sizes.preferred;
        flex = sizes.flexible;
    }
    if (expand) flex = std::max(flex, 1.0f);
}

void HorizontalOrVerticalLayoutGroup::CalcSizes(int axis, float& totalMin, float& totalPref,
                                                float& totalFlex) const {
    const float pad = axis == 0 ? padding.left + padding.right : padding.top + padding.bottom;
    const bool alongOther = vertical_ != (axis == 1);
    totalMin = pad;
    totalPref = pad;
    totalFlex = 0;
    const auto children = LayoutChildren();
    for (RectTransform* c : children) {
        float min, pref, flex;
        ChildSizes(*c, axis, min, pref, flex);
        if (alongOther) {
            totalMin = std::max(min + pad, totalMin);
            totalPref = std::max(pref + pad, totalPref);
            totalFlex = std::max(flex, totalFlex);
        } else {
            totalMin += min + spacing;
            totalPref += pref + spacing;
            totalFlex += flex;
        }
    }
    if (!alongOther && !children.empty()) {
        totalMin -= spacing;
        totalPref -= spacing;
    }
    totalPref = std::max(totalMin, totalPref);
}

void HorizontalOrVerticalLayoutGroup::ArrangeAxis(int axis) {
    const auto* rt = GetComponent<RectTransform>();
    if (!rt) return;
    const float size = RectSize(rt->rect(), axis);
    const bool control = axis == 0 ? childControlWidth : childControlHeight;
    const float pad = axis == 0 ? padding.left + padding.right : padding.top + padding.bottom;
    const int a = static_cast<int>(childAlignment);
    const float alignment = axis == 0 ? static_cast<float>(a % 3) * 0.5f : static_cast<float>(a / 3) * 0.5f;
    const auto children = LayoutChildren();
    if (vertical_ != (axis == 1)) {
        const float inner = size - pad;
        for (RectTransform* c : children) {
            float min, pref, flex;
            ChildSizes(*c, axis, min, pref, flex);
            const float required =
                std::clamp(inner, min, flex > 0 ? std::max(min, size) : std::max(min, pref));
            const float start = StartOffset(axis, required);
            if (control) {
                SetChildAlongAxis(*c, axis, start, required);
            } else {
                const float offsetInCell = (required - RectSize(c->rect(), axis)) * alignment;
                SetChildAlongAxis(*c, axis, start + offsetInCell, -1);
            }
        }
        return;
    }
    float totalMin, totalPref, totalFlex;
    CalcSizes(axis, totalMin, totalPref, totalFlex);
    float pos = axis == 0 ? padding.left : padding.top;
    float flexMultiplier = 0;
    const float surplus = size - totalPref;
    if (surplus > 0) {
        if (totalFlex == 0)
            pos = StartOffset(axis, totalPref - pad);
        else
            flexMultiplier = surplus / totalFlex;
    }
    const float minMaxLerp =
        totalMin != totalPref ? Clamp01((size - totalMin) / (totalPref - totalMin)) : 0.0f;
    for (RectTransform* c : children) {
        float min, pref, flex;
        ChildSizes(*c, axis, min, pref, flex);
        const float childSize = Lerp(min, pref, minMaxLerp) + flex * flexMultiplier;
        if (control) {
            SetChildAlongAxis(*c, axis, pos, childSize);
        } else {
            const float offsetInCell = (childSize - RectSize(c->rect(), axis)) * alignment;
            SetChildAlongAxis(*c, axis, pos + offsetInCell, -1);
        }
        pos += childSize + spacing;
    }
}

void HorizontalOrVerticalLayoutGroup::Arrange() {
    ArrangeAxis(0);
    ArrangeAxis(1);
}

namespace {

int CeilDiv(int a, int b) {
    return b > 0 ? (a + b - 1) / b : 0;
}

int FlexibleColumns(float width, float padH, float cell, float gap) {
    if (cell + gap <= 0) return INT_MAX;
    return std::max(1, static_cast<int>(std::floor((width - padH + gap + 0.001f) / (cell + gap))));
}

}  // namespace

void GridLayoutGroup::CalcSizes(int axis, float& min, float& pref, float& flex) const {
    const int n = static_cast<int>(LayoutChildren().size());
    const int count = std::max(1, constraintCount);
    const float padH = padding.left + padding.right, padV = padding.top + padding.bottom;
    flex = 0;
    if (axis == 0) {
        int minCols = 1, prefCols = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
        if (constraint == Constraint::FixedColumnCount)
            minCols = prefCols = count;
        else if (constraint == Constraint::FixedRowCount)
            minCols = prefCols = CeilDiv(n, count);
        min = padH + (cellSize.x + spacing.x) * static_cast<float>(minCols) - spacing.x;
        pref = padH + (cellSize.x + spacing.x) * static_cast<float>(prefCols) - spacing.x;
        min = std::max(min, padH);
        pref = std::max(pref, min);
        return;
    }
    int rows;
    if (constraint == Constraint::FixedColumnCount) {
        rows = CeilDiv(n, count);
    } else if (constraint == Constraint::FixedRowCount) {
        rows = count;
    } else {
        const auto* rt = GetComponent<RectTransform>();
        const int cols = FlexibleColumns(rt ? rt->rect().width : 0, padH, cellSize.x, spacing.x);
        rows = cols == INT_MAX ? 1 : CeilDiv(n, cols);
    }
    min = std::max(padV, padV + (cellSize.y + spacing.y) * static_cast<float>(rows) - spacing.y);
    pref = min;
}

void GridLayoutGroup::Arrange() {
    const auto children = LayoutChildren();
    const int n = static_cast<int>(children.size());
    const auto* rt = GetComponent<RectTransform>();
    if (n == 0 || !rt) return;
    const Rect r = rt->rect();
    const int count = std::max(1, constraintCount);
    int cellsX = 1, cellsY = 1;
    if (constraint == Constraint::FixedColumnCount) {
        cellsX = count;
        if (n > cellsX) cellsY = CeilDiv(n, cellsX);
    } else if (constraint == Constraint::FixedRowCount) {
        cellsY = count;
        if (n > cellsY) cellsX = CeilDiv(n, cellsY);
    } else {
        cellsX = FlexibleColumns(r.width, padding.left + padding.right, cellSize.x, spacing.x);
        cellsY = FlexibleColumns(r.height, padding.top + padding.bottom, cellSize.y, spacing.y);
    }
    const int perRow = std::clamp(cellsX, 1, n);
    const int rows = std::clamp(cellsY, 1, CeilDiv(n, perRow));
    const float requiredX =
        static_cast<float>(perRow) * cellSize.x + static_cast<float>(perRow - 1) * spacing.x;
    const float requiredY = static_cast<float>(rows) * cellSize.y + static_cast<float>(rows - 1) * spacing.y;
    const float startX = StartOffset(0, requiredX), startY = StartOffset(1, requiredY);
    for (int i = 0; i < n; ++i) {
        const int col = i % perRow, row = i / perRow;
        SetChildAlongAxis(*children[static_cast<size_t>(i)], 0,
                          startX + (cellSize.x + spacing.x) * static_cast<float>(col), cellSize.x);
        SetChildAlongAxis(*children[static_cast<size_t>(i)], 1,
                          startY + (cellSize.y + spacing.y) * static_cast<float>(row), cellSize.y);
    }
}

void ContentSizeFitter::Fit() {
    auto* rt = GetComponent<RectTransform>();
    if (!rt) return;
    const FitMode modes[2] = {horizontalFit, verticalFit};
    for (int axis = 0; axis < 2; ++axis) {
        if (modes[axis] == FitMode::Unconstrained) continue;
        const float size =
            modes[axis] == FitMode::MinSize ? layout::MinSize(*rt, axis) : layout::PreferredSize(*rt, axis);
        rt->SetSizeWithCurrentAnchors(axis, size);
    }
}

// --- the pass ---------------------------------------------------------------------------------------

namespace {

void Visit(GameObject& go) {
    if (go.isDestroyed() || !go.activeSelf()) return;
    if (auto* rt = go.GetComponent<RectTransform>()) {
        if (auto* f = go.GetComponent<ContentSizeFitter>(); f && f->enabled()) f->Fit();
        rt->Apply();
        LayoutGroup* group = nullptr;
        go.ForEachComponent<LayoutGroup>([&](LayoutGroup* g) {
            if (g->enabled()) group = g;
            return !group;
        });
        if (group) group->Arrange();
    }
    // A copy: nothing here changes the tree, but children() may be a live vector of the engine.
    const auto children = go.children();
    for (const auto& ch : children) Visit(*ch);
}

void FindCanvases(GameObject& go) {
    if (go.isDestroyed() || !go.activeSelf()) return;
    if (auto* c = go.GetComponent<Canvas>()) {
        c->UpdateScaleFactor();
        Visit(go);
        return;
    }
    const auto children = go.children();
    for (const auto& ch : children) FindCanvases(*ch);
}

// The declared inputs that are not component fields.
void PutBytes(std::string& out, const void* p, size_t n) {
    out.append(static_cast<const char*>(p), n);
}

const layout::DeclaredInput kDeclaredInputs[] = {
    // The tree's shape: objects, components, active flags, parents, order.
    {"hierarchy",
     [](Engine& e, const layout::Environment&, std::string& out) {
         StateBytes<unsigned long long>::Append(e.hierarchyVersion(), out);
     }},
    {"screen size",
     [](Engine& e, const layout::Environment&, std::string& out) {
         StateBytes<int>::Append(e.screenWidth(), out);
         StateBytes<int>::Append(e.screenHeight(), out);
     }},
    // Texts are measured by the backend, as its fonts are at the time.
    {"text measure",
     [](Engine& e, const layout::Environment&, std::string& out) {
         const void* backend = &e.backend();
         PutBytes(out, &backend, sizeof backend);
         StateBytes<unsigned long long>::Append(e.backend().measureVersion(), out);
     }},
    {"safe-area insets",
     [](Engine&, const layout::Environment& env, std::string& out) {
         const float v[4] = {env.safeArea.left, env.safeArea.right, env.safeArea.top, env.safeArea.bottom};
         PutBytes(out, v, sizeof v);
     }},
    {"text size", [](Engine& e, const layout::Environment&,
                     std::string& out) { StateBytes<float>::Append(e.textScale(), out); }},
};

// What the pass reads and writes, as plain bytes in the order the pass visits the tree: two equal
// states give equal passes. Pointers stand for identity (a new object starts with fresh state). Each
// component's share is the value of the fields its type registers as layout inputs.
class StateWriter {
  public:
    explicit StateWriter(std::string& out) : out_(out) {}

    void Top(Canvas& c) {
        GameObject& go = *c.gameObject();
        // A screen-space canvas is placed through every transform above it.
        for (const GameObject* g = &go; g; g = g->parent()) Put(g->transform());
        Element(go);
    }

  private:
    template <class T>
    void Put(const T& v) {
        PutBytes(out_, &v, sizeof v);
    }
    void Put(const Transform& t) {
        const Vector3 v[3] = {t.localPosition, t.localEulerAngles, t.localScale};
        Put(v);
    }

    void Element(GameObject& go) {
        if (go.isDestroyed() || !go.activeSelf()) return;
        const auto* rt = go.GetComponent<RectTransform>();
        Put(rt);
        if (rt) {
            // The pass turns a move made through the transform into the rectangle's placement.
            Put(go.transform().localPosition);
            for (const auto& comp : go.components())
                if (!comp->isDestroyed()) Part(*comp);
        }
        for (const auto& ch : go.children()) Element(*ch);
    }

    // What the pass reads of a component: nothing, its registered layout inputs, or something this
    // cannot watch (a graphic or group without a registered type, or with a field not stated).
    enum class Kind : signed char { Other, Declared, Unknown };

    static Kind KindOf(Component& c) {
        if (!(RolesOf(&c) & role::kLayout)) return Kind::Other;
        // The registered type is the component's own class whenever it has a class number.
        const TypeInfo* type = c.typeInfo();
        const bool declared =
            type && type->layoutStated && (c.classId() >= 0 || type->type == std::type_index(typeid(c)));
        return declared ? Kind::Declared : Kind::Unknown;
    }

    void Part(Component& c) {
        switch (KindOf(c)) {
            case Kind::Other:
                return;
            case Kind::Declared:
                Head(c);
                for (const LayoutInput& input : c.typeInfo()->layoutInputs) input.Append(c, out_);
                return;
            case Kind::Unknown:
                Head(c);
                // A number that differs in every state, so that what cannot be watched is laid out
                // every frame.
                Put(++unknown_);
                return;
        }
    }

    // Identity and enabled flag in one piece.
    void Head(const Component& c) {
        const Component* p = &c;
        char head[sizeof p + 1];
        std::memcpy(head, &p, sizeof p);
        head[sizeof p] = c.enabled() ? 1 : 0;
        PutBytes(out_, head, sizeof head);
    }

    std::string& out_;
    static inline unsigned long long unknown_ = 0;
};

}  // namespace

namespace layout {

std::span<const DeclaredInput> DeclaredInputs() {
    return kDeclaredInputs;
}

void WriteState(Engine& engine, const Environment& env, const std::vector<Canvas*>& topCanvases,
                std::string& out) {
    out.clear();
    for (const DeclaredInput& input : kDeclaredInputs) input.append(engine, env, out);
    StateWriter w(out);
    for (Canvas* c : topCanvases) w.Top(*c);
}

void Run(Engine& engine) {
    const auto roots = engine.roots();
    for (const auto& r : roots) FindCanvases(*r);
}

void Rebuild(RectTransform& root) {
    Visit(*root.gameObject());
}

}  // namespace layout

}  // namespace engine::ui
