#include "engine/Physics2D.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"

namespace engine {

namespace {
// The point in the collider's local frame, before scaling.
Vector2 ToLocal(const Transform& t, Vector2 world, Vector3& scale) {
    // One walk up the tree for the place, scale and turn: a ray cast tests every collider.
    const Transform::World w = t.WorldOf({0, 0, 0});
    scale = w.scale;
    const float r = -w.angleZ * kDegToRad;
    const float dx = world.x - w.point.x, dy = world.y - w.point.y;
    // Unturned (most are): cos 0 and sin 0 (keeping its sign) without the library calls.
    const float c = r == 0 ? 1.0f : std::cos(r), s = r == 0 ? r : std::sin(r);
    return {dx * c - dy * s, dx * s + dy * c};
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
