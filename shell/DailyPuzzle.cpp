#include "shell/DailyPuzzle.h"

#include <cstdint>
#include <numeric>
#include <utility>
#include <vector>

#include "content/Texts_Changer.h"
#include "content/Word_Database.h"
#include "engine/Calendar.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"
#include "shell/DailyRecord.h"
#include "shell/Pages.h"
#include "shell/RefreshQuizSelectionLevels.h"

namespace {

uint64_t Mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// The order of the levels in run `run` of `total` days: a Fisher-Yates shuffle on a fixed hash.
std::vector<int> RunOrder(long long run, int total) {
    std::vector<int> order(total);
    std::iota(order.begin(), order.end(), 0);
    for (int i = total - 1; i > 0; --i) {
        const uint64_t h = Mix(static_cast<uint64_t>(run) * 0x100000001B3ull + static_cast<uint64_t>(i));
        std::swap(order[i], order[static_cast<int>(h % static_cast<uint64_t>(i + 1))]);
    }
    return order;
}

long long FloorDiv(long long a, long long b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

bool Spanish(engine::Engine& engine) {
    return pages::Language(engine) == 1;
}

}  // namespace

int DailyPuzzle::IndexOfDay(int day, int total) {
    if (total <= 1) return 0;
    if (total == 2) return static_cast<int>(((day % 2) + 2) % 2);
    const long long run = FloorDiv(day, total);
    const int k = static_cast<int>(day - run * total);
    std::vector<int> order = RunOrder(run, total);
    // A run may start with the level the one before ended with: then its first two swap. With
    // three levels or more that swap never reaches the run's last day.
    if (k <= 1 && order[0] == RunOrder(run - 1, total)[total - 1]) std::swap(order[0], order[1]);
    return order[k];
}

std::optional<DailyPuzzle::Level> DailyPuzzle::LevelOfDay(engine::Engine& engine, int day) {
    std::vector<std::pair<std::string, int>> records;
    int total = 0;
    if (engine::GameObject* dbs = engine.Find("DATABASES")) {
        for (const auto& child : dbs->children()) {
            const Word_Database* db = child->GetComponent<Word_Database>();
            const int n = db ? static_cast<int>(db->words_List.size()) : 0;
            if (n == 0) continue;
            records.emplace_back(child->name(), n);
            total += n;
        }
    }
    if (total == 0) {
        engine::log::Error("DailyPuzzle: no levels under \"DATABASES\" to choose from");
        return std::nullopt;
    }
    int index = IndexOfDay(day, total);
    for (const auto& [name, n] : records) {
        if (index < n) return Level{name, index};
        index -= n;
    }
    return std::nullopt;
}

int DailyPuzzle::PaySolve(engine::Engine& engine) {
    engine::GameObject* go = engine.Find("DAILY");
    const DailyPuzzle* daily = go ? go->GetComponent<DailyPuzzle>() : nullptr;
    if (!daily) engine::log::Error("DailyPuzzle: no DailyPuzzle on \"DAILY\"; the daily pays nothing");
    return daily_record::RecordSolve(engine.settings(), engine.today(), daily ? daily->dailyReward : 0);
}

void DailyPuzzle::Open() {
    const auto level = LevelOfDay(engine(), engine().today());
    if (!level) return;
    playing.Begin(level->category, level->level);
    pages::MoveCameraAndReload(engine(), pages::kQuizX, "DailyPuzzle");
}

void DailyPuzzle::End() {
    playing.End();
}

void DailyPuzzle::Awake() {
    playing.EndAwayFromQuiz(engine());
}

void DailyPuzzle::Start() {
    const bool es = Spanish(engine());
    const int today = engine().today();
    std::string caption = es ? "Reto diario" : "每日一題";
    if (daily_record::SolvedOn(engine().settings(), today)) caption += " ✔";
    Texts_Changer::SetText(Find("DAILY/buttonDaily/Text"), caption);
    engine::GameObject* title = Find("DAILY/QuizTitle");
    if (!title) return;
    title->SetActive(static_cast<bool>(playing));
    if (!playing) return;
    const engine::calendar::Date d = engine::calendar::DateOf(today);
    // Short, to fit between the back button and the coins on a small phone.
    Texts_Changer::SetText(title, es ? "Reto diario " + std::to_string(d.day) + "/" + std::to_string(d.month)
                                     : "每日一題 " + std::to_string(d.month) + "/" + std::to_string(d.day));
}

void DailyPuzzle::Update() {
    if (pages::ReleasedOnName(engine()) == "buttonDaily") Open();
}
