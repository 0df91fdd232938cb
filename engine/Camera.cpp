#include "engine/Camera.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"

namespace engine {

Rect Camera::pixelRect() const {
    const float w = static_cast<float>(engine().screenWidth());
    const float h = static_cast<float>(engine().screenHeight());
    const float x0 = Clamp01(rect.x), y0 = Clamp01(rect.y);
    const float x1 = Clamp01(rect.x + rect.width), y1 = Clamp01(rect.y + rect.height);
    return {x0 * w, y0 * h, (x1 - x0) * w, (y1 - y0) * h};
}

float Camera::aspect() const {
    if (aspectOverride_) return *aspectOverride_;
    const Rect px = pixelRect();
    return px.height > 0 ? px.width / px.height : 1.0f;
}

float Camera::pixelsPerUnit() const {
    const Rect px = pixelRect();
    return orthographicSize > 0 ? px.height / (2 * orthographicSize) : 1.0f;
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& s) const {
    const Rect px = pixelRect();
    const Vector3 c = transform().position();
    const float vx = px.width > 0 ? (s.x - px.x) / px.width : 0.5f;
    const float vy = px.height > 0 ? (s.y - px.y) / px.height : 0.5f;
    return {c.x + (vx * 2 - 1) * orthographicSize * aspect(), c.y + (vy * 2 - 1) * orthographicSize,
            c.z + s.z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& v) const {
    const Vector3 c = transform().position();
    return {c.x + (v.x * 2 - 1) * orthographicSize * aspect(), c.y + (v.y * 2 - 1) * orthographicSize,
            c.z + v.z};
}

Camera::ScreenMapping Camera::screenMapping() const {
    return {pixelRect(), transform().position(), orthographicSize * aspect(), orthographicSize};
}

Vector3 Camera::ScreenMapping::WorldToScreen(const Vector3& w) const {
    const Vector3 c = center;
    const float vx = halfWidth > 0 ? ((w.x - c.x) / halfWidth + 1) / 2 : 0.5f;
    const float vy = orthographicSize > 0 ? ((w.y - c.y) / orthographicSize + 1) / 2 : 0.5f;
    return {px.x + vx * px.width, px.y + vy * px.height, w.z - c.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& w) const {
    return screenMapping().WorldToScreen(w);
}

}  // namespace engine
