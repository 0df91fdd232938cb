#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Texture.h"

/// The content record of one quiz category, on a child of "DATABASES"; the child's name is the
/// category's identity (settings-key suffix). Entries "without a value" are empty optionals.
class Word_Database : public engine::Component {
  public:
    static constexpr int kLanguages = 14;
    static constexpr int kTexts = 27;
    using OptText = std::optional<std::string>;

    Word_Database();

    /// Interface texts [language][text number]; always the built-in table, never scene data.
    std::vector<std::vector<std::string>> uiTextsLang;
    int howManyQuizSolvedNeedToUnlock = 0;
    std::vector<OptText> nameOfCategory;
    std::vector<OptText> words_List;
    std::vector<std::optional<engine::Sprite>> image;
    /// A second picture per level for language 1, where its title is not what `image` reads; an
    /// entry without a value (or a shorter array) falls back to `image`.
    std::vector<std::optional<engine::Sprite>> image_language1;
    std::vector<bool> solvedWords;
    int coinsWinedByWord = 5;
    int coinsToShowOneLetter = 2;
    int coinsToSolveWord = 8;
    int startWithCoins = 20;
    bool showInfoLaterOfSolveWord = false;
    std::vector<OptText> languagesName;
    /// Answers of languages 1 to 13.
    std::vector<OptText> language1;
    std::vector<OptText> language2;
    std::vector<OptText> language3;
    std::vector<OptText> language4;
    std::vector<OptText> language5;
    std::vector<OptText> language6;
    std::vector<OptText> language7;
    std::vector<OptText> language8;
    std::vector<OptText> language9;
    std::vector<OptText> language10;
    std::vector<OptText> language11;
    std::vector<OptText> language12;
    std::vector<OptText> language13;
    /// Per level: true where the language-1 answer is another title than the language-0 one.
    std::vector<bool> language1_otherTitle;
    /// Info texts shown after a solve, languages 0 to 13.
    std::vector<OptText> languageInfoWord0;
    std::vector<OptText> languageInfoWord1;
    std::vector<OptText> languageInfoWord2;
    std::vector<OptText> languageInfoWord3;
    std::vector<OptText> languageInfoWord4;
    std::vector<OptText> languageInfoWord5;
    std::vector<OptText> languageInfoWord6;
    std::vector<OptText> languageInfoWord7;
    std::vector<OptText> languageInfoWord8;
    std::vector<OptText> languageInfoWord9;
    std::vector<OptText> languageInfoWord10;
    std::vector<OptText> languageInfoWord11;
    std::vector<OptText> languageInfoWord12;
    std::vector<OptText> languageInfoWord13;

    /// Entry [language, text] of uiTextsLang, or "" (with an error line) outside the table.
    const std::string& UiText(int language, int text) const;
    /// The answer list of a language: words_List for 0, language1 … language13 for 1 to 13, nullptr
    /// for any other number.
    const std::vector<OptText>* AnswersOf(int language) const;
    /// The picture of a level in a language: `image_language1` in language 1 where it has one,
    /// else `image`; an empty optional outside the levels.
    const std::optional<engine::Sprite>& PictureOf(int level, int language) const;
    /// languageInfoWord0 … languageInfoWord13 by language; nullptr for any other number.
    const std::vector<OptText>* InfoTextsOf(int language) const;
    /// The members language1 … language13 (index 0 is words_List).
    static const std::array<std::vector<OptText> Word_Database::*, kLanguages> kAnswerLists;
    /// The members languageInfoWord0 … languageInfoWord13.
    static const std::array<std::vector<OptText> Word_Database::*, kLanguages> kInfoLists;

    /// The interface text table as built for every record.
    static std::vector<std::vector<std::string>> BuildUiTexts();

  protected:
    /// Runs when the record wakes, before any first frame: first-run coins, then the solved flags.
    void Awake() override;

  public:
    /// Puts its class-level values back to their start (engine/ClassValues.h).
    static void ResetClassValues() { missingLikeReported_ = -1; }

  private:
    static long long missingLikeReported_;  // frame of the last report of a missing like button
};
