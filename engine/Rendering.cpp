#include "engine/Rendering.h"

#include <algorithm>
#include <cmath>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/TextLayout.h"

namespace engine {

Vector2 RenderContext::ToScreen(const Vector3& world) const {
    const Vector3 s = mapping.WorldToScreen(world);
    return {s.x, screenHeight - s.y};
}

DrawItem Renderer::MakeQuad(const RenderContext& ctx, Vector2 localSize, Vector2 localOffset,
                            Vector3* worldScale) const {
    const Transform::World w = transform().WorldOf({localOffset.x, localOffset.y, 0});
    const Vector3 scale = w.scale;
    if (worldScale) *worldScale = scale;
    DrawItem item;
    item.objectPath = gameObject()->sharedPath();
    item.center = ctx.ToScreen(w.point);
    item.size = {std::fabs(localSize.x * scale.x) * ctx.pixelsPerUnit,
                 std::fabs(localSize.y * scale.y) * ctx.pixelsPerUnit};
    // Screen y points down, so a counter-clockwise world rotation is clockwise on screen... negated.
    item.rotation = -w.angleZ;
    return item;
}

void SpriteRenderer::Draw(RenderContext& ctx) const {
    DrawItem item;
    if (sprite && sprite->texture) {
        const float ppu = sprite->pixelsPerUnit > 0 ? sprite->pixelsPerUnit : 100.0f;
        item = MakeQuad(ctx, {sprite->rect.width / ppu, sprite->rect.height / ppu});
        item.texture = sprite->texture;
        item.sourceRect = sprite->rect;
    } else {
        Vector3 s;
        item = MakeQuad(ctx, size, {}, &s);
        item.cornerRadius = cornerRadius * std::min(std::fabs(s.x), std::fabs(s.y)) * ctx.pixelsPerUnit;
    }
    item.color = color;
    if (item.color.a <= 0) return;
    ctx.out.push_back(std::move(item));
}

void Material::SetTexture(std::string_view name, std::shared_ptr<Texture2D> tex) {
    if (name != "_MainTex") {
        log::Warning("Material.SetTexture: unknown texture slot \"" + std::string(name) + "\"");
        return;
    }
    mainTexture = std::move(tex);
}

void MeshRenderer::Draw(RenderContext& ctx) const {
    DrawItem item = MakeQuad(ctx, size);
    item.color = material.color;
    if (material.mainTexture) {
        item.texture = material.mainTexture;
        item.sourceRect = {0, 0, static_cast<float>(material.mainTexture->width()),
                           static_cast<float>(material.mainTexture->height())};
    }
    ctx.out.push_back(std::move(item));
}

namespace {

// The screen box (top-left origin) that a label on a sprite keeps to: the sprite less what its rounded
// corners take (a letter on a disc stays inside it), less a margin; for a label on no sprite, the
// screen's width.
constexpr float kLabelMargin = 0.95f;

struct ScreenBox {
    float x0, y0, x1, y1;
};

ScreenBox LabelRoom(const TextMesh& label, const RenderContext& ctx) {
    const GameObject* parent = label.transform().parent();
    const auto* sprite = parent ? parent->GetComponent<SpriteRenderer>() : nullptr;
    if (!sprite) {
        constexpr float kUnbounded = 1e9f;
        return {0, -kUnbounded, static_cast<float>(ctx.engine.screenWidth()), kUnbounded};
    }
    Vector2 size = sprite->size;
    float corner = sprite->cornerRadius;
    if (sprite->sprite && sprite->sprite->texture) {
        const float ppu = sprite->sprite->pixelsPerUnit > 0 ? sprite->sprite->pixelsPerUnit : 100.0f;
        size = {sprite->sprite->rect.width / ppu, sprite->sprite->rect.height / ppu};
        corner = 0;
    }
    // A rounded corner keeps a square of side r(1 - 1/sqrt 2) clear at each end of a diagonal.
    corner = std::clamp(corner, 0.0f, std::min(size.x, size.y) / 2) * (1 - 0.70710678f);
    const Vector3 scale = sprite->transform().lossyScale();
    const Vector2 c = ctx.ToScreen(sprite->transform().position());
    const float hw = (std::fabs(size.x * scale.x) / 2 - corner * std::fabs(scale.x)) * ctx.pixelsPerUnit * kLabelMargin;
    const float hh = (std::fabs(size.y * scale.y) / 2 - corner * std::fabs(scale.y)) * ctx.pixelsPerUnit * kLabelMargin;
    return {c.x - hw, c.y - hh, c.x + hw, c.y + hh};
}

// The centre of a label's text box, placed by its anchor at the object's point.
Vector2 LabelCentre(Vector2 point, TextAnchor anchor, Vector2 measured) {
    const int a = static_cast<int>(anchor);
    const int col = a % 3, row = a / 3;
    return {point.x + static_cast<float>(1 - col) * measured.x / 2,
            point.y + static_cast<float>(1 - row) * measured.y / 2};
}

}  // namespace

float TextMesh::BasePixels(const RenderContext& ctx) const {
    const Transform::World w = transform().WorldOf({0, 0, 0});
    return characterSize * static_cast<float>(fontSize) / 10.0f * std::fabs(w.scale.y) * ctx.pixelsPerUnit;
}

float TextMesh::DrawnPixels(const RenderContext& ctx) const {
    const float basePx = BasePixels(ctx);
    Backend& backend = ctx.engine.backend();
    const float textScale = ctx.engine.textScale();
    const Vector2 point = ctx.ToScreen(transform().WorldOf({0, 0, 0}).point);
    // Only a grown label depends on where it stands (a label that moves is measured once at its size).
    if (measuredBy_ == &backend && measuredVersion_ == backend.measureVersion() && measuredBasePx_ == basePx &&
        measuredScale_ == textScale && (textScale <= 1 || measuredPoint_ == point) && measuredText_ == text)
        return measuredPx_;
    float fontPx = basePx;
    const GameObject* parent = transform().parent();
    const auto* over = parent ? parent->GetComponent<TextMesh>() : nullptr;
    if (!growsWithTextSize) {
    } else if (over && over->BasePixels(ctx) > 0) {
        // A shadow under a label grows with it.
        fontPx = basePx * over->DrawnPixels(ctx) / over->BasePixels(ctx);
    } else {
        // A grown label stays on its sprite: the sprite, not the label, keeps the page's layout.
        const ScreenBox room = LabelRoom(*this, ctx);
        fontPx = ui::GrownTextSize(basePx, basePx * textScale, [&](float px) {
            const Vector2 m = backend.MeasureText(text, px);
            const float lineHeight = backend.MeasureText("字", px).y;
            const float lines = std::max(1.0f, std::round(m.y / std::max(1.0f, lineHeight)));
            const float ink = (lines - 1) * lineHeight + px;
            const Vector2 c = LabelCentre(point, anchor, m);
            return c.x - m.x / 2 >= room.x0 && c.x + m.x / 2 <= room.x1 && c.y - ink / 2 >= room.y0 &&
                   c.y + ink / 2 <= room.y1;
        });
    }
    measured_ = backend.MeasureText(text, fontPx);
    measuredBy_ = &backend;
    measuredVersion_ = backend.measureVersion();
    measuredBasePx_ = basePx;
    measuredScale_ = textScale;
    measuredPoint_ = point;
    measuredPx_ = fontPx;
    measuredText_ = text;
    return fontPx;
}

void TextMesh::Draw(RenderContext& ctx) const {
    if (text.empty() || color.a <= 0) return;
    const Transform::World w = transform().WorldOf({0, 0, 0});
    if (BasePixels(ctx) < 0.5f) return;
    const float fontPx = DrawnPixels(ctx);
    const Vector2 measured = measured_;
    const Vector2 point = ctx.ToScreen(w.point);
    DrawItem item;
    item.kind = DrawItem::Kind::Text;
    item.objectPath = gameObject()->sharedPath();
    item.text = text;
    item.fontPixels = fontPx;
    item.align = alignment;
    item.color = color;
    item.size = measured;
    item.rotation = -w.angleZ;
    // The anchor is the point of the text box placed at the object's position.
    item.center = LabelCentre(point, anchor, measured);
    ctx.out.push_back(std::move(item));
}

}  // namespace engine
