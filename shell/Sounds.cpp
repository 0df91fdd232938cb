#include "shell/Sounds.h"

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Rendering.h"
#include "engine/SettingsStore.h"
#include "engine/ui/Focus.h"
#include "content/SpokenTexts.h"
#include "shell/Pages.h"

void Sounds::Awake() {
    auto& store = engine().settings();
    if (!store.HasKey("sounds")) store.SetInt("sounds", 1);
    refreshSounds();
}

void Sounds::refreshSounds() {
    using namespace shell_colors;
    engine::GameObject* button = Find("MENU/soundsButton");
    soundsButton = button ? button->ref() : engine::Ref<engine::GameObject>();
    auto* sprite = button ? button->GetComponent<engine::SpriteRenderer>() : nullptr;
    if (!sprite) {
        engine::log::Error("Sounds: no sprite \"MENU/soundsButton\"");
        return;
    }
    const bool on = engine().settings().GetInt("sounds", 0) == 1;
    engine::ui::SetAccessibleLabel(*button, spoken::SoundSwitch(pages::Language(engine()), false, on));
    sprite->color = {kSwitchR, kSwitchG, kSwitchB, on ? kSwitchOnAlpha : kSwitchOffAlpha};
}

void Sounds::ButtonClickDetectionToPlaySound() {
    if (!engine().input().GetMouseButtonUp()) return;
    engine::RaycastHit2D hit = pages::PointerHit(engine());
    if (!hit || hit.gameObject()->name() != "soundsButton") return;
    auto& store = engine().settings();
    store.SetInt("sounds", store.GetInt("sounds", 0) == 1 ? 0 : 1);
    refreshSounds();
}

void Sounds::PlayOnce(const std::optional<engine::AudioClip>& clip) {
    auto* source = GetComponent<engine::AudioSource>();
    if (!source) {
        engine::log::Error("Sounds: no audio source on \"" + gameObject()->name() + "\"");
    } else if (!clip) {
        engine::log::Error("Sounds: a clip is not set on \"" + gameObject()->name() + "\"");
    } else {
        source->PlayOneShot(*clip);
    }
}
