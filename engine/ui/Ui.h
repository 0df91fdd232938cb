#pragma once
#include <vector>

#include "engine/Engine.h"
#include "engine/Ref.h"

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
    /// Scroll views glide, then the layout pass runs.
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

  private:
    Ref<Button> pressed_;
    // The scroll views of the scene in creation order, made again after each structural change.
    std::vector<ScrollRect*> scrolls_;
    unsigned long long scrollsVersion_ = 0;
    Ref<ScrollRect> scroll_;
    Vector2 pressScreen_;
    bool dragging_ = false;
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
