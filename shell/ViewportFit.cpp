#include "shell/ViewportFit.h"

#include <algorithm>
#include <climits>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"

void AspectUtility::Awake() {
    engine::Camera* c = GetComponent<engine::Camera>();
    if (!c) c = engine().mainCamera();
    if (!c) {
        cam.reset();
        engine::log::Error("No camera available");
        return;
    }
    cam = c->refAs<engine::Camera>();
    wantedAspectRatio = _wantedAspectRatio;
    SetCamera();
}

void AspectUtility::SetCamera() {
    engine::Camera* c = cam.get();
    if (!c) return;
    engine::Engine& e = c->engine();
    if (e.screenHeight() <= 0) {
        engine::log::Error("AspectUtility: the screen has no height");
        return;
    }
    const float current = static_cast<float>(e.screenWidth()) / static_cast<float>(e.screenHeight());
    const float wanted = wantedAspectRatio;
    if (wanted <= 0) {
        engine::log::Error("AspectUtility: the wanted aspect ratio must be above 0");
        return;
    }
    const auto cut = [](float v) { return static_cast<float>(static_cast<int>(v * 100.0f)) / 100.0f; };
    if (cut(current) == cut(wanted)) {
        c->rect = {0, 0, 1, 1};
        if (engine::Camera* bg = backgroundCam.get()) e.Destroy(bg->gameObject());
        backgroundCam.reset();
        return;
    }
    engine::Color barColor;
    if (current > wanted) {
        const float inset = 1.0f - wanted / current;
        c->rect = {inset / 2, 0, 1.0f - inset, 1};
        barColor = {0, 0, 0, 1};
    } else {
        const float inset = 1.0f - current / wanted;
        c->rect = {0, inset, 1, 1};
        barColor = {206.0f / 255, 245.0f / 255, 254.0f / 255, 5.0f / 255};
    }
    if (backgroundCam) return;
    engine::GameObject* go = e.CreateObject("BackgroundCam");
    auto* bg = go->AddComponent<engine::Camera>();
    bg->depth = static_cast<float>(INT_MIN);
    bg->clearWithColor = true;
    bg->backgroundColor = barColor;
    bg->cullingMask = 0;
    backgroundCam = bg->refAs<engine::Camera>();
}

namespace {
struct View {
    float x = 0, y = 0, w = 0, h = 0;
    float W = 0, H = 0;
};
View ViewOf() {
    View v;
    engine::Camera* c = AspectUtility::cam.get();
    if (!c) return v;
    v.x = c->rect.x;
    v.y = c->rect.y;
    v.w = c->rect.width;
    v.h = c->rect.height;
    v.W = static_cast<float>(c->engine().screenWidth());
    v.H = static_cast<float>(c->engine().screenHeight());
    return v;
}
}  // namespace

int AspectUtility::screenWidth() {
    const View v = ViewOf();
    return static_cast<int>(v.w * v.W);
}
int AspectUtility::screenHeight() {
    const View v = ViewOf();
    return static_cast<int>(v.h * v.H);
}
int AspectUtility::xOffset() {
    const View v = ViewOf();
    return static_cast<int>(v.x * v.W);
}
int AspectUtility::yOffset() {
    const View v = ViewOf();
    return static_cast<int>(v.y * v.H);
}
engine::Rect AspectUtility::screenRect() {
    const View v = ViewOf();
    return {v.x * v.W, v.y * v.H, v.w * v.W, v.h * v.H};
}
engine::Vector3 AspectUtility::mousePosition() {
    engine::Camera* c = cam.get();
    if (!c) return {};
    const engine::Vector2 p = c->engine().input().mousePosition();
    return {p.x - static_cast<float>(xOffset()), p.y - static_cast<float>(yOffset()), 0};
}
engine::Vector2 AspectUtility::guiMousePosition() {
    engine::Camera* c = cam.get();
    if (!c) return {};
    const View v = ViewOf();
    const engine::Vector2 p = c->engine().input().mousePosition();
    return {std::clamp(p.x, v.x * v.W, v.x * v.W + v.w * v.W),
            std::clamp(p.y, v.y * v.H, v.y * v.H + v.h * v.H)};
}
