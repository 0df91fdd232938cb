#pragma once
#include <optional>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

/// An orthographic 2D camera looking along +z. Screen points are pixels with a bottom-left origin.
class Camera : public Component {
  public:
    /// Half the height of the view in world units.
    float orthographicSize = 5.0f;
    /// Viewport in normalised screen coordinates, origin at the bottom-left.
    Rect rect{0, 0, 1, 1};
    /// Cameras draw in increasing depth; the higher one is drawn on top.
    float depth = 0;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
    /// false: keep what earlier cameras drew (depth only).
    bool clearWithColor = true;
    /// Bit i set: objects of layer i are drawn.
    int cullingMask = -1;

    /// Width over height of the view: the viewport's pixel aspect unless overridden.
    float aspect() const;
    void SetAspect(float a) { aspectOverride_ = a; }
    void ResetAspect() { aspectOverride_.reset(); }
    /// The viewport in screen pixels, bottom-left origin.
    Rect pixelRect() const;
    /// Screen pixel (z = distance in front of the camera) to world point.
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    /// Screen pixels per world unit.
    float pixelsPerUnit() const;

    /// What WorldToScreenPoint works out from the camera and the screen, kept for many points (a draw
    /// pass, in which neither moves).
    struct ScreenMapping {
        Rect px;
        Vector3 center;
        float halfWidth = 0, orthographicSize = 0;
        /// The same point as WorldToScreenPoint.
        Vector3 WorldToScreen(const Vector3& world) const;
    };
    ScreenMapping screenMapping() const;

  private:
    std::optional<float> aspectOverride_;
};

}  // namespace engine
