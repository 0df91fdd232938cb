#pragma once
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine::ui {

/// Where a canvas is drawn.
enum class RenderMode {
    /// Over every camera, one canvas unit = scaleFactor screen pixels.
    ScreenSpaceOverlay,
    /// In the scene, through each camera, as a flat object in world units.
    WorldSpace,
};

/// The root of a UI tree. Its elements are laid out before drawing and drawn in hierarchy order
/// (later siblings on top); canvases draw by sortingOrder, then creation.
class Canvas : public Component {
  public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    /// Screen pixels per canvas unit (screen space). Follows the screen when referenceResolution is set.
    float scaleFactor = 1;
    /// A design resolution; (0, 0) keeps scaleFactor as it is.
    Vector2 referenceResolution;
    /// 0 matches the reference width, 1 its height, values between blend the two.
    float matchWidthOrHeight = 0;
    int sortingOrder = 0;

    /// No canvas above this one.
    bool isRootCanvas() const;
    /// Recomputes scaleFactor from the screen when a reference resolution is set. Run on wake and by
    /// every layout pass.
    void UpdateScaleFactor();

  protected:
    void Awake() override { UpdateScaleFactor(); }
};

}  // namespace engine::ui
