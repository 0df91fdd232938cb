#pragma once
#include "engine/Math.h"
#include "engine/Rendering.h"

namespace engine::ui {

/// Where a canvas is drawn.
enum class RenderMode {
    /// Over every camera, one canvas unit = scaleFactor screen pixels.
    ScreenSpaceOverlay,
    /// In the scene, through each camera, as a flat object in world units.
    WorldSpace,
};

/// The root of a UI tree. Its elements are laid out before drawing and drawn in hierarchy order
/// (later siblings on top). A world-space canvas is drawn by the cameras among the sprites, ordered
/// like them (sortingOrder, then farther z first, then creation); screen-space canvases are drawn over
/// every camera by sortingOrder, then creation.
class Canvas : public Renderer {
  public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    /// Screen pixels per canvas unit (screen space). Follows the screen when referenceResolution is set.
    float scaleFactor = 1;
    /// A design resolution; (0, 0) keeps scaleFactor as it is.
    Vector2 referenceResolution;
    /// 0 matches the reference width, 1 its height, values between blend the two.
    float matchWidthOrHeight = 0;

    /// No canvas above this one.
    bool isRootCanvas() const;
    /// Recomputes scaleFactor from the screen when a reference resolution is set. Run on wake and by
    /// every layout pass.
    void UpdateScaleFactor();
    /// Draws a root world-space canvas through the camera of ctx; screen-space ones draw elsewhere.
    void Draw(RenderContext& ctx) const override;

  protected:
    void Awake() override { UpdateScaleFactor(); }
};

}  // namespace engine::ui
