#pragma once
#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"

/// AspectUtility fits the camera's viewport to a wanted width-to-height ratio: bars left and right on a wider
/// screen, a free strip at the bottom (for the banner) on a narrower one.
class AspectUtility : public engine::Component {
  public:
    float _wantedAspectRatio = 0.625f;
    static inline float wantedAspectRatio = 0.625f;
    /// The camera being fitted.
    static inline engine::Ref<engine::Camera> cam;
    /// The camera that paints the bars, or none.
    static inline engine::Ref<engine::Camera> backgroundCam;

    /// Sets the viewport of `cam` from the screen size.
    static void SetCamera();

    /// Viewport measures in pixels; 0 (or the input unchanged) without a camera.
    static int screenWidth();
    static int screenHeight();
    static int xOffset();
    static int yOffset();
    static engine::Rect screenRect();
    /// The pointer relative to the viewport's lower-left corner.
    static engine::Vector3 mousePosition();
    /// The pointer clamped into the viewport.
    static engine::Vector2 guiMousePosition();

  protected:
    /// Runs when it wakes: the camera on this object, else the main camera; then SetCamera.
    void Awake() override;
};
