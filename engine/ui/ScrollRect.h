#pragma once
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"

namespace engine::ui {

class RectTransform;

/// Clips its children to its rectangle; its own graphic shows unless showMaskGraphic is false.
class Mask : public Component {
  public:
    bool showMaskGraphic = true;
};

/// A scroll view: dragging moves `content` inside `viewport` (this object's rectangle when unset);
/// released, it glides on and slows down, and springs back inside its bounds.
class ScrollRect : public Component {
  public:
    enum class MovementType { Unrestricted, Elastic, Clamped };
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;
    bool horizontal = false;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    /// Seconds the spring takes to bring the content back inside (Elastic).
    float elasticity = 0.1f;
    bool inertia = true;
    /// Share of the speed kept after one second.
    float decelerationRate = 0.135f;
    /// Speed of the content in canvas units per second.
    Vector2 velocity;

    /// 0 at the bottom of the content, 1 at its top.
    float verticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float value);
    bool dragging() const { return dragging_; }
    /// Moves the content, within its range, so that `item` (a rectangle inside it) lies in the
    /// viewport: its bottom edge at the viewport's bottom when below it, its top at the top when above.
    /// False when it lies there already (or there is nothing to scroll).
    bool ScrollIntoView(const RectTransform& item);

    /// Drag steps, fed by the UI event path with pointer positions in world units.
    void BeginDrag(Vector3 worldPointer);
    void Drag(Vector3 worldPointer, float dt);
    void EndDrag();
    /// Glide and spring back; run once per frame before the layout pass.
    void Tick(float dt);

  private:
    RectTransform* View() const;
    /// How far the content lies outside the viewport on each axis (0 when inside), after moving by delta.
    Vector2 Offset(Vector2 delta) const;
    Vector2 PointerInView(Vector3 world) const;
    bool dragging_ = false;
    Vector2 dragStartPointer_;
    Vector2 dragStartContent_;
    Vector2 lastContent_;
    Vector2 springVelocity_;
};

}  // namespace engine::ui
