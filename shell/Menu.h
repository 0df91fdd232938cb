#pragma once
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Math.h"
#include "engine/Ref.h"

/// The menu page: the language panel, the one-time social-page reward, and the menu's buttons.
class Menu : public engine::Component {
  public:
    /// Where the first language button of an opened panel goes; the next ones stack 0.7 higher.
    static constexpr engine::Vector3 kFirstButton{-33.362f, -3.783f, -1.72f};

    /// One language button, with a child "LanguageText".
    engine::TemplateRef languageButton;
    /// The darkening background behind the panel; its copy is found as "ObscureBackground(Clone)".
    engine::TemplateRef obscuredBackGround;
    engine::Vector3 positionButton = kFirstButton;
    /// Slot i holds the button of language i while the panel is open (empty for the current one).
    std::vector<engine::Ref<engine::GameObject>> instantiatedButtons;
    bool showLanguageButtons = false;
    std::string actualLanguage;
    bool refreshCoinsForFacebookLike = false;
    float timerRefreshCoins = 0;
    int coinsByLikeFb = 0;
    std::string urlFbPage;
    std::string urlWebPage;

    Menu();
    /// Reads "language" (writing the first language name when absent) and shows it.
    void LoadLanguage();
    /// Handles a release of the pointer in this frame over one of the menu's objects.
    void ClicDetections();
    /// Closes the panel and writes every caption again in the stored language.
    void CloseLanguages();

  protected:
    /// Runs when the component wakes, before any first frame.
    void Awake() override { LoadLanguage(); }
    /// Sizes the panel's slots and writes the like button's caption.
    void Start() override;
    /// Taps, then the coin refresh 3 s after the like reward.
    void Update() override;

  private:
    void OpenLanguages();
    std::vector<std::string> LanguageNames() const;
};
