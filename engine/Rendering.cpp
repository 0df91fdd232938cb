#include "engine/Rendering.h"

#include <algorithm>
#include <cmath>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"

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

void TextMesh::Draw(RenderContext& ctx) const {
    if (text.empty() || color.a <= 0) return;
    const Transform::World w = transform().WorldOf({0, 0, 0});
    const float lineWorld = characterSize * static_cast<float>(fontSize) / 10.0f;
    const float fontPx = lineWorld * std::fabs(w.scale.y) * ctx.pixelsPerUnit;
    if (fontPx < 0.5f) return;
    Backend& backend = ctx.engine.backend();
    if (measuredBy_ != &backend || measuredVersion_ != backend.measureVersion() || measuredPx_ != fontPx ||
        measuredText_ != text) {
        measured_ = backend.MeasureText(text, fontPx);
        measuredBy_ = &backend;
        measuredVersion_ = backend.measureVersion();
        measuredPx_ = fontPx;
        measuredText_ = text;
    }
    const Vector2 measured = measured_;
    DrawItem item;
    item.kind = DrawItem::Kind::Text;
    item.objectPath = gameObject()->sharedPath();
    item.text = text;
    item.fontPixels = fontPx;
    item.align = alignment;
    item.color = color;
    item.size = measured;
    item.rotation = -w.angleZ;
    Vector2 c = ctx.ToScreen(w.point);
    const int a = static_cast<int>(anchor);
    const int col = a % 3, row = a / 3;
    // The anchor is the point of the text box placed at the object's position.
    c.x += static_cast<float>(1 - col) * measured.x / 2;
    c.y += static_cast<float>(1 - row) * measured.y / 2;
    item.center = c;
    ctx.out.push_back(std::move(item));
}

}  // namespace engine
