#include "wordblocks/Tween.h"

#include <algorithm>
#include <cmath>

#include "boardgen/Utilities.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Rendering.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

using engine::Color;
using engine::GameObject;
using engine::Vector3;

namespace {

Color Lerp(Color a, Color b, float e) {
    return {a.r + (b.r - a.r) * e, a.g + (b.g - a.g) * e, a.b + (b.b - a.b) * e, a.a + (b.a - a.a) * e};
}

Vector3 Lerp(Vector3 a, Vector3 b, float e) {
    return {a.x + (b.x - a.x) * e, a.y + (b.y - a.y) * e, a.z + (b.z - a.z) * e};
}

}  // namespace

float Tween::Ease(TweenStyle style, float p) {
    float e = p;
    if (style == TweenStyle::EaseIn) e = p * p * p;
    if (style == TweenStyle::EaseOut) e = 1 - (1 - p) * (1 - p) * (1 - p);
    return std::clamp(e, 0.0f, 1.0f);
}

Tween* Tween::Attach(GameObject* obj, TweenType type) {
    Tween* t = GetTween(obj, type);
    if (!t) t = obj->AddComponent<Tween>();
    return t;
}

Tween* Tween::CreateTween(GameObject* obj, TweenType type, TweenStyle style, float from, float to,
                          float duration, bool transformLocal, LoopType loop) {
    if (!obj) {
        engine::log::Error("[Tween] No object to animate");
        return nullptr;
    }
    Tween* t = Attach(obj, type);
    t->fromValue = from;
    t->toValue = to;
    t->tweenType = type;
    t->tweenStyle = style;
    t->useLocal = transformLocal;
    t->duration = duration;
    t->loopType = loop;
    return t;
}

Tween* Tween::PositionX(GameObject* obj, TweenStyle style, float from, float to, float duration,
                        bool transformLocal, LoopType loop) {
    return CreateTween(obj, TweenType::PositionX, style, from, to, duration, transformLocal, loop);
}
Tween* Tween::PositionY(GameObject* obj, TweenStyle style, float from, float to, float duration,
                        bool transformLocal, LoopType loop) {
    return CreateTween(obj, TweenType::PositionY, style, from, to, duration, transformLocal, loop);
}
Tween* Tween::PositionZ(GameObject* obj, TweenStyle style, float from, float to, float duration,
                        bool transformLocal, LoopType loop) {
    return CreateTween(obj, TweenType::PositionZ, style, from, to, duration, transformLocal, loop);
}
Tween* Tween::ScaleX(GameObject* obj, TweenStyle style, float from, float to, float duration, LoopType loop) {
    return CreateTween(obj, TweenType::ScaleX, style, from, to, duration, true, loop);
}
Tween* Tween::ScaleY(GameObject* obj, TweenStyle style, float from, float to, float duration, LoopType loop) {
    return CreateTween(obj, TweenType::ScaleY, style, from, to, duration, true, loop);
}
Tween* Tween::ScaleZ(GameObject* obj, TweenStyle style, float from, float to, float duration, LoopType loop) {
    return CreateTween(obj, TweenType::ScaleZ, style, from, to, duration, true, loop);
}

Tween* Tween::CreateRotationTween(GameObject* obj, TweenStyle style, float angle, Vector3 axis,
                                  float duration, LoopType loop) {
    Tween* t = Attach(obj, TweenType::Rotation);
    t->tweenType = TweenType::Rotation;
    t->tweenStyle = style;
    t->axis = axis;
    t->angleSoFar = 0;
    t->fromValue = 0;
    t->toValue = angle;
    t->duration = duration;
    t->loopType = loop;
    return t;
}

Tween* Tween::RotateAround(GameObject* obj, TweenStyle style, Vector3 point, Vector3 axis, float angle,
                           float duration, LoopType loop) {
    if (!obj) {
        engine::log::Error("[Tween] No object to turn");
        return nullptr;
    }
    Tween* t = CreateRotationTween(obj, style, angle, axis, duration, loop);
    t->point = point;
    t->pointT.reset();
    return t;
}

Tween* Tween::RotateAround(GameObject* obj, TweenStyle style, GameObject* point, Vector3 axis, float angle,
                           float duration, LoopType loop) {
    if (!obj) {
        engine::log::Error("[Tween] No object to turn");
        return nullptr;
    }
    Tween* t = CreateRotationTween(obj, style, angle, axis, duration, loop);
    t->pointT = point ? point->ref() : engine::Ref<GameObject>();
    return t;
}

Tween* Tween::CreateColourTween(GameObject* obj, TweenType type, TweenStyle style, Color from, Color to,
                                float duration, LoopType loop) {
    if (!obj) {
        engine::log::Error("[Tween] No object to colour");
        return nullptr;
    }
    Tween* t = Attach(obj, type);
    t->tweenType = type;
    t->tweenStyle = style;
    t->fromColour = from;
    t->toColour = to;
    t->duration = duration;
    t->loopType = loop;
    return t;
}

Tween* Tween::Colour(engine::ui::Image* image, TweenStyle style, Color from, Color to, float duration,
                     LoopType loop) {
    return CreateColourTween(image ? image->gameObject() : nullptr, TweenType::ColourImage, style, from, to,
                             duration, loop);
}
Tween* Tween::Colour(engine::ui::Text* text, TweenStyle style, Color from, Color to, float duration,
                     LoopType loop) {
    return CreateColourTween(text ? text->gameObject() : nullptr, TweenType::ColourText, style, from, to,
                             duration, loop);
}
Tween* Tween::Colour(engine::Renderer* renderer, TweenStyle style, Color from, Color to, float duration,
                     LoopType loop) {
    return CreateColourTween(renderer ? renderer->gameObject() : nullptr, TweenType::ColourMaterial, style,
                             from, to, duration, loop);
}

Tween* Tween::GetTween(GameObject* obj, TweenType type) {
    if (!obj) return nullptr;
    // Walk every attached tween, finished ones included: the first of the type decides.
    for (const auto& c : obj->components()) {
        auto* t = dynamic_cast<Tween*>(c.get());
        if (!t || t->tweenType != type) continue;
        return (t->tweenDestroyed || t->isDestroyed()) ? nullptr : t;
    }
    return nullptr;
}

void Tween::RemoveTween(GameObject* obj, TweenType type) {
    if (Tween* t = GetTween(obj, type)) t->DestroyTween();
}

void Tween::SetFinishCallback(OnTweenFinished callback, std::optional<BundleObjects> bundle) {
    finishCallback = std::move(callback);
    bundleObjects = std::move(bundle);
}

Tween* Tween::TweenRotationPoint(TweenStyle style, Vector3 from, Vector3 to, float dur, LoopType loop) {
    if (tweenType != TweenType::Rotation) {
        engine::log::Warning(
            "Cannot set a TweenType.RotationPoint on a Tween that is not a TweenType.Rotation.");
        return nullptr;
    }
    Tween* r = Attach(gameObject(), TweenType::RotationPoint);
    r->fromPoint = from;
    r->toPoint = to;
    r->tweenType = TweenType::RotationPoint;
    r->tweenStyle = style;
    r->duration = dur;
    r->loopType = loop;
    return r;
}

void Tween::DestroyTween() {
    tweenDestroyed = true;
    engine().Destroy(this);
}

void Tween::Start() {
    if (timesSet_) return;
    startTime = Utilities::SystemTimeInMilliseconds(engine());
    // Calm motion: a tween that runs once ends at its first update; a looping one keeps its start.
    calm_ = engine().calmMotion();
    endTime = startTime + (calm_ && loopType == LoopType::None ? 0 : duration);
    timesSet_ = true;
    if (calm_ && loopType != LoopType::None) ApplyStart();
}

void Tween::Update() {
    if (tweenDestroyed || (calm_ && loopType != LoopType::None)) return;
    engine().KeepAwake();
    const double now = Utilities::SystemTimeInMilliseconds(engine());
    if (now >= endTime) {
        switch (loopType) {
            case LoopType::Reverse: {
                startTime = now;
                endTime = now + duration;
                ApplyEnd();
                if (tweenType == TweenType::RotationPoint)
                    std::swap(fromPoint, toPoint);
                else if (tweenType >= TweenType::ColourImage)
                    std::swap(fromColour, toColour);
                else
                    std::swap(fromValue, toValue);
                break;
            }
            case LoopType::Reset:
                startTime = now;
                endTime = now + duration;
                ApplyStart();
                break;
            case LoopType::None:
                ApplyEnd();
                DestroyTween();
                break;
        }
        if (finishCallback) {
            // The callback may replace this tween's callback; keep the one being run alive.
            OnTweenFinished cb = finishCallback;
            cb(gameObject(), bundleObjects);
        }
        return;
    }
    // Progress in single precision, as the easing curves are defined.
    const float p = duration > 0 ? static_cast<float>(now - startTime) / duration : 1.0f;
    const float e = Ease(tweenStyle, p);
    switch (tweenType) {
        case TweenType::Rotation: {
            const float angle = fromValue + (toValue - fromValue) * e;
            Turn(angle - angleSoFar);
            angleSoFar = angle;
            break;
        }
        case TweenType::RotationPoint:
            SetPivot(Lerp(fromPoint, toPoint, e));
            break;
        case TweenType::ColourImage:
        case TweenType::ColourText:
        case TweenType::ColourMaterial:
            ApplyColour(Lerp(fromColour, toColour, e));
            break;
        default:
            ApplyValue(fromValue + (toValue - fromValue) * e);
            break;
    }
}

void Tween::ApplyValue(float v) {
    engine::Transform& tr = transform();
    switch (tweenType) {
        case TweenType::PositionX:
        case TweenType::PositionY: {
            const bool isX = tweenType == TweenType::PositionX;
            if (useLocal) {
                (isX ? tr.localPosition.x : tr.localPosition.y) = v;
            } else if (useRectTransform) {
                auto* rt = GetComponent<engine::ui::RectTransform>();
                if (!rt) {
                    engine::log::Error("[Tween] \"" + gameObject()->path() +
                                       "\" has no RectTransform to move");
                    DestroyTween();
                    return;
                }
                (isX ? rt->anchoredPosition.x : rt->anchoredPosition.y) = v;
            } else {
                Vector3 p = tr.position();
                (isX ? p.x : p.y) = v;
                tr.SetPosition(p);
            }
            break;
        }
        case TweenType::PositionZ:
            if (useLocal) {
                tr.localPosition.z = v;
            } else {
                Vector3 p = tr.position();
                p.z = v;
                tr.SetPosition(p);
            }
            break;
        case TweenType::ScaleX:
            tr.localScale.x = v;
            break;
        case TweenType::ScaleY:
            tr.localScale.y = v;
            break;
        case TweenType::ScaleZ:
            tr.localScale.z = v;
            break;
        default:
            break;
    }
}

void Tween::ApplyColour(Color c) {
    switch (tweenType) {
        case TweenType::ColourImage:
            if (auto* img = GetComponent<engine::ui::Image>()) img->color = c;
            break;
        case TweenType::ColourText:
            if (auto* txt = GetComponent<engine::ui::Text>()) txt->color = c;
            break;
        case TweenType::ColourMaterial:
            if (auto* mr = GetComponent<engine::MeshRenderer>())
                mr->material.color = c;
            else if (auto* sr = GetComponent<engine::SpriteRenderer>())
                sr->color = c;
            break;
        default:
            break;
    }
}

void Tween::Turn(float degrees) {
    engine::Transform& tr = transform();
    const Vector3 pivot = pointT ? pointT->transform().position() : point;
    float len = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    if (len <= 0) return;
    const Vector3 k{axis.x / len, axis.y / len, axis.z / len};
    const float rad = degrees * 3.14159265358979f / 180.0f;
    const float c = std::cos(rad), s = std::sin(rad);
    // Rodrigues' rotation of the offset from the pivot.
    const Vector3 v = tr.position() - pivot;
    const float dot = k.x * v.x + k.y * v.y + k.z * v.z;
    const Vector3 cross{k.y * v.z - k.z * v.y, k.z * v.x - k.x * v.z, k.x * v.y - k.y * v.x};
    const Vector3 r = v * c + cross * s + k * (dot * (1 - c));
    tr.SetPosition(pivot + r);
    tr.localEulerAngles = tr.localEulerAngles + k * degrees;
}

void Tween::SetPivot(Vector3 p) {
    Tween* rot = GetTween(gameObject(), TweenType::Rotation);
    if (!rot) {
        DestroyTween();
        return;
    }
    rot->point = p;
}

void Tween::ApplyEnd() {
    switch (tweenType) {
        case TweenType::Rotation:
            Turn(toValue - angleSoFar);
            angleSoFar = 0;
            break;
        case TweenType::RotationPoint:
            SetPivot(toPoint);
            break;
        case TweenType::ColourImage:
        case TweenType::ColourText:
        case TweenType::ColourMaterial:
            ApplyColour(toColour);
            break;
        default:
            ApplyValue(toValue);
            break;
    }
}

void Tween::ApplyStart() {
    switch (tweenType) {
        case TweenType::Rotation:
            Turn(-toValue);
            angleSoFar = 0;
            break;
        case TweenType::RotationPoint:
            SetPivot(fromPoint);
            break;
        case TweenType::ColourImage:
        case TweenType::ColourText:
        case TweenType::ColourMaterial:
            ApplyColour(fromColour);
            break;
        default:
            ApplyValue(fromValue);
            break;
    }
}
