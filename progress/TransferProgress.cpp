#include "progress/TransferProgress.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "content/PlayerPrefsArray.h"
#include "content/Word_Database.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "shell/DailyRecord.h"
#include "shell/Drawn.h"
#include "wordblocks/GameManager.h"

namespace transfer {
namespace {

// A long list of seen ids is cut from the front: only recent codes can come back.
constexpr size_t kMaxSeen = 64;

std::string IdText(uint32_t id) {
    char buf[9];
    std::snprintf(buf, sizeof buf, "%08X", id);
    return buf;
}

std::vector<std::string> SeenIds(engine::SettingsStore& store) {
    std::vector<std::string> ids;
    const std::string text = store.GetString(kSeenCodesKey, "");
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) ids.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return ids;
}

void RememberSeen(engine::SettingsStore& store, uint32_t id) {
    std::vector<std::string> ids = SeenIds(store);
    const std::string mine = IdText(id);
    if (std::find(ids.begin(), ids.end(), mine) != ids.end()) return;
    ids.push_back(mine);
    if (ids.size() > kMaxSeen) ids.erase(ids.begin(), ids.end() - kMaxSeen);
    std::string text;
    for (const auto& s : ids) text += (text.empty() ? "" : ",") + s;
    store.SetString(kSeenCodesKey, text);
}

// The save file's contents, or nothing: no file, or one the word-blocks game will say is damaged.
std::optional<GameManager::SaveContents> ReadSave(const std::string& path) {
    if (path.empty()) return std::nullopt;
    const engine::FileRead read = engine::ReadWholeFile(path);
    if (!read.bytes) return std::nullopt;
    std::string error;
    return GameManager::ParseSave(*read.bytes, error);
}

void AddSaveProgress(Progress& p, const GameManager::SaveContents& save, const std::vector<std::string>& categories) {
    p.wordBlocksHints = save.currentHints;
    for (const std::string& entry : save.completedLevels) {
        const size_t semi = entry.find(';');
        if (semi == std::string::npos) continue;
        const std::string name = entry.substr(0, semi);
        if (std::find(categories.begin(), categories.end(), name) == categories.end()) continue;
        int level = 0;
        bool digits = semi + 1 < entry.size();
        for (size_t k = semi + 1; k < entry.size() && digits; ++k) {
            digits = entry[k] >= '0' && entry[k] <= '9' && level < 100000;
            if (digits) level = level * 10 + (entry[k] - '0');
        }
        if (!digits) continue;
        auto& flags = p.wordBlocksCompleted[name];
        if (flags.size() <= static_cast<size_t>(level)) flags.resize(static_cast<size_t>(level) + 1, false);
        flags[static_cast<size_t>(level)] = true;
    }
}

// Completed levels and hints of a code into the save file; the rest of the file stays as it is. A
// damaged file is left to the word-blocks game, which keeps it aside.
bool WriteSaveProgress(engine::Engine& e, const Progress& merged, const std::vector<std::string>& categories) {
    const std::string path = GameManager::SaveDataPathIn(e.persistentDataDir());
    if (path.empty()) return false;
    std::optional<GameManager::SaveContents> save = ReadSave(path);
    if (!save) {
        if (engine::ReadWholeFile(path).bytes) {
            engine::log::Error("Transfer: " + path + " cannot be read; word-blocks progress is not transferred");
            return false;
        }
        save = GameManager::SaveContents{};
        save->currentHints = merged.wordBlocksHints;
    }
    save->currentHints = std::max(save->currentHints, merged.wordBlocksHints);
    // In the configuration's order, as the game writes them.
    std::vector<std::string> completed;
    for (const std::string& name : categories) {
        const auto it = merged.wordBlocksCompleted.find(name);
        if (it == merged.wordBlocksCompleted.end()) continue;
        for (size_t i = 0; i < it->second.size(); ++i)
            if (it->second[i]) completed.push_back(name + ";" + std::to_string(i));
    }
    for (const std::string& entry : save->completedLevels)
        if (std::find(completed.begin(), completed.end(), entry) == completed.end()) completed.push_back(entry);
    save->completedLevels = completed;
    std::error_code ec;
    std::filesystem::create_directories(e.persistentDataDir(), ec);
    std::string error;
    if (!engine::ReplaceFile(path, GameManager::FormatSave(*save), error)) {
        engine::log::Error("Transfer: word-blocks progress is not written; " + path + " is kept as it was: " + error);
        return false;
    }
    e.PersistentDataChanged();
    return true;
}

// The streak and the daily's days, only where the code changed them (a device with no daily solved
// keeps its store free of them).
void WriteDaily(engine::SettingsStore& store, const Progress& device, const Progress& merged) {
    namespace dr = daily_record;
    if (merged.streakLastDay != device.streakLastDay) store.SetInt(dr::kLastSolvedDay, merged.streakLastDay);
    if (merged.streakCurrent != device.streakCurrent) store.SetInt(dr::kStreak, merged.streakCurrent);
    if (merged.streakBest != device.streakBest) store.SetInt(dr::kBestStreak, merged.streakBest);
    if (merged.dailySolvedDays == device.dailySolvedDays) return;
    std::string text;
    for (int d : merged.dailySolvedDays)
        if (d <= merged.streakLastDay && static_cast<long long>(merged.streakLastDay) - d < dr::kKeptDays)
            text += (text.empty() ? "" : ",") + std::to_string(d);
    store.SetString(dr::kSolvedDays, text);
}

}  // namespace

std::vector<std::string> QuizCategories(engine::Engine& e) {
    std::vector<std::string> names;
    if (engine::GameObject* databases = e.Find("DATABASES"))
        for (const auto& child : databases->children())
            if (child->GetComponent<Word_Database>()) names.push_back(child->name());
    return names;
}

std::vector<std::string> WordBlocksCategories(engine::Engine& e) {
    std::vector<std::string> names;
    const std::string path = e.dataDir() + "/wordblocks/wordblocks.json";
    const engine::FileRead read = engine::ReadWholeFile(path);
    if (!read.bytes) {
        engine::log::Error("Transfer: " + path + " cannot be read" + (read.error.empty() ? "" : ": " + read.error));
        return names;
    }
    const nlohmann::json config = nlohmann::json::parse(*read.bytes, nullptr, false);
    if (config.is_discarded() || !config.contains("categories") || !config["categories"].is_array()) return names;
    for (const auto& c : config["categories"])
        if (c.is_object() && c.contains("name") && c["name"].is_string()) names.push_back(c["name"].get<std::string>());
    return names;
}

std::string TransferLink(std::string_view gameUrl, std::string_view code) {
    std::string url(gameUrl);
    if (const size_t hash = url.find('#'); hash != std::string::npos) url.resize(hash);
    return url + "#transfer=" + std::string(code);
}

std::string CodeOfText(std::string_view text) {
    constexpr std::string_view kMark = "#transfer=";
    if (const size_t at = text.find(kMark); at != std::string_view::npos) text.remove_prefix(at + kMark.size());
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return std::string(text);
}

Progress ReadDevice(engine::Engine& e) {
    auto& store = e.settings();
    Progress p;
    p.coins = store.GetInt("coinsPlayer", 0);
    p.language = store.GetInt("numberLanguae", 0);
    p.music = store.GetInt("music", 1) == 1;
    p.sounds = store.GetInt("sounds", 1) == 1;
    p.streakCurrent = std::max(0, store.GetInt(daily_record::kStreak, 0));
    p.streakBest = daily_record::BestStreak(store);
    p.streakLastDay = std::max(0, store.GetInt(daily_record::kLastSolvedDay, 0));
    p.dailySolvedDays = daily_record::SolvedDays(store);
    for (const std::string& name : QuizCategories(e)) {
        std::vector<bool> flags = PlayerPrefsArray::GetBoolArray(store, "completedWords" + name);
        if (std::find(flags.begin(), flags.end(), true) != flags.end()) p.quizSolved[name] = std::move(flags);
    }
    if (const auto save = ReadSave(GameManager::SaveDataPathIn(e.persistentDataDir())))
        AddSaveProgress(p, *save, WordBlocksCategories(e));
    return p;
}

std::string CodeForDevice(engine::Engine& e) {
    const std::string code = Encode(ReadDevice(e));
    if (const auto d = Decode(code, {}, {})) RememberSeen(e.settings(), d->id);
    return code;
}

ApplyResult ApplyCode(engine::Engine& e, std::string_view code, std::string* why) {
    auto& store = e.settings();
    const std::vector<std::string> blocks = WordBlocksCategories(e);
    std::string error;
    const auto d = Decode(code, QuizCategories(e), blocks, &error);
    if (!d) {
        engine::log::Warning("Transfer: the code is refused: " + error);
        if (why) *why = error;
        return ApplyResult::Refused;
    }
    const std::vector<std::string> seen = SeenIds(store);
    if (std::find(seen.begin(), seen.end(), IdText(d->id)) != seen.end()) {
        engine::log::Info("Transfer: the code was already used on this device; nothing changes");
        return ApplyResult::AlreadySeen;
    }
    const Progress device = ReadDevice(e);
    const Progress merged = MergeFromCode(device, d->progress);
    store.SetInt("coinsPlayer", merged.coins);
    store.SetInt("music", merged.music ? 1 : 0);
    store.SetInt("sounds", merged.sounds ? 1 : 0);
    if (engine::GameObject* words = e.Find("DATABASES/Words_Database"))
        if (auto* db = words->GetComponent<Word_Database>())
            if (merged.language >= 0 && static_cast<size_t>(merged.language) < db->languagesName.size() &&
                db->languagesName[static_cast<size_t>(merged.language)]) {
                store.SetInt("numberLanguae", merged.language);
                store.SetString("language", *db->languagesName[static_cast<size_t>(merged.language)]);
            }
    WriteDaily(store, device, merged);
    for (const auto& [name, flags] : merged.quizSolved) {
        PlayerPrefsArray::SetBoolArray(store, "completedWords" + name, flags);
        store.SetInt("firstTimeToPlay" + name, 1);
    }
    if (merged.wordBlocksCompleted != device.wordBlocksCompleted || merged.wordBlocksHints != device.wordBlocksHints)
        WriteSaveProgress(e, merged, blocks);
    RememberSeen(store, d->id);
    engine::log::Info("Transfer: a code was applied");
    return ApplyResult::Applied;
}

const char* ResultLine(ApplyResult result, int language) {
    static const char* const kLines[3][2] = {
        {"已合併另一台裝置的進度", "Se combinó el progreso de otro dispositivo"},
        {"這組轉移代碼已在此裝置用過，進度未變更", "Este código ya se usó aquí; nada cambió"},
        {"轉移代碼有誤，進度未變更", "El código de transferencia no es válido; nada cambió"},
    };
    const int row = result == ApplyResult::Applied ? 0 : result == ApplyResult::AlreadySeen ? 1 : 2;
    return kLines[row][language == 0 ? 0 : 1];
}

void ShowResult(engine::Engine& e, ApplyResult result) {
    const char* line = ResultLine(result, e.settings().GetInt("numberLanguae", 0));
    float x = 0;
    if (engine::GameObject* cam = e.Find("Main Camera")) x = cam->transform().position().x;
    engine::GameObject* note = drawn::Box(e, nullptr, "TransferNote", {x, -3.2f, -2.0f}, {5.9f, 0.8f},
                                          drawn::Hex("#1B1B1FE6"), 40, 0.3f);
    drawn::Label(e, note, "Text", {0, 0, -0.01f}, line, 0.23f, drawn::Hex("#FFFFFF"), 41);
    e.Destroy(note, 5.0f);
    e.Announce(line);
}

}  // namespace transfer
