#pragma once
#include <any>
#include <functional>
#include <optional>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"

namespace engine {
class GameObject;
class Renderer;
namespace ui {
class Image;
class Text;
}  // namespace ui
}  // namespace engine

/// A value animation on its object (position, scale, turn about a pivot, colour) with easing, looping
/// and a finish callback. Runs on the wall clock, so it keeps going when game time is slowed or paused.
class Tween : public engine::Component {
  public:
    static constexpr const char* kTypeName = "Tween";
    enum class TweenType {
        PositionX = 0,
        PositionY = 1,
        PositionZ = 2,
        ScaleX = 3,
        ScaleY = 4,
        ScaleZ = 5,
        Rotation = 6,
        RotationPoint = 7,
        ColourImage = 8,
        ColourText = 9,
        ColourMaterial = 10,
    };
    enum class TweenStyle { Linear = 0, EaseIn = 1, EaseOut = 2 };
    enum class LoopType { None = 0, Reset = 1, Reverse = 2 };
    using BundleObjects = std::vector<std::any>;
    /// Called at the end of every cycle with the animated object and the bundle objects.
    using OnTweenFinished = std::function<void(engine::GameObject* tweenedObject,
                                               const std::optional<BundleObjects>& bundleObjects)>;

    TweenType tweenType = TweenType::PositionX;
    TweenStyle tweenStyle = TweenStyle::Linear;
    float duration = 0;  ///< milliseconds
    double startTime = 0, endTime = 0;
    LoopType loopType = LoopType::None;
    bool useRectTransform = false;
    OnTweenFinished finishCallback;
    /// Finished and awaiting removal (the engine's own destroyed flag is set only at the end of the frame).
    bool tweenDestroyed = false;
    std::optional<BundleObjects> bundleObjects;
    float fromValue = 0, toValue = 0;
    bool useLocal = false;
    engine::Vector3 point;
    engine::Ref<engine::GameObject> pointT;
    engine::Vector3 axis{0, 0, 1};
    float angleSoFar = 0;
    engine::Vector3 fromPoint, toPoint;
    engine::Color fromColour, toColour;

    static Tween* PositionX(engine::GameObject* obj, TweenStyle style, float from, float to, float duration,
                            bool transformLocal, LoopType loop);
    static Tween* PositionY(engine::GameObject* obj, TweenStyle style, float from, float to, float duration,
                            bool transformLocal, LoopType loop);
    static Tween* PositionZ(engine::GameObject* obj, TweenStyle style, float from, float to, float duration,
                            bool transformLocal, LoopType loop);
    static Tween* ScaleX(engine::GameObject* obj, TweenStyle style, float from, float to, float duration,
                         LoopType loop);
    static Tween* ScaleY(engine::GameObject* obj, TweenStyle style, float from, float to, float duration,
                         LoopType loop);
    static Tween* ScaleZ(engine::GameObject* obj, TweenStyle style, float from, float to, float duration,
                         LoopType loop);
    /// Turns about a fixed world point.
    static Tween* RotateAround(engine::GameObject* obj, TweenStyle style, engine::Vector3 point,
                               engine::Vector3 axis, float angle, float duration, LoopType loop);
    /// Turns about an object's world position, following it.
    static Tween* RotateAround(engine::GameObject* obj, TweenStyle style, engine::GameObject* point,
                               engine::Vector3 axis, float angle, float duration, LoopType loop);
    static Tween* Colour(engine::ui::Image* image, TweenStyle style, engine::Color from, engine::Color to,
                         float duration, LoopType loop);
    static Tween* Colour(engine::ui::Text* text, TweenStyle style, engine::Color from, engine::Color to,
                         float duration, LoopType loop);
    static Tween* Colour(engine::Renderer* renderer, TweenStyle style, engine::Color from, engine::Color to,
                         float duration, LoopType loop);
    /// Sets up a tween of types 0 to 5, reusing the object's live tween of that type (which keeps its
    /// callback, bundle, rectangle flag and the times of its running cycle). nullptr without an object.
    static Tween* CreateTween(engine::GameObject* obj, TweenType type, TweenStyle style, float from, float to,
                              float duration, bool transformLocal, LoopType loop);
    /// The live tween of that type: the first attached of the type decides, none when it is finished.
    static Tween* GetTween(engine::GameObject* obj, TweenType type);
    static void RemoveTween(engine::GameObject* obj, TweenType type);

    void SetFinishCallback(OnTweenFinished callback, std::optional<BundleObjects> bundle);
    void SetUseRectTransform(bool value) { useRectTransform = value; }
    /// A pivot animation for this rotation tween; nullptr (and a warning) on a tween of another type.
    Tween* TweenRotationPoint(TweenStyle style, engine::Vector3 from, engine::Vector3 to, float duration,
                              LoopType loop);
    void DestroyTween();
    engine::Vector3 Point() const { return point; }
    void SetPoint(engine::Vector3 p) { point = p; }

    /// Eased fraction of a cycle for a raw progress p (clamped to 0..1).
    static float Ease(TweenStyle style, float p);

  protected:
    /// The first cycle starts now (wall clock), before the first update. While motion is calm a tween
    /// that runs once ends at its first update, and a looping one stays at its start.
    void Start() override;
    void Update() override;

  private:
    static Tween* Attach(engine::GameObject* obj, TweenType type);
    static Tween* CreateColourTween(engine::GameObject* obj, TweenType type, TweenStyle style,
                                    engine::Color from, engine::Color to, float duration, LoopType loop);
    static Tween* CreateRotationTween(engine::GameObject* obj, TweenStyle style, float angle,
                                      engine::Vector3 axis, float duration, LoopType loop);
    void ApplyValue(float v);
    void ApplyColour(engine::Color c);
    void Turn(float degrees);
    void SetPivot(engine::Vector3 p);
    void ApplyEnd();
    void ApplyStart();
    bool timesSet_ = false;
    // Motion was calm when the tween started (Engine::calmMotion).
    bool calm_ = false;
};
