#include "shell/Stats.h"

#include <algorithm>
#include <string>
#include <vector>

#include "content/Texts_Changer.h"
#include "content/SpokenTexts.h"
#include "content/Word_Database.h"
#include "engine/Calendar.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"
#include "engine/ui/Focus.h"
#include "shell/DailyRecord.h"
#include "shell/Drawn.h"
#include "shell/Pages.h"

namespace {

struct Words {
    const char* title;
    const char* streak;
    const char* best;
    const char* days;  // after a count
    const char* weekdays[7];
    const char* hints;
    const char* earned;
    const char* spent;
    const char* categories;
};

constexpr Words kChinese{"統計",   "連續天數", "最佳紀錄", "天",     {"一", "二", "三", "四", "五", "六", "日"},
                         "已買提示", "賺到金幣", "花掉金幣", "各類別已解"};
constexpr Words kSpanish{"Estadísticas", "Racha",  "Mejor racha", "días", {"L", "M", "X", "J", "V", "S", "D"},
                         "Pistas",       "Ganadas", "Gastadas",   "Resueltos por categoría"};

const engine::Color kInk = drawn::Hex("#3B2F6B");
const engine::Color kPurple = drawn::Hex("#7A5CC7");
const engine::Color kCard = drawn::Hex("#FFFFFF");
const engine::Color kOrange = drawn::Hex("#FF7A59");
const engine::Color kFaint = drawn::Hex("#E6DDF7");

}  // namespace

void Stats::Start() {
    engine::GameObject* cam = Find("Main Camera");
    if (cam && cam->transform().position().x == pages::kStatsX) Build();
}

void Stats::Update() {
    const std::string name = pages::ReleasedOnName(engine());
    if (name == "buttonStats") pages::MoveCameraAndReload(engine(), pages::kStatsX, "Stats");
    if (name == "StatsBack") pages::MoveCameraAndReload(engine(), pages::kMenuX, "Stats");
    daily_record::ObserveCoins(engine().settings());
}

void Stats::Build() {
    engine::Engine& e = engine();
    auto& store = e.settings();
    const int language = pages::Language(e);
    const Words& w = language == 1 ? kSpanish : kChinese;
    const int today = e.today();
    engine::GameObject* page = gameObject();
    Texts_Changer::SetText(Find("STATS/Title"), w.title);

    // Streak: two cards.
    const int current = daily_record::CurrentStreak(store, today);
    const int best = daily_record::BestStreak(store);
    const struct {
        const char* name;
        const char* caption;
        int value;
        float x;
    } cards[] = {{"StreakCurrent", w.streak, current, -1.5f}, {"StreakBest", w.best, best, 1.5f}};
    for (const auto& c : cards) {
        engine::GameObject* card = drawn::Box(e, page, c.name, {c.x, 3.2f, -0.1f}, {2.8f, 1.1f}, kCard, 1, 0.25f);
        drawn::Label(e, card, "Value", {0, 0.15f, -0.01f}, "🔥 " + std::to_string(c.value), 0.42f, kOrange, 2);
        drawn::Label(e, card, "Caption", {0, -0.3f, -0.01f}, c.caption, 0.24f, kInk, 2);
        // Read as the card's caption and count, without the flame.
        if (card) engine::ui::SetAccessibleLabel(*card, std::string(c.caption) + " " + std::to_string(c.value));
    }

    // Calendar: five weeks, Monday first, ending with this week; solved days filled.
    const std::vector<int> solved = daily_record::SolvedDays(store);
    engine::GameObject* calendar = drawn::Box(e, page, "Calendar", {0, 0.95f, -0.1f}, {5.9f, 3.2f}, kCard, 1, 0.25f);
    constexpr float kStep = 0.78f, kTop = 0.95f;
    for (int col = 0; col < 7; ++col)
        drawn::Label(e, calendar, std::string("Weekday") + std::to_string(col),
                     {static_cast<float>(col - 3) * kStep, 1.3f, -0.01f}, w.weekdays[col], 0.22f, kInk, 2);
    const int first = today - engine::calendar::Weekday(today) - 28;
    if (calendar)
        engine::ui::SetAccessibleLabel(
            *calendar, spoken::CalendarSummary(language, 5, static_cast<int>(std::count_if(solved.begin(), solved.end(), [&](int d) {
                                                   return d >= first && d <= today;
                                               }))));
    for (int i = 0; i < 35; ++i) {
        const int day = first + i;
        const bool done = std::binary_search(solved.begin(), solved.end(), day);
        const engine::Vector3 at{static_cast<float>(i % 7 - 3) * kStep, kTop - 0.55f * static_cast<float>(i / 7), -0.01f};
        const std::string name = "Day" + engine::calendar::Format(day);
        engine::Color fill = done ? kPurple : kFaint;
        if (day > today) fill.a = 0.35f;
        engine::GameObject* cell = drawn::Box(e, calendar, name, at, {0.62f, 0.46f}, fill, 2, 0.12f);
        if (day == today) drawn::Box(e, cell, "Today", {0, 0, 0.01f}, {0.72f, 0.56f}, kOrange, 1, 0.16f);
        drawn::Label(e, cell, "Number", {0, 0, -0.01f}, std::to_string(engine::calendar::DateOf(day).day), 0.22f,
                     done ? kCard : kInk, 3);
    }

    // Hints and coins: three small cards.
    const struct {
        const char* name;
        const char* caption;
        const char* key;
        float x;
    } counts[] = {{"HintsBought", w.hints, daily_record::kHintsBought, -2.0f},
                  {"CoinsEarned", w.earned, daily_record::kCoinsEarned, 0},
                  {"CoinsSpent", w.spent, daily_record::kCoinsSpent, 2.0f}};
    for (const auto& c : counts) {
        engine::GameObject* card = drawn::Box(e, page, c.name, {c.x, -1.2f, -0.1f}, {1.85f, 0.95f}, kCard, 1, 0.2f);
        drawn::Label(e, card, "Value", {0, 0.13f, -0.01f}, std::to_string(std::max(0, store.GetInt(c.key, 0))),
                     0.36f, kPurple, 2);
        drawn::Label(e, card, "Caption", {0, -0.27f, -0.01f}, c.caption, 0.2f, kInk, 2);
        if (card)
            engine::ui::SetAccessibleLabel(*card, std::string(c.caption) + " " +
                                                      std::to_string(std::max(0, store.GetInt(c.key, 0))));
    }

    // Levels solved per category, two columns.
    drawn::Label(e, page, "CategoriesTitle", {0, -2.0f, -0.1f}, w.categories, 0.24f, kInk, 2);
    engine::GameObject* dbs = Find("DATABASES");
    if (!dbs) {
        engine::log::Error("Stats: no \"DATABASES\" to count");
        return;
    }
    int row = 0;
    for (const auto& child : dbs->children()) {
        const Word_Database* db = child->GetComponent<Word_Database>();
        if (!db) continue;
        const int solvedCount = static_cast<int>(std::count(db->solvedWords.begin(), db->solvedWords.end(), true));
        const bool named = language >= 0 && language < static_cast<int>(db->nameOfCategory.size()) &&
                           db->nameOfCategory[language];
        const std::string label = (named ? *db->nameOfCategory[language] : child->name()) + "  " +
                                  std::to_string(solvedCount) + "/" + std::to_string(db->solvedWords.size());
        const engine::Vector3 at{row % 2 == 0 ? -1.5f : 1.5f, -2.5f - 0.5f * static_cast<float>(row / 2), -0.1f};
        engine::GameObject* item = drawn::Box(e, page, "Category" + child->name(), at, {2.9f, 0.42f}, kCard, 1, 0.2f);
        drawn::Label(e, item, "Text", {0, 0, -0.01f}, label, 0.2f, kInk, 2);
        if (item) engine::ui::SetAccessibleLabel(*item, label);
        ++row;
    }
}
