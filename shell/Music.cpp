#include "shell/Music.h"

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Rendering.h"
#include "engine/SettingsStore.h"
#include "engine/ui/Focus.h"
#include "content/SpokenTexts.h"
#include "shell/Pages.h"
#include "shell/Sounds.h"

engine::Ref<Music> Music::instance;

void Music::Awake() {
    auto& store = engine().settings();
    if (!store.HasKey("music")) store.SetInt("music", 1);
    refreshMusic();
    if (instance && instance.get() != this) {
        Destroy(gameObject());
        return;
    }
    instance = refAs<Music>();
    engine::GameObject* root = gameObject();
    while (root->parent()) root = root->parent();
    engine().DontDestroyOnLoad(root);
}

void Music::Update() {
    // A copy brought in by a reload lives until the end of its first frame; only the kept one toggles.
    if (instance.get() == this) ButtonClickDetectionToPlaySound();
}

void Music::refreshMusic() {
    using namespace shell_colors;
    engine::GameObject* button = Find("MENU/musicButton");
    engine::GameObject* player = Find("MusicGameObject");
    musicButton = button ? button->ref() : engine::Ref<engine::GameObject>();
    cameraObj = player ? player->ref() : engine::Ref<engine::GameObject>();
    const bool on = engine().settings().GetInt("music", 0) == 1;
    if (button) engine::ui::SetAccessibleLabel(*button, spoken::SoundSwitch(pages::Language(engine()), true, on));
    if (auto* sprite = button ? button->GetComponent<engine::SpriteRenderer>() : nullptr) {
        sprite->color = {kSwitchR, kSwitchG, kSwitchB, on ? kSwitchOnAlpha : kSwitchOffAlpha};
    } else {
        engine::log::Error("Music: no sprite \"MENU/musicButton\"");
    }
    auto* source = player ? player->GetComponent<engine::AudioSource>() : nullptr;
    if (!source) {
        engine::log::Error("Music: no audio source on \"MusicGameObject\"");
        return;
    }
    if (!on) {
        source->Stop();
    } else if (!source->isPlaying()) {
        source->Play();
    }
}

void Music::ButtonClickDetectionToPlaySound() {
    if (!engine().input().GetMouseButtonUp()) return;
    engine::RaycastHit2D hit = pages::PointerHit(engine());
    if (!hit || hit.gameObject()->name() != "musicButton") return;
    auto& store = engine().settings();
    store.SetInt("music", store.GetInt("music", 0) == 1 ? 0 : 1);
    refreshMusic();
}
