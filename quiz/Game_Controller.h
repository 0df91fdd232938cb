#pragma once
#include <array>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "content/Word_Database.h"
#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Texture.h"

/// Runs one level of the picture quiz on the object "Game_Controller": builds it from the chosen
/// category and level, takes letter and slot taps, checks the answer, sells hints and pays rewards.
class Game_Controller : public engine::Component {
  public:
    /// The vibrator's pulses that go with the wrong-answer and solve sounds (off with them).
    static constexpr int kWrongPulseMs = 80, kSolvePulseMs = 40;
    static constexpr int kPoolSize = 24;
    /// Fill letters for answers written in Latin letters (Spanish): Chinese fill letters beside them
    /// would give the answer away. Capitals, Ñ and the accented vowels Spanish titles use; a Spanish
    /// answer may hold only these, spaces and a slash.
    static constexpr std::array<const char*, 33> kLatinFillLetters = {
        "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "Ñ", "O", "P",
        "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "Á", "É", "Í", "Ó", "Ú", "Ü"};

    /// Coin balance the counters showed last.
    int temp = 0;
    /// The answer; before a level is chosen, the scene's value.
    std::string word = "Don't change";
    std::string playerAnswer;
    /// The answer, one UTF-16 unit per entry.
    std::vector<std::string> separedWord;
    /// Layout cursor for buttons and slots.
    engine::Vector2 position{0, 0};
    engine::TemplateRef buttonTemplate;
    engine::TemplateRef buttonAnswerTemplate;
    /// The letter pool: the text of each button.
    std::vector<std::optional<std::string>> allLetters;
    /// The fill letters of answers written in Chinese characters.
    std::vector<std::string> alphabet;
    /// The fill letters of answers that hold a Latin letter (Spanish): capitals, Ñ, accented vowels.
    std::vector<std::string> latinAlphabet;
    int Xposition = 0;
    bool slashFounded = false;
    int positionSlash = 0;
    /// The letter buttons, in pool order.
    std::vector<engine::Ref<engine::GameObject>> instanciedButtons;
    /// One per answer position; empty where the answer has a space or a slash.
    std::vector<engine::Ref<engine::GameObject>> instanciedAnswerFields;
    bool win = false;
    engine::Ref<engine::GameObject> buttonNext;
    /// Answer positions counted as filled: letters placed plus every space and the first slash.
    int lettersPressed = 0;
    std::vector<std::string> playerAnswerArray;
    /// Name of the hint button whose confirmation window is open.
    std::string buttonClicked;
    engine::TemplateRef AreYouSureWindow;
    engine::Ref<Word_Database> wordDB;
    engine::Ref<engine::GameObject> coinsPlayerGame;
    engine::Ref<engine::GameObject> coinsPlayerMenu;
    engine::TemplateRef particleCoins;
    /// Request for the coin effect after a reward; cleared by ShowCoinsLogs in the same frame.
    static bool addCoinsLog;
    /// Request for the coin effect after a purchase.
    bool quitCoinsLog = false;
    engine::TemplateRef congratulations;
    engine::TemplateRef congratsAllLevelsDone;
    engine::Ref<engine::GameObject> cameraObj;

    Game_Controller();

    /// Builds the level. Runs at the first frame, after every record's wake step.
    void StartLevel();
    void findObjectsOfVariables();
    /// Takes the answer and shows the picture; false when the level has no picture (set-up stops).
    bool setImageAndWord();
    /// The picture as a texture of its own (the atlas itself when it covers the whole width);
    /// nullptr with an error line when the picture is absent.
    std::shared_ptr<engine::Texture2D> textureFromSprite(const std::optional<engine::Sprite>& picture);
    void SepareWord();
    void CombineLetters();
    void ArraySpaceFilling();
    void InstanciateButtons();
    void veryLongWordCheck();
    void AnswerFields();
    /// Writes the balance ("coinsPlayer") into both coin counters.
    void RefreshBoardCoins();
    /// Resolves this frame's release, then this frame's press, by the name of the object hit.
    void ClicDetections();
    /// Solves the level when the slots spell the answer; plays the wrong-answer feedback when full.
    void ChecksWinOrLose();
    /// Buys the whole answer.
    void HelpSolveWord();
    /// Buys one letter at a random empty slot; buys nothing when no slot is empty.
    void HelpAddLetter();
    /// Plays the coin effects requested this frame.
    void ShowCoinsLogs();
    /// A continuation that waits for the end of the frame and does nothing else.
    void CROneStepSharing();

    /// Reseeds the generator behind the pool shuffle, fill letters and letter hints.
    static void Seed(unsigned seed);

  protected:
    void Start() override {
        StartLevel();
        NameSlotsForScreenReaders();
    }
    void OnDestroy() override;
    /// Coin sync, taps, keyboard entry, coin effects, in this order.
    void Update() override;

  private:
    int Coins();
    int Language();
    engine::GameObject* SlotAt(int i) const;
    static std::string LetterOf(const engine::GameObject* go);
    void PlaceLetter(engine::GameObject* button);
    void TakeBack(engine::GameObject* slot);
    void NextLevel();
    void OpenHintWindow(const std::string& button);
    void AnswerWindow(const std::string& button);
    /// Places the answer's letter at r as a bought letter: slot filled, tinted and locked, the first
    /// enabled button with that letter taken, the count raised. No charge, no check.
    void RevealLetter(int r);
    /// Places the letters bought on this level before (a page change or a restart ago).
    void RestorePaidLetters();
    void WinSteps();
    void WrongSteps();
    /// Levels solved in every category of "DATABASES".
    int TotalSolved();
    /// Tells the screen reader of each category that a count of solved levels from solvedBefore
    /// (not included) to solvedAfter opens.
    void AnnounceCategoriesOpened(int solvedBefore, int solvedAfter);
    /// Says a wrong answer in a word beside the shake and the red (which calm motion leaves out, and
    /// which not every player tells apart): "GAME/WrongAnswer" shows it until a letter is taken back.
    void ShowWrongAnswer(bool show);
    /// A letter typed that is in the pool taps the first enabled button with it (pool order);
    /// Backspace taps the last filled answer slot. One tap at a time, through the keyboard focus.
    void KeyboardEntry();
    /// Answer slots are read as their place and letter ("第 2 格：星", "casilla 2: E").
    void NameSlotsForScreenReaders();
    /// What a typed key taps: a letter button, a slot for "\b", or nullptr.
    engine::GameObject* KeyTarget(const std::string& key) const;
    enum class Clip { BuyHelp, ErrorWord, WinQuiz };
    /// Plays a clip of the camera's Sounds once, when "sounds" holds 1.
    void PlaySound(Clip clip);
    int Units() const { return static_cast<int>(units_.size()); }
    bool IsGap(int i) const { return units_[i] == " " || units_[i] == "/"; }

    std::vector<std::string> units_;  // the answer split into UTF-16 units, set at set-up
    bool reportedNoLastSlot_ = false;
    std::string paidKey_;             // settings key of this level's bought letters; "" without a level
    std::vector<int> paidPositions_;  // answer positions bought on this level, in order
    std::vector<std::string> typedKeys_;  // typed letters ("\b" for Backspace) waiting for their tap
    static std::mt19937& Rng();
};
