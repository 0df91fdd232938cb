#include <set>

#include "ShellFixture.h"
#include "content/Word_Database.h"
#include "engine/Calendar.h"
#include "engine/Physics2D.h"
#include "engine/Rendering.h"
#include "engine/Replay.h"
#include "engine/Utf8.h"
#include "shell/DailyPuzzle.h"
#include "shell/DailyRecord.h"
#include "shell/Drawn.h"
#include "shell/FirstRunGuide.h"
#include "shell/Pages.h"

namespace {

constexpr int kChristmas = 20812;  // 2026-12-25

struct DailyRun : ShellRun {
    /// Loads the shipped scene on the menu and runs its first frame.
    bool OnMenu() {
        RefreshQuizSelectionLevels::levelSelected = -1;
        if (!LoadShipped()) return false;
        pages::MoveCameraAndReload(e(), pages::kMenuX, "test");
        h.Step();
        h.Step();
        return true;
    }
    /// Taps the menu's daily button and lets the quiz page build.
    void OpenDaily() {
        Tap("DAILY/buttonDaily");
        h.Step();
        h.Step();
    }
    int Coins() { return store().GetInt("coinsPlayer"); }
    int SolvedFlags() {
        int n = 0;
        for (auto* db : e().FindObjectsOfType<Word_Database>())
            for (bool b : db->solvedWords) n += b ? 1 : 0;
        return n;
    }
};

}  // namespace

TEST(DailyPuzzle, NoLevelComesTwoDaysRunningAndEachComesOnceARun) {
    for (int total : {2, 3, 7, 167}) {
        for (int first : {-3 * total - 1, 0, kChristmas}) {
            std::set<int> seen;
            for (int day = first; day < first + 3 * total; ++day) {
                const int today = DailyPuzzle::IndexOfDay(day, total);
                ASSERT_GE(today, 0);
                ASSERT_LT(today, total);
                ASSERT_NE(today, DailyPuzzle::IndexOfDay(day - 1, total)) << total << " " << day;
            }
            const long long run = (kChristmas / total) * total;
            for (long long day = run; day < run + total; ++day)
                seen.insert(DailyPuzzle::IndexOfDay(static_cast<int>(day), total));
            EXPECT_EQ(static_cast<int>(seen.size()), total);
        }
    }
    EXPECT_EQ(DailyPuzzle::IndexOfDay(kChristmas, 1), 0);
    EXPECT_EQ(DailyPuzzle::IndexOfDay(kChristmas, 0), 0);
}

TEST(DailyPuzzle, TheSameLevelForADayInTwoFreshStores) {
    std::vector<std::pair<std::string, int>> chosen;
    for (int run = 0; run < 2; ++run) {
        DailyRun r;
        r.e().SetToday(kChristmas);
        ASSERT_TRUE(r.OnMenu());
        r.OpenDaily();
        EXPECT_EQ(r.CameraX(), pages::kQuizX);
        EXPECT_TRUE(DailyPuzzle::playing);
        chosen.emplace_back(RefreshQuizSelectionLevels::selectedCategory, RefreshQuizSelectionLevels::levelSelected);
        EXPECT_EQ(r.gc()->wordDB->gameObject()->name(), chosen.back().first);
        EXPECT_EQ(r.Text("DAILY/QuizTitle"), "每日一題 12/25");
    }
    EXPECT_EQ(chosen[0], chosen[1]);
    DailyRun r;
    ASSERT_TRUE(r.OnMenu());
    const auto next = DailyPuzzle::LevelOfDay(r.e(), kChristmas + 1);
    ASSERT_TRUE(next);
    EXPECT_NE(std::make_pair(next->category, next->level), chosen[0]);
}

TEST(DailyPuzzle, ASolvePaysOnceADayAndLeavesTheLevelPagesAlone) {
    DailyRun r;
    r.e().SetToday(kChristmas);
    RefreshQuizSelectionLevels::selectedCategory = "KoreanDramas";
    ASSERT_TRUE(r.OnMenu());
    RefreshQuizSelectionLevels::levelSelected = 3;
    r.OpenDaily();
    const int before = r.Coins();
    r.SpellAnswer();
    EXPECT_EQ(r.Coins(), before + 10);
    EXPECT_EQ(r.Text("Congratulations(Clone)/TextCoins"), "+10");
    EXPECT_EQ(r.SolvedFlags(), 0);
    EXPECT_EQ(r.store().GetInt("dailyLastSolvedDay"), kChristmas);
    // Next leads to the menu, and the choice of category and level is as it was.
    r.Tap("Congratulations(Clone)/Canvas/ButtonNext");
    r.h.Step();
    EXPECT_EQ(r.CameraX(), pages::kMenuX);
    EXPECT_FALSE(DailyPuzzle::playing);
    EXPECT_EQ(RefreshQuizSelectionLevels::selectedCategory, "KoreanDramas");
    EXPECT_EQ(RefreshQuizSelectionLevels::levelSelected, 3);
    EXPECT_EQ(r.Text("DAILY/buttonDaily/Text"), "每日一題 ✔");
    EXPECT_EQ(r.SolvedFlags(), 0);

    // The same day again pays nothing; the back key leads to the menu too.
    r.OpenDaily();
    r.SpellAnswer();
    EXPECT_EQ(r.Coins(), before + 10);
    EXPECT_EQ(r.Text("Congratulations(Clone)/TextCoins"), "+0");
    r.e().input().BackKeyReleased();
    r.h.Step();
    r.h.Step();
    EXPECT_EQ(r.CameraX(), pages::kMenuX);
    EXPECT_EQ(r.ErrorLines(), 0);
}

TEST(DailyPuzzle, AStreakOverThreeDaysAMissedDayAndAClockSetBack) {
    DailyRun r;
    ASSERT_TRUE(r.OnMenu());
    auto& s = r.store();
    struct Step {
        int day;  // days after Christmas
        int paid, streak, best;
    };
    const Step steps[] = {
        {0, 10, 1, 1}, {1, 10, 2, 2}, {2, 10, 3, 3},  // three days in a row
        {4, 10, 1, 3},                                // a missed day starts again
        {1, 0, 1, 3},                                 // the clock set back: nothing paid, nothing broken
        {5, 10, 2, 3},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.day);
        r.e().SetToday(kChristmas + st.day);
        ASSERT_TRUE(r.OnMenu());
        const int coins = r.Coins();
        r.OpenDaily();
        r.SpellAnswer();
        EXPECT_EQ(r.Coins() - coins, st.paid);
        EXPECT_EQ(daily_record::CurrentStreak(s, kChristmas + st.day), st.streak);
        EXPECT_EQ(daily_record::BestStreak(s), st.best);
    }
    EXPECT_EQ(daily_record::SolvedDays(s),
              (std::vector<int>{kChristmas, kChristmas + 1, kChristmas + 2, kChristmas + 4, kChristmas + 5}));
    EXPECT_EQ(daily_record::CurrentStreak(s, kChristmas + 6), 2);
    EXPECT_EQ(daily_record::CurrentStreak(s, kChristmas + 7), 0);
    EXPECT_EQ(daily_record::CurrentStreak(s, kChristmas), 2);  // set back: the streak still stands
    EXPECT_EQ(r.SolvedFlags(), 0);
}

TEST(DailyPuzzle, TheStatsPageShowsTheStreakTheCalendarAndTheCounts) {
    DailyRun r;
    r.e().SetToday(kChristmas);
    ASSERT_TRUE(r.OnMenu());
    r.OpenDaily();
    // The whole answer bought: 8 spent and, in the same frame, the daily's 10 earned.
    r.Tap("GAME/HelpSolveWord");
    r.Tap("AreYouSureWindow(Clone)/ButtonOk");
    ASSERT_TRUE(r.gc()->win);
    r.h.Step();
    r.Tap("Congratulations(Clone)/Canvas/ButtonNext");
    r.h.Step();
    r.Tap("DAILY/buttonStats");
    r.h.Step();
    r.h.Step();
    EXPECT_EQ(r.CameraX(), pages::kStatsX);
    EXPECT_EQ(r.Text("STATS/StreakCurrent/Value"), "🔥 1");
    EXPECT_EQ(r.Text("STATS/StreakBest/Value"), "🔥 1");
    EXPECT_EQ(r.Text("STATS/CoinsEarned/Value"), "10");
    EXPECT_EQ(r.Text("STATS/CoinsSpent/Value"), "8");
    EXPECT_EQ(r.Text("STATS/HintsBought/Value"), "1");
    const auto color = [&](const std::string& day) {
        engine::GameObject* cell = r.Find("STATS/Calendar/Day" + day);
        return cell ? cell->GetComponent<engine::SpriteRenderer>()->color : engine::Color{0, 0, 0, 0};
    };
    EXPECT_EQ(color("2026-12-25"), drawn::Hex("#7A5CC7"));
    EXPECT_NE(color("2026-12-24"), drawn::Hex("#7A5CC7"));
    EXPECT_NE(r.Find("STATS/Calendar/Day2026-11-23"), nullptr);  // the Monday five weeks back
    EXPECT_EQ(r.Find("STATS/Calendar/Day2026-11-22"), nullptr);
    EXPECT_NE(r.Find("STATS/Calendar/Day2026-12-25/Today"), nullptr);
    // The count follows the shipped content, which grows by appended levels.
    engine::GameObject* korean = r.Find("DATABASES/KoreanDramas");
    ASSERT_NE(korean, nullptr);
    const auto* record = korean->GetComponent<Word_Database>();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(r.Text("STATS/CategoryKoreanDramas/Text"),
              "韓劇  0/" + std::to_string(record->words_List.size()));
    r.e().input().BackKeyReleased();
    r.h.Step();
    EXPECT_EQ(r.CameraX(), pages::kMenuX);
}

TEST(DailyGift, OfferedBelowALetterHintAndCollectedOnceADay) {
    DailyRun r;
    r.e().SetToday(kChristmas);
    r.store().SetInt("coinsPlayer", 1);
    ASSERT_TRUE(r.OnMenu());
    engine::GameObject* note = r.Find("DAILY/GiftNote");
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->activeSelf());
    EXPECT_EQ(r.Text("DAILY/GiftNote/Detail"), "點一下領取 +1 金幣");
    r.h.StepSeconds(5);
    EXPECT_EQ(r.Coins(), 1);  // nothing without the tap
    r.Tap("DAILY/GiftNote");
    r.h.Step();
    EXPECT_EQ(r.Coins(), 2);
    EXPECT_FALSE(note->activeSelf());
    EXPECT_EQ(r.Text("MENU/CoinsInGame-Menu/TotalCoinsPlayerMenu"), "2");

    struct Case {
        int day;
        int coins;
        bool offered;
    };
    const Case cases[] = {
        {kChristmas, 0, false},      // collected today already
        {kChristmas - 3, 0, false},  // a clock set back
        {kChristmas + 1, 2, false},  // enough for a letter
        {kChristmas + 1, 0, true},   // the next day
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day);
        r.e().SetToday(c.day);
        r.store().SetInt("coinsPlayer", c.coins);
        ASSERT_TRUE(r.OnMenu());
        EXPECT_EQ(r.Find("DAILY/GiftNote")->activeSelf(), c.offered);
    }
    r.store().SetInt("numberLanguae", 1);
    ASSERT_TRUE(r.OnMenu());
    EXPECT_EQ(r.Text("DAILY/GiftNote/Detail"), "Toca para recibir +2 monedas");
    const int earned = r.store().GetInt("statsCoinsEarned");
    r.Tap("DAILY/GiftNote");
    r.h.Step();
    EXPECT_EQ(r.Coins(), 2);
    EXPECT_EQ(r.store().GetInt("dailyGiftDay"), kChristmas + 1);
    EXPECT_EQ(r.store().GetInt("statsCoinsEarned"), earned + 2);
}

TEST(FirstRunGuide, ShownOnceOverTheMenuAndNeverAgain) {
    for (const bool skip : {false, true}) {
        SCOPED_TRACE(skip);
        DailyRun r;
        FirstRunGuide::showOnFirstStart = true;
        ASSERT_TRUE(r.OnMenu());
        ASSERT_NE(r.Find("DAILY/Guide"), nullptr);
        EXPECT_EQ(r.Text("DAILY/Guide/GuideCard/Count"), "1 / 3");
        // The guide covers the menu: its buttons do nothing.
        r.Tap("MENU/buttonPlay");
        r.h.Step();
        EXPECT_EQ(r.CameraX(), pages::kMenuX);
        if (skip) {
            r.Tap("DAILY/Guide/GuideCard/GuideSkip");
        } else {
            for (const char* count : {"2 / 3", "3 / 3"}) {
                r.Tap("DAILY/Guide/GuideCard/GuideNext");
                EXPECT_EQ(r.Text("DAILY/Guide/GuideCard/Count"), count);
            }
            EXPECT_EQ(r.Text("DAILY/Guide/GuideCard/GuideNext/Text"), "開始玩");
            r.Tap("DAILY/Guide/GuideCard/GuideNext");
        }
        r.h.Step();
        EXPECT_EQ(r.Find("DAILY/Guide"), nullptr);
        EXPECT_EQ(r.store().GetInt("guideSeen"), 1);
        ASSERT_TRUE(r.OnMenu());
        EXPECT_EQ(r.Find("DAILY/Guide"), nullptr);
        r.Tap("MENU/buttonPlay");
        r.h.Step();
        EXPECT_EQ(r.CameraX(), pages::kCategoriesX);
        FirstRunGuide::showOnFirstStart = false;
    }
    // Off (tests, replays, the phone test): never shown.
    DailyRun r;
    ASSERT_TRUE(r.OnMenu());
    EXPECT_EQ(r.Find("DAILY/Guide"), nullptr);
}

TEST(DailyRecord, DamagedEntriesAreSaidAndReadAsFarAsTheyGo) {
    struct Case {
        const char* key;
        const char* text;  // a text entry, or nullptr for the integer below
        int value;
        std::vector<int> days;
        int streak;
    };
    const Case cases[] = {
        {"dailySolvedDays", "20810,x,20811", 0, {20810}, 3},
        {"dailySolvedDays", "99999999999999", 0, {}, 3},
        {"dailySolvedDays", ",", 0, {}, 3},
        {"dailyStreak", nullptr, -4, {20811}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        auto store = engine::SettingsStore::CreateInMemory();
        store->SetInt("dailyLastSolvedDay", 20811);
        store->SetInt("dailyStreak", 3);
        store->SetString("dailySolvedDays", "20811");
        if (c.text)
            store->SetString(c.key, c.text);
        else
            store->SetInt(c.key, c.value);
        const int errors = engine::log::Count(engine::LogLevel::Error);
        EXPECT_EQ(daily_record::SolvedDays(*store), c.days);
        EXPECT_EQ(daily_record::CurrentStreak(*store, 20812), c.streak);
        EXPECT_EQ(engine::log::Count(engine::LogLevel::Error) - errors, 1);
        // The next day's solve goes on from what could be read.
        EXPECT_EQ(daily_record::RecordSolve(*store, 20812, 10), 10);
        EXPECT_EQ(daily_record::CurrentStreak(*store, 20812), c.streak + 1);
    }
}

TEST(DailyPuzzle, TheShippedReplayPlaysTheDailyOfItsDay) {
    DailyRun r;
    std::string error;
    auto replay = engine::Replay::Load(r.e().dataDir() + "/replays/daily.replay", error);
    ASSERT_TRUE(replay) << error;
    ASSERT_TRUE(r.OnMenu());
    const int coins = r.Coins();
    engine::ReplayPlayer player(std::move(*replay));
    for (int frame = 0; frame < 2000 && !player.finished() && !player.quitRequested(); ++frame) {
        player.BeforeFrame(r.e(), 1.0f / 60);
        r.h.Step();
    }
    EXPECT_TRUE(player.quitRequested());
    EXPECT_EQ(r.store().GetInt("dailyLastSolvedDay"), kChristmas);
    EXPECT_EQ(r.store().GetInt("dailyStreak"), 1);
    EXPECT_EQ(r.Coins(), coins - 8 + 10);
    EXPECT_EQ(r.CameraX(), pages::kMenuX);
    EXPECT_EQ(r.ErrorLines(), 0);
}
