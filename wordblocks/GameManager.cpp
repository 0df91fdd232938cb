#include "wordblocks/GameManager.h"

#include <charconv>
#include <filesystem>
#include <limits>
#include <set>

#include "boardgen/Utilities.h"
#include "boardgen/WordBoard.h"
#include "engine/Files.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Utf8.h"
#include "wordblocks/LetterBoard.h"
#include "wordblocks/LetterTile.h"
#include "wordblocks/SaveNode.h"
#include "wordblocks/ScreenUIManager.h"
#include "wordblocks/WordGrid.h"

namespace fs = std::filesystem;

namespace {
// A whole decimal integer, or nothing.
std::optional<int32_t> ParseInt(const std::string& t) {
    int32_t v = 0;
    auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || ptr != t.data() + t.size()) return std::nullopt;
    return v;
}
std::string& PersistentDir() {
    static std::string dir;
    return dir;
}
// Set when a save file could not be read or moved aside: it is never overwritten then.
bool& SavingBlocked() {
    static bool blocked = false;
    return blocked;
}

// A save that fails is said once, not at every found word, until one succeeds again.
bool& SaveFaultSaid() {
    static bool said = false;
    return said;
}

void SaveFailed(const std::string& line) {
    if (SaveFaultSaid()) return;
    SaveFaultSaid() = true;
    engine::log::Error(line);
}

// The text writer copies texts unchanged, so a '"' or '\' in a word, letter, category or board id is
// escaped here (and unescaped by SaveNode); a text without either is written exactly as before.
void EscapeTexts(nlohmann::ordered_json& node) {
    if (node.is_string()) {
        std::string& text = node.get_ref<std::string&>();
        if (text.find_first_of("\"\\") == std::string::npos) return;
        std::string escaped;
        for (char ch : text) {
            if (ch == '"' || ch == '\\') escaped += '\\';
            escaped += ch;
        }
        text = std::move(escaped);
    } else if (node.is_structured()) {
        for (auto& child : node) EscapeTexts(child);
    }
}

// Why a board state of the save cannot be one of a board, or "" when it can. What the letter board
// and the word grid are built from is checked: the side, the hint index, the tile states and letters.
std::string BoardStateProblem(const SaveNode& node) {
    const std::string where = "the board \"" + node["wordBoardId"].AsText() + "\" has ";
    const std::string& sizeText = node["wordBoardSize"].AsText();
    const auto size = ParseInt(sizeText);
    if (!size || *size < 1 || *size > LetterBoard::kMaxBoardSize)
        return where + "the size \"" + sizeText + "\", not a side from 1 to " +
               std::to_string(LetterBoard::kMaxBoardSize);
    const size_t words = node["words"].Count();
    const std::string& hintText = node["nextHintIndex"].AsText();
    const auto hint = hintText.empty() ? std::optional<int32_t>(0) : ParseInt(hintText);
    if (!hint || *hint < 0 || (*hint > 0 && static_cast<size_t>(*hint) >= words))
        return where + "the hint index \"" + hintText + "\", not one of its " + std::to_string(words) +
               " words";
    const SaveNode& states = node["tileStates"];
    for (size_t i = 0; i < states.Count(); ++i) {
        const auto v = ParseInt(states[i].AsText());
        if (!v || *v < 0 || *v > 2)
            return where + "the tile state \"" + states[i].AsText() + "\" at " + std::to_string(i) +
                   ", not 0, 1 or 2";
    }
    const SaveNode& letters = node["tileLetters"];
    for (size_t i = 0; i < letters.Count(); ++i)
        if (engine::utf8::ToUtf16(letters[i].AsText()).size() != 1)
            return where + "the tile letter \"" + letters[i].AsText() + "\" at " + std::to_string(i) +
                   ", not one character";
    return {};
}
}  // namespace

std::string engine::FieldCodec<CategoryInfo>::Read(const Json& j, CategoryInfo& out, LoadContext& ctx) {
    if (!j.is_object()) return "expected a category object";
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const Json& v = it.value();
        if (key == "name" || key == "description" || key == "icon") {
            if (!v.is_string()) return "\"" + key + "\" must be a text";
            std::string s = v.get<std::string>();
            if (key == "name") out.name = s;
            if (key == "description") out.description = s;
            if (key == "icon") {
                out.iconName = s;
                // A plain name ("icon_food") has no picture; a file name is loaded.
                if (s.find('.') != std::string::npos) {
                    if (auto sp = ctx.engine.LoadSprite(s))
                        out.icon = *sp;
                    else
                        return "icon \"" + s + "\" does not load";
                }
            }
        } else if (key == "displayName" || key == "displayDescription") {
            if (!v.is_array()) return "\"" + key + "\" must be an array of texts";
            std::vector<std::string>& slots = key == "displayName" ? out.displayName : out.displayDescription;
            slots.clear();
            for (size_t i = 0; i < v.size(); ++i) {
                if (!v[i].is_string()) return "\"" + key + "\" entry " + std::to_string(i) + " is not a text";
                slots.push_back(v[i].get<std::string>());
            }
        } else if (key == "levelInfos" || key == "levels") {
            if (!v.is_array()) return "\"" + key + "\" must be an array";
            out.levelInfos.clear();
            for (size_t i = 0; i < v.size(); ++i) {
                const Json& lv = v[i];
                if (!lv.is_object() || !lv.contains("words") || !lv["words"].is_array())
                    return "level " + std::to_string(i) + " needs \"words\", an array of texts";
                LevelInfo info;
                for (const auto& w : lv["words"]) {
                    if (!w.is_string()) return "level " + std::to_string(i) + ": a word is not a text";
                    info.words.push_back(w.get<std::string>());
                }
                out.levelInfos.push_back(std::move(info));
            }
        } else {
            return "unknown key \"" + key + "\" in a category";
        }
    }
    return "";
}

namespace {
const std::string& Slot(const std::vector<std::string>& slots, int language, const std::string& fallback) {
    if (language < 0 || static_cast<size_t>(language) >= slots.size() || slots[language].empty()) return fallback;
    return slots[language];
}
}  // namespace

const std::string& CategoryInfo::DisplayName(int language) const {
    return Slot(displayName, language, name);
}

const std::string& CategoryInfo::DisplayDescription(int language) const {
    return Slot(displayDescription, language, description);
}

void GameManager::ResetClassValues() {
    PersistentDir().clear();
    SavingBlocked() = false;
    SaveFaultSaid() = false;
}

std::string GameManager::SaveDataPath() { return SaveDataPathIn(PersistentDir()); }

std::string GameManager::SaveDataPathIn(const std::string& folder) {
    return folder.empty() ? std::string() : folder + "/save.dat";
}

void GameManager::Awake() {
    PersistentDir() = engine().persistentDataDir();
    SetInstance();
}

void GameManager::Start() {
    savedBoardStates_.clear();
    activeBoardState_ = -1;
    activeLevel_.reset();
    letterTilePool_ = ObjectPool(engine(), letterTileTemplate, 16, gameObject());
    levels_.clear();
    levelOrder_.clear();
    // A name is a category's identity (board ids, save entries, list rows): a second category of the
    // same name would make the next-level search cycle, so it is left out.
    std::set<std::string> names;
    std::erase_if(categoryInfos, [&names](const CategoryInfo& info) {
        if (names.insert(info.name).second) return false;
        engine::log::Error("[GameManager] There is more than one CategoryInfo with the name \"" + info.name +
                           "\"; the later one is left out.");
        return true;
    });
    for (const auto& info : categoryInfos) {
        auto it = levels_.emplace(info.name, std::vector<Level>{}).first;
        levelOrder_.push_back(info.name);
        for (const auto& li : info.levelInfos) {
            Level level;
            level.index = static_cast<int32_t>(it->second.size());
            level.category = info.name;
            level.categoryIcon = info.icon;
            level.levelInfo = &li;
            it->second.push_back(std::move(level));
        }
    }
    if (!LoadSave()) currentHints = startingHints;
    RefreshActiveLevelCopy();
    if (letterBoard) letterBoard->Initialize();
    if (wordGrid) wordGrid->Initialize();
    if (screenUIManager) screenUIManager->Initialize(categoryInfos, false);
    if (activeLevel_) {
        Level* level = FindLevel(activeLevel_->first, activeLevel_->second);
        if (level && level->completed)
            StartNextLevel();
        else if (activeBoardState_ >= 0)
            SetupActiveBoard();
    }
    if (screenUIManager)
        for (const auto& info : categoryInfos) {
            const auto& list = levels_[info.name];
            screenUIManager->UpdateDescriptionText(info.name, static_cast<int>(list.size()),
                                                   GetCompletedLevels(list));
        }
    if (letterBoard) {
        auto self = refAs<GameManager>();
        letterBoard->OnWordFound.push_back(
            [self](const std::string& word, const std::vector<LetterTile*>& tiles, bool all) {
                if (auto* gm = self.get()) gm->OnWordFound(word, tiles, all);
            });
    }
    if (screenUIManager) screenUIManager->UpdateHintText(currentHints);
}

GameManager::Level* GameManager::FindLevel(const std::string& category, int32_t index) {
    auto it = levels_.find(category);
    if (it == levels_.end() || index < 0 || index >= static_cast<int32_t>(it->second.size())) return nullptr;
    return &it->second[index];
}

void GameManager::RefreshActiveLevelCopy() {
    activeLevelCopy_.reset();
    if (activeLevel_)
        if (Level* l = FindLevel(activeLevel_->first, activeLevel_->second)) activeLevelCopy_ = *l;
}

const BoardState* GameManager::activeBoardState() const {
    return activeBoardState_ >= 0 && activeBoardState_ < static_cast<int>(savedBoardStates_.size())
               ? &savedBoardStates_[activeBoardState_]
               : nullptr;
}

bool GameManager::StartLevel(const std::string& category) {
    if (!levels_.count(category)) {
        engine::log::Error("[GameManager] Could not start a new level because the category \"" + category +
                           "\" does not exist.");
        return false;
    }
    Level* level = GetNextLevel(category, -1);
    if (level) StartLevel(*level);
    return level != nullptr;
}

bool GameManager::StartNextLevel() {
    if (!activeLevel_) {
        engine::log::Error("[GameManager] StartNextLevel was called while there was no activeLevel.");
        return false;
    }
    Level* level = GetNextLevel(activeLevel_->first, activeLevel_->second);
    if (!level) {
        activeLevel_.reset();
        RefreshActiveLevelCopy();
    } else {
        StartLevel(*level);
    }
    return level != nullptr;
}

void GameManager::StartLevel(Level& level) {
    const std::string id = Utilities::FormatBoardId(level.category, level.index);
    std::optional<WordBoard> board = Utilities::LoadWordBoard(boardFilesDirectory, id);
    if (!board) {
        engine::log::Error("Could not load WordBoard with the boardId: " + id);
        return;
    }
    // A side the letter board cannot lay out would also be saved, and the whole save refused at the
    // next start: such a board is not started at all.
    if (board->size < 1 || board->size > LetterBoard::kMaxBoardSize) {
        engine::log::Error("[GameManager] The board " + id + " has the size " + std::to_string(board->size) +
                           ", not a side from 1 to " + std::to_string(LetterBoard::kMaxBoardSize) +
                           "; the level is not started");
        return;
    }
    activeLevel_ = std::make_pair(level.category, level.index);
    RefreshActiveLevelCopy();
    activeBoardState_ = GetSavedBoardState(id);
    if (activeBoardState_ < 0) {
        savedBoardStates_.push_back(CreateNewBoardState(*board));
        activeBoardState_ = static_cast<int>(savedBoardStates_.size()) - 1;
    }
    Save();
    SetupActiveBoard();
}

void GameManager::SetupActiveBoard() {
    const BoardState* state = activeBoardState();
    if (!state) {
        engine::log::Error("[GameManager] No activeBoardState when SetupActiveBoard was called.");
        return;
    }
    if (screenUIManager && activeLevel_)
        screenUIManager->UpdateGameUI(activeLevel_->first, activeLevel_->second + 1);
    if (letterBoard) letterBoard->Setup(*state);
    if (wordGrid) wordGrid->Setup(*state);
}

GameManager::Level* GameManager::GetNextLevel(std::string category, int32_t levelIndex) {
    for (;;) {
        ++levelIndex;
        auto it = levels_.find(category);
        const int32_t count = it == levels_.end() ? 0 : static_cast<int32_t>(it->second.size());
        if (levelIndex >= count) {
            auto next = GetNextCategory(category);
            if (!next || next->empty()) return nullptr;
            category = *next;
            levelIndex = -1;
            continue;
        }
        if (!it->second[levelIndex].completed) return &it->second[levelIndex];
    }
}

std::optional<std::string> GameManager::GetNextCategory(const std::string& category) const {
    for (size_t i = 0; i < categoryInfos.size(); ++i)
        if (categoryInfos[i].name == category)
            return i + 1 < categoryInfos.size() ? std::optional<std::string>(categoryInfos[i + 1].name)
                                                : std::nullopt;
    return std::nullopt;
}

int GameManager::GetCompletedLevels(const std::vector<Level>& levels) {
    int n = 0;
    for (const auto& l : levels) n += l.completed ? 1 : 0;
    return n;
}

int GameManager::GetSavedBoardState(const std::string& boardId) const {
    for (size_t i = 0; i < savedBoardStates_.size(); ++i)
        if (savedBoardStates_[i].wordBoardId == boardId) return static_cast<int>(i);
    return -1;
}

BoardState GameManager::CreateNewBoardState(const WordBoard& board) {
    BoardState s;
    s.wordBoardId = board.id;
    s.wordBoardSize = board.size;
    s.words = board.words;
    s.nextHintIndex = 0;
    s.foundWords.assign(board.words.size(), false);
    for (const auto& tile : board.wordTiles) {
        s.tileLetters.push_back(tile.hasLetter ? tile.letter : char16_t(0));
        s.tileStates.push_back(tile.hasLetter ? BoardState::TileState::UsedButNotFound
                                              : BoardState::TileState::NotUsed);
    }
    return s;
}

void GameManager::OnWordFound(const std::string& word, const std::vector<LetterTile*>& letterTiles,
                              bool foundAllWords) {
    if (activeBoardState_ < 0) return;
    BoardState& state = savedBoardStates_[activeBoardState_];
    for (auto* tile : letterTiles) {
        if (tile && tile->TileIndex >= 0 && tile->TileIndex < static_cast<int>(state.tileStates.size()))
            state.tileStates[tile->TileIndex] = BoardState::TileState::Found;
    }
    for (size_t i = 0; i < state.words.size() && i < state.foundWords.size(); ++i)
        if (state.words[i] == word) state.foundWords[i] = true;
    Save();
    if (!wordGrid) return;
    Tween::OnTweenFinished callback;
    if (foundAllWords) {
        auto self = refAs<GameManager>();
        callback = [self](engine::GameObject*, const std::optional<Tween::BundleObjects>&) {
            if (auto* gm = self.get()) gm->BoardComplete();
        };
    }
    wordGrid->FoundWord(word, letterTiles, callback);
}

void GameManager::BoardComplete() {
    if (!activeLevel_) return;
    Level* level = FindLevel(activeLevel_->first, activeLevel_->second);
    if (!level) return;
    level->completed = true;
    activeBoardState_ = -1;
    const int saved = GetSavedBoardState(Utilities::FormatBoardId(level->category, level->index));
    if (saved >= 0) savedBoardStates_.erase(savedBoardStates_.begin() + saved);
    // A finished level earns a hint back, so the counter is not spent for good; AddHint saves the
    // completion and the new count in one write.
    AddHint();
    RefreshActiveLevelCopy();
    const auto& list = levels_[level->category];
    if (screenUIManager)
        screenUIManager->BoardCompleted(level->category, level->index + 1, level->categoryIcon,
                                        static_cast<int>(list.size()), GetCompletedLevels(list));
}

void GameManager::DisplayNextHint() {
    if (activeBoardState_ < 0 || currentHints <= 0 || !wordGrid) return;
    BoardState& state = savedBoardStates_[activeBoardState_];
    int32_t w = -1, l = -1;
    if (!wordGrid->DisplayNextHint(state.nextHintIndex, w, l)) return;
    --currentHints;
    if (screenUIManager) screenUIManager->UpdateHintText(currentHints);
    state.hintLettersShown.emplace_back(w, l);
    Save();
}

void GameManager::AddHint() {
    if (currentHints < std::numeric_limits<int32_t>::max()) ++currentHints;
    if (screenUIManager) screenUIManager->UpdateHintText(currentHints);
    Save();
}

void GameManager::RestartBoard() {
    if (activeBoardState_ < 0) return;
    BoardState& state = savedBoardStates_[activeBoardState_];
    std::fill(state.foundWords.begin(), state.foundWords.end(), false);
    for (size_t i = 0; i < state.tileStates.size(); ++i) {
        const bool letter = i < state.tileLetters.size() && state.tileLetters[i] != 0;
        state.tileStates[i] =
            letter ? BoardState::TileState::UsedButNotFound : BoardState::TileState::NotUsed;
    }
    Save();
    SetupActiveBoard();
}

LetterTile* GameManager::GetLetterTileInstance() {
    engine::GameObject* go = letterTilePool_.GetObject();
    LetterTile* tile = go ? go->GetComponent<LetterTile>() : nullptr;
    if (!tile) engine::log::Error("[GameManager] The letter-tile template has no LetterTile");
    return tile;
}

// ---- save file ------------------------------------------------------------------------------------

nlohmann::ordered_json GameManager::ConvertBoardStateToJson(const BoardState& s) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["wordBoardId"] = s.wordBoardId;
    j["wordBoardSize"] = s.wordBoardSize;
    j["nextHintIndex"] = s.nextHintIndex;
    j["words"] = s.words;
    auto found = nlohmann::ordered_json::array();
    for (bool b : s.foundWords) found.push_back(b);
    j["foundWords"] = found;
    auto states = nlohmann::ordered_json::array();
    for (auto t : s.tileStates) states.push_back(static_cast<int32_t>(t));
    j["tileStates"] = states;
    auto letters = nlohmann::ordered_json::array();
    for (char16_t c : s.tileLetters)
        letters.push_back(c == 0 ? std::string(1, '\0') : engine::utf8::FromUtf16(std::u16string(1, c)));
    j["tileLetters"] = letters;
    auto hints = nlohmann::ordered_json::array();
    for (const auto& [w, l] : s.hintLettersShown)
        hints.push_back(std::to_string(w) + "," + std::to_string(l));
    j["hintLetters"] = hints;
    return j;
}

BoardState GameManager::CreateBoardStateFromJson(const SaveNode& node) {
    BoardState s;
    s.wordBoardId = node["wordBoardId"].AsText();
    s.wordBoardSize = node["wordBoardSize"].AsInt();
    s.nextHintIndex = node["nextHintIndex"].AsInt();
    const SaveNode& words = node["words"];
    for (size_t i = 0; i < words.Count(); ++i) s.words.push_back(words[i].AsText());
    const SaveNode& found = node["foundWords"];
    for (size_t i = 0; i < found.Count(); ++i) s.foundWords.push_back(found[i].AsBool());
    const SaveNode& states = node["tileStates"];
    for (size_t i = 0; i < states.Count(); ++i) {
        const int v = states[i].AsInt();
        s.tileStates.push_back(v >= 0 && v <= 2 ? static_cast<BoardState::TileState>(v)
                                                : BoardState::TileState::NotUsed);
    }
    const SaveNode& letters = node["tileLetters"];
    for (size_t i = 0; i < letters.Count(); ++i) {
        const std::u16string u = engine::utf8::ToUtf16(letters[i].AsText());
        s.tileLetters.push_back(u.empty() ? char16_t(0) : u[0]);
    }
    const SaveNode& hints = node["hintLetters"];
    for (size_t i = 0; i < hints.Count(); ++i) {
        const std::string& t = hints[i].AsText();
        const size_t comma = t.find(',');
        const auto wi = ParseInt(comma == std::string::npos ? t : t.substr(0, comma));
        const auto li = ParseInt(comma == std::string::npos ? std::string() : t.substr(comma + 1));
        if (!wi || !li) {
            engine::log::Warning("[GameManager] Hint letter \"" + t + "\" of " + s.wordBoardId +
                                 " is not \"word,letter\"; left out");
            continue;
        }
        s.hintLettersShown.emplace_back(*wi, *li);
    }
    return s;
}

void GameManager::Save() {
    const std::string path = SaveDataPath();
    if (path.empty()) {
        SaveFailed("[GameManager] No persistent data folder: progress is not saved");
        return;
    }
    if (SavingBlocked()) {
        SaveFailed("[GameManager] Progress is not saved: " + path +
                   " could not be read or moved aside at start, so it is not written over");
        return;
    }
    SaveContents contents;
    contents.currentHints = currentHints;
    contents.activeLevelCategory = activeLevel_ ? activeLevel_->first : std::string();
    contents.activeLevelIndex = activeLevel_ ? activeLevel_->second : -1;
    contents.savedBoardStates = savedBoardStates_;
    for (const auto& name : levelOrder_)
        for (const auto& l : levels_[name])
            if (l.completed) contents.completedLevels.push_back(name + ";" + std::to_string(l.index));
    const std::string text = FormatSave(contents);
    std::error_code ec;
    fs::create_directories(PersistentDir(), ec);
    // Written beside the file and renamed over it once complete, so a failed write keeps the old save.
    std::string error;
    if (!engine::ReplaceFile(path, text, error)) {
        SaveFailed("[GameManager] Progress is not saved; " + path + " is kept as it was: " + error +
                   " (said once until a save succeeds)");
        return;
    }
    if (SaveFaultSaid()) {
        SaveFaultSaid() = false;
        engine::log::Info("[GameManager] Progress is saved again in " + path);
    }
    engine().PersistentDataChanged();
}

std::string GameManager::FormatSave(const SaveContents& contents) {
    nlohmann::ordered_json root = nlohmann::ordered_json::object();
    root["currentHints"] = contents.currentHints;
    root["activeLevelCategory"] = contents.activeLevelCategory;
    root["activeLevelIndex"] = contents.activeLevelIndex;
    auto boards = nlohmann::ordered_json::array();
    for (const auto& s : contents.savedBoardStates) boards.push_back(ConvertBoardStateToJson(s));
    root["savedBoardStates"] = boards;
    auto completed = nlohmann::ordered_json::array();
    for (const auto& level : contents.completedLevels) completed.push_back(level);
    root["completedLevels"] = completed;
    EscapeTexts(root);
    return Utilities::ConvertToJsonString(root);
}

std::optional<GameManager::SaveContents> GameManager::ParseSave(std::string_view text, std::string& error) {
    std::optional<SaveNode> root = SaveNode::Parse(text, error);
    if (!root) return std::nullopt;
    SaveContents c;
    c.currentHints = (*root)["currentHints"].AsInt();
    c.activeLevelCategory = (*root)["activeLevelCategory"].AsText();
    c.activeLevelIndex = (*root)["activeLevelIndex"].AsInt();
    const SaveNode& boards = (*root)["savedBoardStates"];
    for (size_t i = 0; i < boards.Count(); ++i) {
        if (const std::string why = BoardStateProblem(boards[i]); !why.empty()) {
            error = why;
            return std::nullopt;
        }
        c.savedBoardStates.push_back(CreateBoardStateFromJson(boards[i]));
    }
    const SaveNode& completed = (*root)["completedLevels"];
    for (size_t i = 0; i < completed.Count(); ++i) c.completedLevels.push_back(completed[i].AsText());
    return c;
}

bool GameManager::LoadSave() {
    SavingBlocked() = false;
    SaveFaultSaid() = false;
    const std::string path = SaveDataPath();
    if (path.empty()) return false;
    engine::FileRead read = engine::ReadWholeFile(path);
    if (!read.bytes) {
        if (read.error.empty()) return false;  // no file: a first run
        SavingBlocked() = true;
        engine::log::Error("[GameManager] The save file cannot be read (" + read.error +
                           "); the game starts fresh and does not write over it this run");
        return false;
    }
    std::string error;
    std::optional<SaveNode> root = SaveNode::Parse(*read.bytes, error);
    std::string problem = root ? std::string() : "does not parse (" + error + ")";
    if (root) {
        const SaveNode& boards = (*root)["savedBoardStates"];
        for (size_t i = 0; i < boards.Count() && problem.empty(); ++i) {
            const std::string why = BoardStateProblem(boards[i]);
            if (!why.empty()) problem = "cannot be played (" + why + ")";
        }
    }
    if (!problem.empty()) {
        // Keep the player's file: move it aside before anything can be written over it.
        std::error_code ec;
        std::string aside = path + ".corrupt";
        for (int n = 1; fs::exists(aside, ec); ++n) aside = path + ".corrupt" + std::to_string(n);
        fs::rename(path, aside, ec);
        if (ec) {
            SavingBlocked() = true;
            engine::log::Error("[GameManager] The save file " + path + " " + problem +
                               " and cannot be moved aside (" + ec.message() +
                               "); progress is not saved this run");
        } else {
            engine::log::Error("[GameManager] The save file " + path + " " + problem + "; it is kept as " +
                               aside + " and the game starts fresh");
        }
        return false;
    }
    currentHints = (*root)["currentHints"].AsInt();
    savedBoardStates_.clear();
    const SaveNode& boards = (*root)["savedBoardStates"];
    for (size_t i = 0; i < boards.Count(); ++i)
        savedBoardStates_.push_back(CreateBoardStateFromJson(boards[i]));
    const std::string category = (*root)["activeLevelCategory"].AsText();
    const int32_t index = (*root)["activeLevelIndex"].AsInt();
    if (FindLevel(category, index)) {
        activeLevel_ = std::make_pair(category, index);
        activeBoardState_ = GetSavedBoardState(Utilities::FormatBoardId(category, index));
    }
    const SaveNode& completed = (*root)["completedLevels"];
    for (size_t i = 0; i < completed.Count(); ++i) {
        const std::string& t = completed[i].AsText();
        const size_t semi = t.rfind(';');
        if (semi == std::string::npos) continue;
        const auto idx = ParseInt(t.substr(semi + 1));
        if (!idx) continue;
        if (Level* level = FindLevel(t.substr(0, semi), *idx)) level->completed = true;
    }
    return true;
}
