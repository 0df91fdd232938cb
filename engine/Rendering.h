#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Backend.h"
#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Texture.h"

namespace engine {

/// What a renderer needs to emit draw items for one camera.
struct RenderContext {
    Engine& engine;
    const Camera& camera;
    std::vector<DrawItem>& out;
    /// World point to screen pixels with a top-left origin.
    Vector2 ToScreen(const Vector3& world) const;
    float pixelsPerUnit = 1;
    /// The camera's mapping, worked out once for the pass.
    Camera::ScreenMapping mapping;
    float screenHeight = 0;
};

/// Base of everything that draws in world space. Order: sortingOrder, then farther z first, then
/// creation order.
class Renderer : public Component {
  public:
    int sortingOrder = 0;
    virtual void Draw(RenderContext& ctx) const = 0;

  protected:
    /// A quad centred on the object, size in local units, with the object's scale and z rotation; the
    /// world scale into worldScale when given.
    DrawItem MakeQuad(const RenderContext& ctx, Vector2 localSize, Vector2 localOffset = {},
                      Vector3* worldScale = nullptr) const;
};

/// A picture (or, without one, a plain rectangle of `size`) tinted by `color`.
class SpriteRenderer : public Renderer {
  public:
    std::optional<Sprite> sprite;
    Color color{1, 1, 1, 1};
    /// World size of the plain rectangle drawn when there is no sprite.
    Vector2 size{1, 1};
    /// Rounded corners of the plain rectangle, in local units.
    float cornerRadius = 0;
    void Draw(RenderContext& ctx) const override;
};

/// A material: a main texture and a colour.
struct Material {
    std::shared_ptr<Texture2D> mainTexture;
    Color color{1, 1, 1, 1};
    /// Only "_MainTex" exists.
    void SetTexture(std::string_view name, std::shared_ptr<Texture2D> tex);
};

/// A textured quad of `size` local units showing its material's main texture.
class MeshRenderer : public Renderer {
  public:
    Vector2 size{1, 1};
    Material material;
    void Draw(RenderContext& ctx) const override;
};

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

/// A world-space text label. A line is characterSize × fontSize / 10 world units high.
class TextMesh : public Renderer {
  public:
    std::string text;
    int fontSize = 10;
    float characterSize = 1;
    Color color{1, 1, 1, 1};
    TextAnchor anchor = TextAnchor::MiddleCenter;
    TextAlign alignment = TextAlign::Center;
    /// Grows with the player's text size (Engine::textScale); false for a glyph that is a picture (a
    /// disc drawn as "●", an icon letter).
    bool growsWithTextSize = true;
    /// Grown by the player's text size, a label on a sprite stays inside the sprite, clear of its
    /// rounded corners (a free label, inside the screen's width), and never shrinks below its own size;
    /// a label under another label (its shadow) grows by as much as that one.
    void Draw(RenderContext& ctx) const override;
    /// The pixel size the label is drawn at in this pass.
    float DrawnPixels(const RenderContext& ctx) const;

  private:
    // The size of the text as last measured, measured again only when the string, the pixel size, the
    // text size or the place on screen changes.
    mutable std::string measuredText_;
    mutable float measuredPx_ = -1, measuredBasePx_ = -1, measuredScale_ = -1;
    mutable Vector2 measuredPoint_{-1e9f, -1e9f};
    float BasePixels(const RenderContext& ctx) const;
    mutable const Backend* measuredBy_ = nullptr;
    mutable unsigned long long measuredVersion_ = 0;
    mutable Vector2 measured_;
};

}  // namespace engine
