#pragma once
#include <span>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Rendering.h"

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace engine::ui {

class Canvas;
class RectTransform;

/// Sizes a layout group asks of a child; -1 leaves a value to the child's content.
class LayoutElement : public Component {
  public:
    /// Left out of its parent's layout group.
    bool ignoreLayout = false;
    float minWidth = -1, minHeight = -1;
    float preferredWidth = -1, preferredHeight = -1;
    /// Share of the space left over, relative to the siblings'.
    float flexibleWidth = -1, flexibleHeight = -1;
    /// minHeight and preferredHeight grow with the player's text size (a list's row of text).
    bool heightGrowsWithTextSize = false;
};

/// Inner margins of a layout group, in canvas units.
struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
};

/// Places the active children of its object; run by the layout pass, parents before children.
class LayoutGroup : public Component {
  public:
    RectOffset padding;
    /// Where the children sit when they take less room than the rectangle.
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    /// Minimum, preferred and flexible size on an axis (0 = width) asked by the children.
    virtual void CalcSizes(int axis, float& min, float& preferred, float& flexible) const = 0;
    /// Sets the children's rectangles on both axes inside this object's rectangle.
    virtual void Arrange() = 0;

    /// The children that take part: active, with a rectangle, not ignoring layout.
    std::vector<RectTransform*> LayoutChildren() const;

  protected:
    /// Offset from the top-left (axis 1 counts downwards) where content of `required` size starts.
    float StartOffset(int axis, float required) const;
    /// Puts a child at a top-left offset on one axis, with a size when size >= 0.
    static void SetChildAlongAxis(RectTransform& child, int axis, float pos, float size);
};

/// A row (horizontal) or a column (vertical) of children.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
  public:
    float spacing = 0;
    /// The group sets the children's widths / heights (else it only places them).
    bool childControlWidth = true, childControlHeight = true;
    /// Children take a share of the space left over on that axis.
    bool childForceExpandWidth = true, childForceExpandHeight = true;

    void CalcSizes(int axis, float& min, float& preferred, float& flexible) const override;
    void Arrange() override;

  protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}

  private:
    void ChildSizes(const RectTransform& child, int axis, float& min, float& preferred,
                    float& flexible) const;
    void ArrangeAxis(int axis);
    bool vertical_;
};

/// Children side by side, left to right.
class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
  public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

/// Children one under the other, top to bottom.
class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
  public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

/// Children in cells of one size, row by row from the top-left.
class GridLayoutGroup : public LayoutGroup {
  public:
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };
    Vector2 cellSize{100, 100};
    Vector2 spacing;
    Constraint constraint = Constraint::Flexible;
    /// Columns (or rows) when the constraint fixes them; at least 1.
    int constraintCount = 2;

    void CalcSizes(int axis, float& min, float& preferred, float& flexible) const override;
    void Arrange() override;
};

/// Sizes its own rectangle to its content on the chosen axes.
class ContentSizeFitter : public Component {
  public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;
    /// Sets the size now; the layout pass calls it before placing the object.
    void Fit();
};

/// Sizes of an element as layout groups see them: a layout element's values first, then a layout
/// group's, then the content's (a text's or a picture's), else 0.
namespace layout {
struct ElementSizes {
    float min = 0, preferred = 0, flexible = 0;
};
/// All three sizes of an element on an axis (0 = width) at once.
ElementSizes Sizes(const RectTransform& rt, int axis);
float MinSize(const RectTransform& rt, int axis);
float PreferredSize(const RectTransform& rt, int axis);
float FlexibleSize(const RectTransform& rt, int axis);

/// Inputs of the layout that come from the device, not from a component (the player's text size is
/// the engine's textScale).
struct Environment {
    /// Screen pixels kept clear at each edge (a notch, a home indicator); 0 until a backend reports them.
    RectOffset safeArea;
};

/// An input of the layout that is not a component field (the screen size, the safe area...), with the
/// name it is known by. To declare a new one, add one line to kDeclaredInputs in Layout.cpp; the
/// skip state then holds it.
struct DeclaredInput {
    const char* name;
    void (*append)(Engine& engine, const Environment& env, std::string& out);
};
/// Every declared input, in the order the state holds them.
std::span<const DeclaredInput> DeclaredInputs();

/// Lays out every canvas: sizes from fitters, placement from anchors and layout groups, written into
/// the transforms. Runs before drawing each frame; call it to read final rectangles at once.
void Run(Engine& engine);
/// Lays out one subtree now (its root keeps its own placement).
void Rebuild(RectTransform& root);
/// Writes into `out` (replacing it) everything a pass of Run reads and writes: the declared inputs,
/// the transforms above each canvas and those the pass sets, and for each component of the layout
/// (rectangles, canvases, graphics, groups, layout elements, fitters) its enabled flag and the fields
/// its type registers as LayoutUse::Input. A graphic or group whose type does not state every field
/// makes each state new. Two equal states make equal passes. topCanvases: where the pass starts, the
/// first canvas on each path from a root through active objects, in hierarchy order.
void WriteState(Engine& engine, const Environment& env, const std::vector<Canvas*>& topCanvases,
                std::string& out);
}  // namespace layout

}  // namespace engine::ui
