#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "shell/LevelApart.h"

class Word_Database;

/// A quiz level passed on to a friend and a wrong answer reported, on the object "SHARE": the share
/// buttons of the quiz page and of the reward panel ("ButtonShare"), the reward panel's
/// "ButtonReport", and a shared link's level opened on the quiz page. A level that is open here opens
/// as it would from its level page; a locked one opens as a challenge, whose solve is kept under
/// "challengeSolved" + category and sets no solved flag, so the level pages stay as they were.
class LevelShare : public engine::Component {
  public:
    /// The quiz page is playing a shared level that is locked here.
    static inline LevelApart challenge;
    /// Settings key prefix of the challenges solved (a boolean array per category, as "completedWords").
    static constexpr const char* kChallengeKey = "challengeSolved";

    /// The text that shares LEVEL of CATEGORY in LANGUAGE (its emoji from the category's picture
    /// source, the answer's length, the game's link); "" with an error line when the level, its answer
    /// or its picture is missing.
    static std::string TextOf(engine::Engine& engine, const std::string& category, int level, int language);

    /// The address a wrong answer is reported to: FORM with the fields as its query when FORM is set,
    /// else a "mailto:" to MAIL with a subject and a body, each field on a line of its own.
    static std::string ReportLink(std::string_view category, int level, std::string_view answer, int language,
                                  std::string_view version, std::string_view mail, std::string_view form);

    /// A level of the loaded scene is open to this player: its category is unlocked by the levels
    /// solved over all categories, and it is the first level, or it or the one before it is solved.
    static bool IsOpen(engine::Engine& engine, const Word_Database& db, int level);

    enum class Opened { Level, Challenge, Refused };
    /// Opens the level that a link's "level" value names ("Words_Database/0") on the quiz page (a
    /// reload at the end of the frame). A value that names no level, or a level the content does not
    /// have, leaves the menu in view, says so in one line on screen and writes one error line.
    static Opened OpenLink(engine::Engine& engine, std::string_view value);

    /// Leaves a challenge: the chosen category and level go back to what they were.
    static void End();

    /// The challenges solved in a category, one flag per level (read from the store).
    static std::vector<bool> ChallengesSolved(engine::Engine& engine, const std::string& category);
    /// Keeps a challenge's solve; the level's solved flag stays as it is.
    static void RecordChallengeSolve(engine::Engine& engine, const Word_Database& db, int level);

    /// Writes the reward panel's share and report captions in LANGUAGE.
    static void LabelRewardPanel(engine::GameObject* panel, int language);

    /// A line on screen for a few seconds, on the page in view, in the stored language.
    static void Say(engine::Engine& engine, const char* chinese, const char* spanish);

  protected:
    /// A load away from the quiz page ends the challenge.
    void Awake() override;
    /// Writes the share button's caption and, on a challenge, the quiz page's title.
    void Start() override;
    /// Taps of the share and report buttons: pressed and released on the same one.
    void Update() override;

  public:
    /// Puts its class-level values back to their start (engine/ClassValues.h).
    static void ResetClassValues() { challenge.Reset(); }

  private:
    void Share();
    void Report();
    std::string pressedName_;  // the object the pointer went down on
    bool panelShown_ = false;  // the reward panel was there at the last frame
    // The tree as it was when the panel was last looked for: it is looked for again only when the
    // tree's shape or a name changed.
    unsigned long long panelSoughtAt_[2] = {0, 0};
};
