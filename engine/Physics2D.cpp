#include "engine/Physics2D.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"

namespace engine {

ColliderPlace ColliderPlace::Of(const Transform& t) {
    // One walk up the tree for the place, scale and turn.
    const Transform::World w = t.WorldOf({0, 0, 0});
    ColliderPlace p;
    p.point = w.point;
    p.scale = w.scale;
    const float r = -w.angleZ * kDegToRad;
    // Unturned (most are): cos 0 and sin 0 (keeping its sign) without the library calls.
    if (r != 0) {
        p.cos = std::cos(r);
        p.sin = std::sin(r);
    } else {
        p.sin = r;
    }
    return p;
}

bool Collider2D::OverlapPoint(Vector2 world) const { return OverlapPointAt(ColliderPlace::Of(transform()), world); }

namespace {
// The point in the collider's local frame, before scaling.
Vector2 ToLocal(const ColliderPlace& t, Vector2 world) {
    const float dx = world.x - t.point.x, dy = world.y - t.point.y;
    return {dx * t.cos - dy * t.sin, dx * t.sin + dy * t.cos};
}
}  // namespace

bool BoxCollider2D::OverlapPointAt(const ColliderPlace& place, Vector2 world) const {
    const Vector3 scale = place.scale;
    const Vector2 p = ToLocal(place, world);
    const float cx = offset.x * scale.x, cy = offset.y * scale.y;
    const float hw = std::fabs(size.x * scale.x) / 2, hh = std::fabs(size.y * scale.y) / 2;
    return std::fabs(p.x - cx) <= hw && std::fabs(p.y - cy) <= hh;
}

bool CircleCollider2D::OverlapPointAt(const ColliderPlace& place, Vector2 world) const {
    const Vector3 scale = place.scale;
    const Vector2 p = ToLocal(place, world);
    const float cx = offset.x * scale.x, cy = offset.y * scale.y;
    const float r = radius * std::max(std::fabs(scale.x), std::fabs(scale.y));
    const float dx = p.x - cx, dy = p.y - cy;
    return dx * dx + dy * dy <= r * r;
}

}  // namespace engine
