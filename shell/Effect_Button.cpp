#include "shell/Effect_Button.h"

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Rendering.h"
#include "engine/SettingsStore.h"
#include "shell/Sounds.h"

engine::RaycastHit2D Effect_Button::PointerHit(engine::Engine& e) {
    engine::Camera* cam = e.mainCamera();
    if (!cam) {
        engine::log::Error("No main camera to resolve a tap");
        return {};
    }
    const engine::Vector2 screen = e.input().mousePosition();
    const engine::Vector3 world = cam->ScreenToWorldPoint({screen.x, screen.y, 10});
    return e.Raycast({world.x, world.y});
}

void Effect_Button::Start() {
    engine::GameObject* cam = Find("Main Camera");
    cameraAudio = cam ? cam->ref() : engine::Ref<engine::GameObject>();
}

void Effect_Button::ClicDetectionAndSetEffect() {
    auto& input = engine().input();
    if (input.GetMouseButtonDown()) {
        engine::RaycastHit2D hit = PointerHit(engine());
        engine::GameObject* go = hit ? hit.gameObject() : nullptr;
        hitMouseClic = go ? go->ref() : engine::Ref<engine::GameObject>();
        if (auto* sprite = go ? go->GetComponent<engine::SpriteRenderer>() : nullptr) {
            sprite->color.a /= 1.5f;
            if (engine().settings().GetInt("sounds", 0) == 1) {
                Sounds* sounds = cameraAudio ? cameraAudio->GetComponent<Sounds>() : nullptr;
                if (sounds) {
                    sounds->PlayOnce(sounds->buttonClic);
                } else {
                    engine::log::Error("Effect_Button: no Sounds on \"Main Camera\"");
                }
            }
        }
    }
    if (input.GetMouseButtonUp()) {
        if (auto* sprite = hitMouseClic ? hitMouseClic->GetComponent<engine::SpriteRenderer>() : nullptr)
            sprite->color.a *= 1.5f;
    }
}
