#pragma once
#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"

/// The world rectangle around a page's centre that every screen keeps in view; on the page's root object.
class PageFrame : public engine::Component {
  public:
    engine::Vector2 designSize{6.25f, 10.0f};
};

/// AspectUtility fits the camera's viewport. With an ad network: to a wanted width-to-height ratio, bars
/// left and right on a wider screen, a free strip at the bottom (for the banner) on a narrower one.
/// Without one (every build here): the whole screen, the view as tall as the screen makes it around the
/// frame of the page in view; screens wider than kWidestAspect get bars, so no neighbouring page shows.
class AspectUtility : public engine::Component {
  public:
    static constexpr float kWidestAspect = 0.8f;
    static constexpr float kStartAspectRatio = 0.625f;
    float _wantedAspectRatio = kStartAspectRatio;
    static inline float wantedAspectRatio = kStartAspectRatio;
    /// The camera being fitted.
    static inline engine::Ref<engine::Camera> cam;
    /// The camera that paints the bars, or none.
    static inline engine::Ref<engine::Camera> backgroundCam;

    /// Sets the viewport of `cam` from the screen size (and, filling the screen, its orthographic size).
    static void SetCamera();

    /// Viewport measures in pixels; 0 (or the input unchanged) without a camera.
    static int screenWidth();
    static int screenHeight();
    static int xOffset();
    static int yOffset();
    static engine::Rect screenRect();
    /// The pointer relative to the viewport's lower-left corner.
    static engine::Vector3 mousePosition();
    /// The pointer clamped into the viewport.
    static engine::Vector2 guiMousePosition();

  protected:
    /// Runs when it wakes: the camera on this object, else the main camera; then SetCamera.
    void Awake() override;
    /// Filling the screen: fits again when the screen size or the page in view changed (a turned phone,
    /// a resized window, the moves between menu and categories that need no reload). Before every
    /// LateUpdate, so ViewAnchor sees the new view in the same frame.
    void Update() override;

  private:
    static void FillScreen(engine::Camera& c);
    int fittedWidth_ = 0, fittedHeight_ = 0;
    float fittedX_ = 0;
};

/// Keeps an object placed for the view's height: a view taller than `designHalfHeight` × 2 moves it by
/// `edge` times the growth of each half (1 with the top edge, −1 with the bottom one, 0 stays; a
/// shorter view moves it as much back). `stretchHeight` makes it as much taller: a RectTransform's
/// height, else its sprite's and box collider's sizes in proportion (covers); `stretchWidth` widens it
/// (a RectTransform, or a sprite and its collider) with a view wider than `designHalfWidth` × 2.
class ViewAnchor : public engine::Component {
  public:
    float edge = 0;
    bool stretchHeight = false;
    bool stretchWidth = false;
    float designHalfHeight = 5.0f;
    float designHalfWidth = 3.125f;

    /// Places the object for the main camera's view; nothing when the view did not change.
    void Follow();

  protected:
    void Awake() override;
    void LateUpdate() override { Follow(); }

  private:
    engine::Vector3 designPosition_;
    engine::Vector2 designSizeDelta_, designSpriteSize_, designBoxSize_;
    float followedHalfHeight_ = -1, followedHalfWidth_ = -1;
};
