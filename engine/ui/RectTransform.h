#pragma once
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine::ui {

class Canvas;

/// The rectangle of a UI element, placed in its parent's rectangle by anchors, pivot, anchored position
/// and size. Units are canvas units; the layout pass writes the placement into the object's transform.
///
/// Moving the object through its transform (code, tweens, a new parent) is kept: the next layout pass
/// turns the new local position into the anchored position, unless the anchored position was set too.
class RectTransform : public Component {
  public:
    /// Anchors as fractions of the parent's rectangle, (0, 0) its lower-left corner.
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    /// The point of the rectangle that sits at the anchored position, (0, 0) its lower-left corner.
    Vector2 pivot{0.5f, 0.5f};
    /// Position of the pivot relative to the anchors' reference point.
    Vector2 anchoredPosition;
    /// Size beyond the distance between the anchors; the whole size when the anchors meet.
    Vector2 sizeDelta{100, 100};

    /// The rectangle in local units, relative to the pivot (x, y of its lower-left corner). A root
    /// screen-space canvas covers the screen.
    Rect rect() const;
    /// The rectangle of the parent in the parent's local units; a zero rectangle without a parent rectangle.
    Rect parentRect() const;
    /// The nearest RectTransform above this one, or nullptr.
    RectTransform* parentRectTransform() const;
    /// The canvas this element is drawn on (the nearest one above or on it), or nullptr.
    Canvas* canvas() const;
    /// Sets the size on one axis (0 = x, 1 = y) keeping the anchors.
    void SetSizeWithCurrentAnchors(int axis, float size);
    /// Where the pivot lands in the parent's local units for the current anchors, without the anchored
    /// position.
    Vector2 AnchorReference() const;
    /// Writes the placement into the transform (x and y; z is kept). The layout pass calls it.
    void Apply();
    /// The corners in world units: lower-left, upper-left, upper-right, lower-right.
    void GetWorldCorners(Vector3 out[4]) const;
    /// Whether a world point falls inside the rectangle (edges included).
    bool ContainsWorldPoint(Vector3 world) const;

    /// While one lives, each rectangle is worked out once and kept: for a draw pass, in which no
    /// rectangle changes, so that an element's rect() does not climb to the canvas for every graphic.
    class FrozenRects {
      public:
        FrozenRects();
        ~FrozenRects();
        FrozenRects(const FrozenRects&) = delete;
        FrozenRects& operator=(const FrozenRects&) = delete;
    };

  private:
    static inline int frozenDepth_ = 0;
    static inline unsigned long long frozenEpoch_ = 0;
    mutable unsigned long long keptEpoch_ = 0;
    mutable Rect kept_;

    Rect ComputeRect() const;

    // The canvas on this object and the rectangle of the parent object, looked up again after a
    // structural change or a new parent: rect() asks for them at every level up to the canvas.
    Canvas* OwnCanvas() const;
    RectTransform* ParentObjectRect() const;
    void RefreshLookups() const;
    mutable unsigned long long lookupVersion_ = 0;
    mutable const void* lookupParent_ = nullptr;
    mutable Canvas* ownCanvas_ = nullptr;
    mutable RectTransform* parentObjectRect_ = nullptr;

    // What Apply() last wrote, to notice moves made through the transform.
    Vector2 written_;
    Vector2 writtenAnchored_;
    const void* writtenParent_ = nullptr;
    bool hasWritten_ = false;
};

}  // namespace engine::ui
