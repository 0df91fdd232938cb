#pragma once
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Ref.h"
#include "engine/ui/Layout.h"

namespace engine {
class TypeRegistry;
}

namespace engine::ui {

class Button;
class Canvas;
class Graphic;
class ScrollRect;

/// The UI's part of every frame: the pointer's event path (buttons, scroll drags) after input is
/// polled, the layout pass before drawing, and the canvases' draw passes.
class UiSystem : public EngineSystem {
  public:
    /// Presses and releases reach buttons; a press that moves farther than dragThreshold pixels inside
    /// a scroll view becomes a drag and presses nothing. Clicks run after the whole event step.
    void OnInput(Engine& engine) override;
    /// Scroll views glide, then the layout pass runs, unless the last pass changed nothing and nothing
    /// it reads changed since (a layout may take more than one pass to settle: fitters inside groups).
    void BeforeRender(Engine& engine) override;
    /// Screen-space canvases get a pass of their own each, drawn over the cameras in sortingOrder.
    /// (World-space canvases are drawn by the cameras, as renderers.)
    void Render(Engine& engine, DrawList& list) override;
    /// The centre of a rectangle on a screen-space canvas.
    std::optional<Vector2> ScreenPointOf(Engine& engine, const GameObject& go) const override;

    /// The topmost graphic that takes presses under a screen point (bottom-left origin), or nullptr.
    Graphic* Raycast(Engine& engine, Vector2 screen) const;

    /// Pixels a press must move before it counts as a drag.
    float dragThreshold = 10;

    /// The device's inputs of the layout (the safe area).
    layout::Environment layoutEnvironment;

    /// Layout passes run by the frames so far.
    unsigned long long layoutPasses() const { return layoutPasses_; }

  private:
    // The root canvases in drawing order: world-space ones first, then by sortingOrder.
    const std::vector<Canvas*>& RootCanvases(Engine& engine) const;

    // Every object's first canvas that the tree reaches through active objects, in hierarchy order,
    // with the nearest one above it; made again when the hierarchy moves.
    struct CanvasSlot {
        Canvas* canvas;
        int above;
    };
    mutable std::vector<CanvasSlot> canvasSlots_;
    mutable unsigned long long canvasesVersion_ = 0;
    mutable std::vector<Canvas*> rootCanvases_;
    // Where the layout pass starts: the slots with none above.
    std::vector<Canvas*> topCanvases_;
    unsigned long long topCanvasesVersion_ = 0;
    void RefreshCanvasSlots(Engine& engine) const;
    mutable std::vector<bool> covered_;

    Ref<Button> pressed_;
    // The scroll views of the scene in creation order, made again after each structural change.
    std::vector<ScrollRect*> scrolls_;
    unsigned long long scrollsVersion_ = 0;
    Ref<ScrollRect> scroll_;
    Vector2 pressScreen_;
    bool dragging_ = false;
    // The layout's state before this frame's pass and after the last pass that ran.
    std::string layoutBefore_, layoutAfter_;
    bool layoutSettled_ = false;
    unsigned long long layoutPasses_ = 0;
};

/// Adds the UI system to an engine (once).
void Install(Engine& engine);

/// Registers the UI component types and their scene fields: RectTransform, Canvas, Image, Text,
/// Button, LayoutElement, HorizontalLayoutGroup, VerticalLayoutGroup, GridLayoutGroup,
/// ContentSizeFitter, Mask, ScrollRect.
void RegisterTypes(TypeRegistry& registry);

struct UiDrawContext;

/// Emits the draw items of a UI tree in hierarchy order, clipped by its masks.
void EmitCanvas(GameObject& root, UiDrawContext& ctx);

/// The canvas at the top of the element's tree, or nullptr.
Canvas* RootCanvas(const GameObject& go);

/// A screen point (bottom-left origin) in the world units of a canvas: screen pixels for a screen-space
/// canvas, the main camera's world point for a world-space one.
Vector3 ScreenToCanvasWorld(Engine& engine, const Canvas* root, Vector2 screen);

}  // namespace engine::ui
