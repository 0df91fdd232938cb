#pragma once
#include "engine/Component.h"
#include "engine/Ref.h"

/// Keeps one background-music player for the whole run and the menu's music switch ("music").
class Music : public engine::Component {
  public:
    /// "MENU" / "musicButton", found again on every refresh.
    engine::Ref<engine::GameObject> musicButton;
    /// "MusicGameObject", the music player's object, found again on every refresh.
    engine::Ref<engine::GameObject> cameraObj;
    /// The copy kept for the run.
    static engine::Ref<Music> instance;
    static Music* Instance() { return instance.get(); }

    /// Tints the switch and starts or stops the music player from "music".
    void refreshMusic();
    /// Every frame: a release over "musicButton" flips the switch.
    void ButtonClickDetectionToPlaySound();

  protected:
    /// Runs when the component wakes: "music" is created as 1, the switch refreshed; the first copy
    /// is kept across scene loads, later copies remove their object.
    void Awake() override;
    void Update() override;
};
