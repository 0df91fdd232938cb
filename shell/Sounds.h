#pragma once
#include <optional>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Texture.h"

/// The quiz's four effect clips, and the menu's sounds switch ("sounds": 1 on, anything else off).
/// Sits on "Main Camera" next to the audio source that plays the effects.
class Sounds : public engine::Component {
  public:
    std::optional<engine::AudioClip> buttonClic;
    std::optional<engine::AudioClip> buyHelp;
    std::optional<engine::AudioClip> errorWord;
    std::optional<engine::AudioClip> winQuiz;
    /// "MENU" / "soundsButton", found again on every refresh.
    engine::Ref<engine::GameObject> soundsButton;

    /// Tints the switch with the on or off colour.
    void refreshSounds();
    /// Every frame: a release over "soundsButton" flips the switch.
    void ButtonClickDetectionToPlaySound();
    /// Plays a clip once on this object's audio source; an error line when either is missing. Does
    /// not look at the switch: callers do.
    void PlayOnce(const std::optional<engine::AudioClip>& clip);

  protected:
    /// Runs when the component wakes: "sounds" is created as 1 when absent.
    void Awake() override;
    void Update() override { ButtonClickDetectionToPlaySound(); }
};

/// Switch tints: on (0, 0.757, 0.918, 1), off at opacity 0.25.
namespace shell_colors {
inline constexpr float kSwitchR = 0.0f, kSwitchG = 0.757f, kSwitchB = 0.918f;
inline constexpr float kSwitchOnAlpha = 1.0f, kSwitchOffAlpha = 0.25f;
}  // namespace shell_colors
