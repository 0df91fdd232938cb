#include "engine/Physics2D.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"

namespace engine {

namespace {
// The point in the collider's local frame, before scaling.
Vector2 ToLocal(const Transform& t, Vector2 world, Vector3& scale) {
    const Vector3 pos = t.position();
    scale = t.lossyScale();
    const float r = -t.eulerAngles().z * kDegToRad;
    const float dx = world.x - pos.x, dy = world.y - pos.y;
    return {dx * std::cos(r) - dy * std::sin(r), dx * std::sin(r) + dy * std::cos(r)};
}
}  // namespace

bool BoxCollider2D::OverlapPoint(Vector2 world) const {
    Vector3 scale;
    const Vector2 p = ToLocal(transform(), world, scale);
    const float cx = offset.x * scale.x, cy = offset.y * scale.y;
    const float hw = std::fabs(size.x * scale.x) / 2, hh = std::fabs(size.y * scale.y) / 2;
    return std::fabs(p.x - cx) <= hw && std::fabs(p.y - cy) <= hh;
}

bool CircleCollider2D::OverlapPoint(Vector2 world) const {
    Vector3 scale;
    const Vector2 p = ToLocal(transform(), world, scale);
    const float cx = offset.x * scale.x, cy = offset.y * scale.y;
    const float r = radius * std::max(std::fabs(scale.x), std::fabs(scale.y));
    const float dx = p.x - cx, dy = p.y - cy;
    return dx * dx + dy * dy <= r * r;
}

}  // namespace engine
