#pragma once
#include <string>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Math.h"
#include "engine/Ref.h"

/// The player's reading and motion choices, kept in the settings store and handed to the engine.
namespace player_settings {
/// Text size in percent: 100, 125 or 150 (an integer entry).
inline constexpr const char* kTextSizeKey = "textSize";
/// Calm motion: 1 on, anything else off (an integer entry).
inline constexpr const char* kCalmMotionKey = "calmMotion";
inline constexpr int kTextSizes[] = {100, 125, 150};

/// The stored text size; 100, with one error line per bad value seen, when what is stored is not one
/// of kTextSizes (the stored value is left as it is until the player chooses).
int TextSize(engine::Engine& engine);
/// Whether the player's own calm-motion switch is on.
bool CalmMotion(engine::Engine& engine);
/// Stores a text size (one of kTextSizes; another is refused with an error line) and applies it.
bool SetTextSize(engine::Engine& engine, int percent);
/// Stores the calm-motion switch and applies it.
void SetCalmMotion(engine::Engine& engine, bool calm);
/// Hands both stored choices to the engine (its text scale and its calm switch).
void Apply(engine::Engine& engine);
/// Forgets which bad text size was reported (engine/ClassValues.h).
void ResetClassValues();
}  // namespace player_settings

/// The menu's settings panel: the settings button opens it over the menu; it offers the text sizes and
/// the calm-motion switch, and closes from its own button or its backdrop.
class MenuSettings : public engine::Component {
  public:
    /// The panel; its copy is named "SettingsPanel(Clone)".
    engine::TemplateRef panelTemplate;
    /// Where the panel's copy goes (the menu's centre, in front of its buttons).
    engine::Vector3 panelPosition{-32, 0, -1.5f};

    /// Opens the panel (nothing when it is open).
    void Open();
    /// Closes the panel (nothing when it is closed).
    void Close();
    bool isOpen() const { return panel_.get() != nullptr; }

  protected:
    /// Applies the stored choices and writes the settings button's name.
    void Awake() override;
    /// Taps on the settings button and the panel's controls.
    void Update() override;

  private:
    // Writes the panel's captions and marks in the stored language and choices.
    void Refresh();
    engine::Ref<engine::GameObject> panel_;
};
