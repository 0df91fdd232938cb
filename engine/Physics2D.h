#pragma once
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

/// A 2D shape that taps can hit. A disabled collider, or one on an inactive object, is never hit.
class Collider2D : public Component {
public:
    /// Centre of the shape in local units.
    Vector2 offset;
    /// Whether the world point lies inside the shape (edges included).
    virtual bool OverlapPoint(Vector2 world) const = 0;
};

/// A rectangle of `size` local units, scaled and rotated with its object.
class BoxCollider2D : public Collider2D {
public:
    Vector2 size{1, 1};
    bool OverlapPoint(Vector2 world) const override;
};

/// A circle of `radius` local units, scaled by the larger of the object's x and y scales.
class CircleCollider2D : public Collider2D {
public:
    float radius = 0.5f;
    bool OverlapPoint(Vector2 world) const override;
};

}  // namespace engine
