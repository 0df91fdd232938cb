#pragma once
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Transform;

/// Where a collider's object stands in the world (its origin, scale and turn), taken once for many
/// point tests against one state of the scene.
struct ColliderPlace {
    Vector3 point;
    Vector3 scale{1, 1, 1};
    // Of the turn from world to local.
    float cos = 1, sin = 0;
    static ColliderPlace Of(const Transform& t);
};

/// A 2D shape that taps can hit. A disabled collider, or one on an inactive object, is never hit.
class Collider2D : public Component {
public:
    /// Centre of the shape in local units.
    Vector2 offset;
    /// Whether the world point lies inside the shape (edges included).
    bool OverlapPoint(Vector2 world) const;
    /// The same with the object's place given (ColliderPlace::Of its transform).
    virtual bool OverlapPointAt(const ColliderPlace& place, Vector2 world) const = 0;
};

/// A rectangle of `size` local units, scaled and rotated with its object.
class BoxCollider2D : public Collider2D {
public:
    Vector2 size{1, 1};
    bool OverlapPointAt(const ColliderPlace& place, Vector2 world) const override;
};

/// A circle of `radius` local units, scaled by the larger of the object's x and y scales.
class CircleCollider2D : public Collider2D {
public:
    float radius = 0.5f;
    bool OverlapPointAt(const ColliderPlace& place, Vector2 world) const override;
};

}  // namespace engine
