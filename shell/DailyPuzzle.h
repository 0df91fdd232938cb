#pragma once
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "shell/LevelApart.h"

/// Today's puzzle, opened from the menu's "buttonDaily": one level of all shipped levels, chosen by
/// the local calendar day, played on the quiz page whether its category is open or not. Its solve
/// pays `dailyReward` once per day (daily_record) and touches neither the level's solved flag nor
/// the category counts; next and back lead to the menu. On the object "DAILY", which also carries
/// the menu's daily button and the quiz page's daily title.
class DailyPuzzle : public engine::Component {
  public:
    /// Coins paid by the first solve of each day's puzzle.
    int dailyReward = 10;

    /// The quiz page is showing the daily puzzle.
    static inline LevelApart playing;

    /// A level of all the shipped levels, numbered in the order of the records under "DATABASES".
    struct Level {
        std::string category;
        int level = 0;
    };
    /// Index into `total` levels for a day: every level once in each run of `total` days (a shuffle
    /// fixed by the run's number), never the same on two days running when total > 1. The same on
    /// every build: own arithmetic, no library shuffle.
    static int IndexOfDay(int day, int total);
    /// The level of a day over the records of the loaded scene; nullopt when there are no levels.
    static std::optional<Level> LevelOfDay(engine::Engine& engine, int day);
    /// The daily was solved: records it for today and returns the coins paid (0 after the first
    /// solve of the day, or when the day is not after the last one paid).
    static int PaySolve(engine::Engine& engine);
    /// Opens today's puzzle on the quiz page (a reload).
    void Open();
    /// Leaves the daily: the chosen category and level go back to what they were.
    static void End();

  protected:
    /// Runs when it wakes: a load away from the quiz page ends the daily.
    void Awake() override;
    /// Writes the daily button's caption and, on the daily, the quiz page's title.
    void Start() override;
    /// Taps of the daily button.
    void Update() override;

  public:
    /// Puts its class-level values back to their start (engine/ClassValues.h).
    static void ResetClassValues() { playing.Reset(); }
};
