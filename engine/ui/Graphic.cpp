#include "engine/ui/Graphic.h"

#include <algorithm>
#include <cmath>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLayout.h"

namespace engine::ui {

UiDrawContext::UiDrawContext(Engine& e, std::vector<DrawItem>& o, const Camera* cam)
    : engine(e),
      out(o),
      camera(cam),
      screenHeight_(static_cast<float>(e.screenHeight())),
      pixelsPerUnit_(cam ? cam->pixelsPerUnit() : 1.0f),
      mapping_(cam ? cam->screenMapping() : Camera::ScreenMapping{}) {
    const Rect& px = mapping_.px;
    viewport = cam ? Rect{px.x, screenHeight_ - px.y - px.height, px.width, px.height}
                   : Rect{0, 0, static_cast<float>(e.screenWidth()), screenHeight_};
}

Vector2 UiDrawContext::ToScreen(const Vector3& world) const {
    const float h = screenHeight_;
    if (!camera) return {world.x, h - world.y};
    const Vector3 s = mapping_.WorldToScreen(world);
    return {s.x, h - s.y};
}

namespace {

Color Multiply(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

Rect RectOf(const Component& c) {
    const auto* rt = c.GetComponent<RectTransform>();
    return rt ? rt->rect() : Rect{};
}

}  // namespace

DrawItem Graphic::MakeQuad(const UiDrawContext& ctx, const Rect& local, Vector3* worldScale) const {
    const Transform::World w =
        transform().WorldOf({local.x + local.width / 2, local.y + local.height / 2, 0});
    const Vector3 scale = w.scale;
    if (worldScale) *worldScale = scale;
    const float ppu = ctx.PixelsPerUnit();
    DrawItem item;
    item.objectPath = gameObject()->sharedPath();
    item.center = ctx.ToScreen(w.point);
    item.size = {std::fabs(local.width * scale.x) * ppu, std::fabs(local.height * scale.y) * ppu};
    // Screen y points down, so the world's counter-clockwise angle is clockwise on screen.
    item.rotation = -w.angleZ;
    item.color = Multiply(color, ctx.tint);
    item.clipped = ctx.clipped;
    item.clip = ctx.clip;
    return item;
}

void Image::Draw(UiDrawContext& ctx) const {
    Rect r = RectOf(*this);
    if (sprite && sprite->texture && preserveAspect && sprite->rect.width > 0 && sprite->rect.height > 0 &&
        r.width > 0 && r.height > 0) {
        const float aspect = sprite->rect.width / sprite->rect.height;
        if (r.width / r.height > aspect) {
            const float w = r.height * aspect;
            r = {r.x + (r.width - w) / 2, r.y, w, r.height};
        } else {
            const float h = r.width / aspect;
            r = {r.x, r.y + (r.height - h) / 2, r.width, h};
        }
    }
    Vector3 s;
    DrawItem item = MakeQuad(ctx, r, &s);
    if (item.color.a <= 0 || item.size.x <= 0 || item.size.y <= 0) return;
    if (sprite && sprite->texture) {
        item.texture = sprite->texture;
        item.sourceRect = sprite->rect;
    } else {
        item.cornerRadius = cornerRadius * std::min(std::fabs(s.x), std::fabs(s.y)) * ctx.PixelsPerUnit();
    }
    ctx.out.push_back(std::move(item));
}

float Image::PreferredSize(int axis) const {
    if (!sprite || !sprite->texture) return -1;
    return axis == 0 ? sprite->rect.width : sprite->rect.height;
}

float Text::DrawnPixels(float unitX, float unitY) const {
    const Rect r = RectOf(*this);
    const float basePx = static_cast<float>(fontSize) * unitY;
    Backend& be = engine().backend();
    const float textScale = engine().textScale();
    const float boxW = wrap ? r.width * unitX : 0;
    const float boxH = r.height * unitY;
    if (measuredBy_ == &be && measuredVersion_ == be.measureVersion() && measuredBasePx_ == basePx &&
        measuredScale_ == textScale && measuredBoxW_ == boxW && measuredBoxH_ == boxH && measuredWrap_ == wrap &&
        measuredText_ == text)
        return measuredPx_;
    const auto measure = [&](std::string_view s, float px) { return be.MeasureText(s, px); };
    // A grown text takes what room its box has: the box, not the text, keeps the page's layout.
    const float fontPx = GrownTextSize(basePx, basePx * textScale, [&](float px) {
        return TextFitsBox(text, px, r.width * unitX, boxH, wrap, measure);
    });
    const auto lines = WrapLines(text, boxW, [&](std::string_view s) { return be.MeasureText(s, fontPx).x; });
    float blockPx = 0;
    for (const auto& l : lines) blockPx += be.MeasureText(l, fontPx).y;
    measuredBy_ = &be;
    measuredVersion_ = be.measureVersion();
    measuredBasePx_ = basePx;
    measuredScale_ = textScale;
    measuredPx_ = fontPx;
    measuredBoxW_ = boxW;
    measuredBoxH_ = boxH;
    measuredWrap_ = wrap;
    measuredText_ = text;
    measuredBlockPx_ = blockPx;
    return fontPx;
}

void Text::Draw(UiDrawContext& ctx) const {
    if (text.empty()) return;
    const Rect r = RectOf(*this);
    const Vector3 scale = transform().lossyScale();
    const float ppu = ctx.PixelsPerUnit();
    const float unitY = std::fabs(scale.y) * ppu;
    if (static_cast<float>(fontSize) * unitY < 0.5f || unitY <= 0) return;
    const float fontPx = DrawnPixels(std::fabs(scale.x) * ppu, unitY);
    const float block = measuredBlockPx_ / unitY;
    const int a = static_cast<int>(alignment);
    const int col = a % 3, row = a / 3;
    const float cy = row == 0 ? r.y + r.height - block / 2 : row == 1 ? r.y + r.height / 2 : r.y + block / 2;
    DrawItem item = MakeQuad(ctx, {r.x, cy - block / 2, r.width, block});
    if (item.color.a <= 0) return;
    item.kind = DrawItem::Kind::Text;
    item.text = text;
    item.fontPixels = fontPx;
    item.align = col == 0 ? TextAlign::Left : col == 1 ? TextAlign::Center : TextAlign::Right;
    item.wrap = wrap;
    ctx.out.push_back(std::move(item));
}

float Text::PreferredSize(int axis) const {
    if (text.empty()) return 0;
    Backend& be = engine().backend();
    const float size = static_cast<float>(fontSize) * engine().textScale();
    const auto measure = [&](std::string_view s) { return be.MeasureText(s, size).x; };
    if (axis == 0) {
        float widest = 0;
        for (const auto& l : WrapLines(text, 0, measure)) widest = std::max(widest, measure(l));
        return widest;
    }
    float h = 0;
    for (const auto& l : WrapLines(text, wrap ? RectOf(*this).width : 0, measure))
        h += be.MeasureText(l, size).y;
    return h;
}

}  // namespace engine::ui
