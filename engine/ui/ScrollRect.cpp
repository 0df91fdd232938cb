#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

namespace {

struct Bounds {
    Vector2 min, max;
};

float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    const float s = overStretching < 0 ? -1.0f : 1.0f;
    return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize * s;
}

float SmoothDamp(float current, float target, float& speed, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2 / smoothTime;
    const float x = omega * dt;
    const float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (speed + omega * change) * dt;
    speed = (speed - omega * temp) * e;
    float out = target + (change + temp) * e;
    // No overshoot past the target.
    if ((target - current > 0) == (out > target)) {
        out = target;
        speed = 0;
    }
    return out;
}

}  // namespace

RectTransform* ScrollRect::View() const {
    if (auto* v = viewport.get()) return v;
    return GetComponent<RectTransform>();
}

Vector2 ScrollRect::PointerInView(Vector3 world) const {
    RectTransform* view = View();
    if (!view) return {};
    const Vector3 p = view->transform().InverseTransformPoint(world);
    return {p.x, p.y};
}

Vector2 ScrollRect::Offset(Vector2 delta) const {
    RectTransform* view = View();
    RectTransform* c = content.get();
    if (!view || !c || movementType == MovementType::Unrestricted) return {};
    // The transform may lag behind an anchored position set since the last layout pass.
    c->Apply();
    const Rect vr = view->rect();
    Vector3 corners[4];
    c->GetWorldCorners(corners);
    Bounds cb{{1e30f, 1e30f}, {-1e30f, -1e30f}};
    for (const auto& w : corners) {
        const Vector3 p = view->transform().InverseTransformPoint(w);
        cb.min = {std::min(cb.min.x, p.x), std::min(cb.min.y, p.y)};
        cb.max = {std::max(cb.max.x, p.x), std::max(cb.max.y, p.y)};
    }
    // Content smaller than the view counts as view-sized, grown around its pivot.
    const float ex = vr.width - (cb.max.x - cb.min.x), ey = vr.height - (cb.max.y - cb.min.y);
    if (ex > 0) {
        cb.min.x -= ex * c->pivot.x;
        cb.max.x += ex * (1 - c->pivot.x);
    }
    if (ey > 0) {
        cb.min.y -= ey * c->pivot.y;
        cb.max.y += ey * (1 - c->pivot.y);
    }
    Vector2 offset;
    if (horizontal) {
        const float maxOffset = vr.x + vr.width - (cb.max.x + delta.x),
                    minOffset = vr.x - (cb.min.x + delta.x);
        if (minOffset < -0.001f)
            offset.x = minOffset;
        else if (maxOffset > 0.001f)
            offset.x = maxOffset;
    }
    if (vertical) {
        const float maxOffset = vr.y + vr.height - (cb.max.y + delta.y),
                    minOffset = vr.y - (cb.min.y + delta.y);
        if (maxOffset > 0.001f)
            offset.y = maxOffset;
        else if (minOffset < -0.001f)
            offset.y = minOffset;
    }
    return offset;
}

void ScrollRect::BeginDrag(Vector3 worldPointer) {
    RectTransform* c = content.get();
    if (!c) return;
    dragging_ = true;
    velocity = {};
    dragStartPointer_ = PointerInView(worldPointer);
    dragStartContent_ = c->anchoredPosition;
    lastContent_ = c->anchoredPosition;
}

void ScrollRect::Drag(Vector3 worldPointer, float dt) {
    RectTransform* c = content.get();
    RectTransform* view = View();
    if (!dragging_ || !c || !view) return;
    const Vector2 p = PointerInView(worldPointer);
    Vector2 pos = dragStartContent_ + (p - dragStartPointer_);
    const Vector2 offset = Offset(pos - c->anchoredPosition);
    pos = pos + offset;
    if (movementType == MovementType::Elastic) {
        const Rect vr = view->rect();
        if (offset.x != 0) pos.x -= RubberDelta(offset.x, vr.width);
        if (offset.y != 0) pos.y -= RubberDelta(offset.y, vr.height);
    }
    if (horizontal) c->anchoredPosition.x = pos.x;
    if (vertical) c->anchoredPosition.y = pos.y;
    if (dt > 0) {
        const Vector2 v = (c->anchoredPosition - lastContent_) * (1 / dt);
        const float k = std::min(1.0f, dt * 10);
        velocity = {Lerp(velocity.x, v.x, k), Lerp(velocity.y, v.y, k)};
    }
    lastContent_ = c->anchoredPosition;
}

void ScrollRect::EndDrag() {
    dragging_ = false;
}

void ScrollRect::Tick(float dt) {
    RectTransform* c = content.get();
    if (!c || dragging_ || dt <= 0) return;
    const Vector2 offset = Offset({});
    Vector2 pos = c->anchoredPosition;
    const bool axes[2] = {horizontal, vertical};
    for (int axis = 0; axis < 2; ++axis) {
        if (!axes[axis]) continue;
        float& p = axis == 0 ? pos.x : pos.y;
        float& v = axis == 0 ? velocity.x : velocity.y;
        const float o = axis == 0 ? offset.x : offset.y;
        if (movementType == MovementType::Elastic && o != 0) {
            p = SmoothDamp(p, p + o, v, elasticity, dt);
            if (std::fabs(v) < 1) v = 0;
        } else if (inertia) {
            v *= std::pow(decelerationRate, dt);
            if (std::fabs(v) < 1) v = 0;
            p += v * dt;
        } else {
            v = 0;
        }
    }
    if (movementType == MovementType::Clamped) pos = pos + Offset(pos - c->anchoredPosition);
    c->anchoredPosition = pos;
    // Still gliding or springing back: the next frame moves it again.
    if (velocity.x != 0 || velocity.y != 0) engine().KeepAwake();
}

float ScrollRect::verticalNormalizedPosition() const {
    RectTransform* view = View();
    RectTransform* c = content.get();
    if (!view || !c) return 0;
    c->Apply();
    const Rect vr = view->rect();
    Vector3 corners[4];
    c->GetWorldCorners(corners);
    const float minY = view->transform().InverseTransformPoint(corners[0]).y;
    const float maxY = view->transform().InverseTransformPoint(corners[1]).y;
    const float hidden = (maxY - minY) - vr.height;
    if (hidden <= 0) return vr.y > minY ? 1.0f : 0.0f;
    return (vr.y - minY) / hidden;
}

bool ScrollRect::ScrollIntoView(const RectTransform& item) {
    RectTransform* view = View();
    RectTransform* c = content.get();
    if (!view || !c || !vertical) return false;
    c->Apply();
    const Rect vr = view->rect();
    const auto span = [&](const RectTransform& r) {
        Vector3 corners[4];
        r.GetWorldCorners(corners);
        return Vector2{view->transform().InverseTransformPoint(corners[0]).y,
                       view->transform().InverseTransformPoint(corners[1]).y};
    };
    const Vector2 it = span(item);
    float shift = 0;
    if (it.y > vr.y + vr.height || it.y - it.x >= vr.height)
        shift = vr.y + vr.height - it.y;
    else if (it.x < vr.y)
        shift = vr.y - it.x;
    const Vector2 all = span(*c);
    const float hidden = (all.y - all.x) - vr.height;
    if (hidden <= 0) return false;
    const float newMin = std::clamp(all.x + shift, vr.y - hidden, vr.y);
    if (std::fabs(newMin - all.x) < 1e-4f) return false;
    c->anchoredPosition.y += newMin - all.x;
    velocity = {};
    return true;
}

void ScrollRect::SetVerticalNormalizedPosition(float value) {
    RectTransform* view = View();
    RectTransform* c = content.get();
    if (!view || !c) return;
    c->Apply();
    const Rect vr = view->rect();
    Vector3 corners[4];
    c->GetWorldCorners(corners);
    const float minY = view->transform().InverseTransformPoint(corners[0]).y;
    const float maxY = view->transform().InverseTransformPoint(corners[1]).y;
    const float hidden = std::max(0.0f, (maxY - minY) - vr.height);
    const float wantedMin = vr.y - Clamp01(value) * hidden;
    c->anchoredPosition.y += wantedMin - minY;
    velocity = {};
}

}  // namespace engine::ui
