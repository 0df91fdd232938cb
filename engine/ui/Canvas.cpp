#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Ui.h"

namespace engine::ui {

bool Canvas::isRootCanvas() const {
    for (GameObject* p = gameObject() ? gameObject()->parent() : nullptr; p; p = p->parent())
        if (p->GetComponent<Canvas>()) return false;
    return true;
}

void Canvas::Draw(RenderContext& ctx) const {
    if (renderMode != RenderMode::WorldSpace || !isRootCanvas()) return;
    UiDrawContext ui(ctx.engine, ctx.out, &ctx.camera);
    EmitCanvas(*gameObject(), ui);
}

void Canvas::UpdateScaleFactor() {
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 ||
        renderMode != RenderMode::ScreenSpaceOverlay)
        return;
    const float w = static_cast<float>(engine().screenWidth()),
                h = static_cast<float>(engine().screenHeight());
    if (w <= 0 || h <= 0) return;
    // Blending in log space keeps a 2x wider and 2x taller screen symmetric.
    const float lw = std::log2(w / referenceResolution.x), lh = std::log2(h / referenceResolution.y);
    scaleFactor = std::exp2(Lerp(lw, lh, Clamp01(matchWidthOrHeight)));
}

}  // namespace engine::ui
