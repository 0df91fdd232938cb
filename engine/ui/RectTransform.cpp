#include "engine/ui/RectTransform.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"

namespace engine::ui {

RectTransform* RectTransform::parentRectTransform() const {
    for (GameObject* p = gameObject() ? gameObject()->parent() : nullptr; p; p = p->parent())
        if (auto* rt = p->GetComponent<RectTransform>()) return rt;
    return nullptr;
}

Canvas* RectTransform::canvas() const {
    for (GameObject* g = gameObject(); g; g = g->parent())
        if (auto* c = g->GetComponent<Canvas>()) return c;
    return nullptr;
}

void RectTransform::RefreshLookups() const {
    GameObject* go = gameObject();
    GameObject* p = go ? go->parent() : nullptr;
    if (go && lookupVersion_ == engine().structureVersion() && lookupParent_ == p &&
        !(ownCanvas_ && ownCanvas_->isDestroyed()) &&
        !(parentObjectRect_ && parentObjectRect_->isDestroyed()))
        return;
    ownCanvas_ = go ? go->GetComponent<Canvas>() : nullptr;
    parentObjectRect_ = p ? p->GetComponent<RectTransform>() : nullptr;
    lookupVersion_ = go ? engine().structureVersion() : 0;
    lookupParent_ = p;
}

Canvas* RectTransform::OwnCanvas() const {
    RefreshLookups();
    return ownCanvas_;
}

RectTransform* RectTransform::ParentObjectRect() const {
    RefreshLookups();
    return parentObjectRect_;
}

Rect RectTransform::parentRect() const {
    RectTransform* rt = ParentObjectRect();
    return rt ? rt->rect() : Rect{};
}

RectTransform::FrozenRects::FrozenRects() {
    if (frozenDepth_++ == 0) ++frozenEpoch_;
}

RectTransform::FrozenRects::~FrozenRects() {
    --frozenDepth_;
}

Rect RectTransform::rect() const {
    if (frozenDepth_ == 0) return ComputeRect();
    if (keptEpoch_ != frozenEpoch_) {
        kept_ = ComputeRect();
        keptEpoch_ = frozenEpoch_;
    }
    return kept_;
}

Rect RectTransform::ComputeRect() const {
    if (auto* c = OwnCanvas(); c && c->isRootCanvas() && c->renderMode == RenderMode::ScreenSpaceOverlay) {
        const float s = c->scaleFactor > 0 ? c->scaleFactor : 1.0f;
        const float w = static_cast<float>(engine().screenWidth()) / s;
        const float h = static_cast<float>(engine().screenHeight()) / s;
        return {-w / 2, -h / 2, w, h};
    }
    const Rect pr = parentRect();
    const float w = (anchorMax.x - anchorMin.x) * pr.width + sizeDelta.x;
    const float h = (anchorMax.y - anchorMin.y) * pr.height + sizeDelta.y;
    return {-pivot.x * w, -pivot.y * h, w, h};
}

Vector2 RectTransform::AnchorReference() const {
    const Rect pr = parentRect();
    const float minX = pr.x + anchorMin.x * pr.width, maxX = pr.x + anchorMax.x * pr.width;
    const float minY = pr.y + anchorMin.y * pr.height, maxY = pr.y + anchorMax.y * pr.height;
    return {minX + (maxX - minX) * pivot.x, minY + (maxY - minY) * pivot.y};
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    const Rect pr = parentRect();
    if (axis == 0)
        sizeDelta.x = size - (anchorMax.x - anchorMin.x) * pr.width;
    else
        sizeDelta.y = size - (anchorMax.y - anchorMin.y) * pr.height;
}

void RectTransform::Apply() {
    Transform& t = transform();
    if (auto* c = OwnCanvas(); c && c->isRootCanvas()) {
        if (c->renderMode == RenderMode::ScreenSpaceOverlay) {
            // Canvas units become screen pixels (origin at the bottom-left) through this transform.
            const float s = c->scaleFactor > 0 ? c->scaleFactor : 1.0f;
            const Vector3 parentScale = t.parent() ? t.parent()->transform().lossyScale() : Vector3{1, 1, 1};
            t.SetPosition({static_cast<float>(engine().screenWidth()) / 2,
                           static_cast<float>(engine().screenHeight()) / 2, t.position().z});
            t.localScale = {parentScale.x != 0 ? s / parentScale.x : s,
                            parentScale.y != 0 ? s / parentScale.y : s, 1};
            t.localEulerAngles = {};
        }
        hasWritten_ = false;
        return;
    }
    const Vector3 lp = t.localPosition;
    const void* parent = gameObject()->parent();
    if (hasWritten_ && anchoredPosition == writtenAnchored_ &&
        (parent != writtenParent_ || lp.x != written_.x || lp.y != written_.y)) {
        const Vector2 ref = AnchorReference();
        anchoredPosition = {lp.x - ref.x, lp.y - ref.y};
    }
    const Vector2 p = AnchorReference() + anchoredPosition;
    t.localPosition = {p.x, p.y, lp.z};
    written_ = p;
    writtenAnchored_ = anchoredPosition;
    writtenParent_ = parent;
    hasWritten_ = true;
}

void RectTransform::GetWorldCorners(Vector3 out[4]) const {
    const Rect r = rect();
    const Transform& t = transform();
    out[0] = t.TransformPoint({r.x, r.y, 0});
    out[1] = t.TransformPoint({r.x, r.y + r.height, 0});
    out[2] = t.TransformPoint({r.x + r.width, r.y + r.height, 0});
    out[3] = t.TransformPoint({r.x + r.width, r.y, 0});
}

bool RectTransform::ContainsWorldPoint(Vector3 world) const {
    const Vector3 local = transform().InverseTransformPoint(world);
    return rect().Contains({local.x, local.y});
}

}  // namespace engine::ui
