#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/Backend.h"
#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Rendering.h"
#include "engine/Texture.h"

namespace engine::ui {

class RectTransform;

/// Where the UI pass puts draw items, and how canvas space maps to the screen.
struct UiDrawContext {
    UiDrawContext(Engine& e, std::vector<DrawItem>& o, const Camera* cam = nullptr);
    Engine& engine;
    std::vector<DrawItem>& out;
    /// nullptr for a screen-space canvas (world units are screen pixels), else the drawing camera.
    const Camera* camera;
    bool clipped = false;
    Rect clip;  ///< screen pixels, top-left origin
    /// The pass's view: the screen, or the camera's viewport (screen pixels, top-left origin).
    Rect viewport;
    /// Multiplies the colour (a pressed button).
    Color tint{1, 1, 1, 1};
    /// World point to screen pixels with a top-left origin.
    Vector2 ToScreen(const Vector3& world) const;
    /// Screen pixels per world unit.
    float PixelsPerUnit() const { return pixelsPerUnit_; }

  private:
    // Worked out once for the pass: neither the screen nor the camera moves while it draws.
    float screenHeight_;
    float pixelsPerUnit_;
    Camera::ScreenMapping mapping_;
};

/// A UI element that draws: a picture or a text in its rectangle.
class Graphic : public Component {
  public:
    Color color{1, 1, 1, 1};
    /// Whether pointer presses can land on it (buttons, scroll views).
    bool raycastTarget = true;
    /// Emits the draw items of this element.
    virtual void Draw(UiDrawContext& ctx) const = 0;
    /// Preferred size on an axis (0 = width) from the content, or -1 when the content has none.
    virtual float PreferredSize(int axis) const {
        (void)axis;
        return -1;
    }

  protected:
    /// A quad covering the element's rectangle (or a part of it, local units relative to the pivot);
    /// the object's world scale into worldScale when given.
    DrawItem MakeQuad(const UiDrawContext& ctx, const Rect& local, Vector3* worldScale = nullptr) const;
};

/// A picture (or a plain rectangle) tinted by `color`, stretched over the rectangle.
class Image : public Graphic {
  public:
    std::optional<Sprite> sprite;
    /// Keeps the picture's proportions, centred in the rectangle.
    bool preserveAspect = false;
    /// Rounded corners of a plain rectangle, in canvas units.
    float cornerRadius = 0;
    void Draw(UiDrawContext& ctx) const override;
    /// The picture's size in pixels.
    float PreferredSize(int axis) const override;
};

/// A UI text: size in canvas units, colour, placement in the rectangle, wrapping at its width.
class Text : public Graphic {
  public:
    Text() { color = {0.196f, 0.196f, 0.196f, 1}; }
    std::string text;
    /// Height of a line of text in canvas units.
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    /// Breaks lines at the rectangle's width; otherwise lines run past it.
    bool wrap = true;
    void Draw(UiDrawContext& ctx) const override;
    /// Width: the widest line unwrapped; height: the lines wrapped at the current width; both at the
    /// size the player's text size makes it. Drawn, a grown text keeps to its rectangle: it grows as far
    /// as the rectangle holds it, and never shrinks below fontSize.
    float PreferredSize(int axis) const override;
    /// The pixel size the text is drawn at, for screen pixels per canvas unit across and down.
    float DrawnPixels(float unitX, float unitY) const;

  private:
    // The pixel size and the height of the wrapped lines as last drawn, measured again only when what
    // they depend on changes.
    mutable std::string measuredText_;
    mutable float measuredBasePx_ = -1, measuredScale_ = -1, measuredBoxH_ = -1;
    mutable float measuredPx_ = -1, measuredBoxW_ = -1, measuredBlockPx_ = 0;
    mutable bool measuredWrap_ = false;
    mutable const Backend* measuredBy_ = nullptr;
    mutable unsigned long long measuredVersion_ = 0;
};

}  // namespace engine::ui
