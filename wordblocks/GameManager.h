#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Engine.h"
#include "engine/Ref.h"
#include "engine/Texture.h"
#include "engine/TypeRegistry.h"
#include "wordblocks/BoardState.h"
#include "wordblocks/ObjectPool.h"
#include "wordblocks/SingletonComponent.h"

class LetterBoard;
class LetterTile;
class SaveNode;
class ScreenUIManager;
class WordBoard;
class WordGrid;

/// One configured level: its word list (the game plays from the board file instead).
struct LevelInfo {
    std::vector<std::string> words;
};

/// One configured category: its key and title, description, icon and levels in play order.
struct CategoryInfo {
    std::string name;
    std::string description;
    /// The title and description per language number (0 Traditional Chinese, 1 Spanish, ...); an empty
    /// or missing slot shows `name` / `description`.
    std::vector<std::string> displayName, displayDescription;
    const std::string& DisplayName(int language) const;
    const std::string& DisplayDescription(int language) const;
    /// The icon's name as configured; the picture when the name is a picture file of the data folder.
    std::string iconName;
    std::optional<engine::Sprite> icon;
    std::vector<LevelInfo> levelInfos;
};

template <>
struct engine::FieldCodec<CategoryInfo> {
    static std::string Read(const Json& j, CategoryInfo& out, LoadContext& ctx);
};

/// Drives the word-blocks game: the level map, which level comes next, the board in play and every
/// unfinished one, hints, and the save file, rewritten after every change.
class GameManager : public SingletonComponent<GameManager> {
  public:
    static constexpr const char* kTypeName = "GameManager";
    using BoardState = ::BoardState;

    /// One level at run time.
    struct Level {
        int32_t index = 0;
        std::string category;
        std::optional<engine::Sprite> categoryIcon;
        const LevelInfo* levelInfo = nullptr;
        bool completed = false;
    };

    engine::Ref<LetterBoard> letterBoard;
    engine::Ref<WordGrid> wordGrid;
    engine::Ref<ScreenUIManager> screenUIManager;
    engine::TemplateRef letterTileTemplate;
    int32_t startingHints = 3;
    std::vector<CategoryInfo> categoryInfos;
    std::string boardFilesDirectory = "Boards";

    const std::vector<CategoryInfo>& CategoryInfos() const { return categoryInfos; }
    const std::string& BoardFilesDirectory() const { return boardFilesDirectory; }
    /// The persistent data folder + "/save.dat"; "" when the engine has no persistent folder.
    static std::string SaveDataPath();
    /// The save file's path in a persistent data folder ("" for none).
    static std::string SaveDataPathIn(const std::string& folder);

    /// Starts the first uncompleted level from the start of the category onwards.
    bool StartLevel(const std::string& category);
    /// Starts the first uncompleted level after the active one.
    bool StartNextLevel();
    /// Spends one hint on the next hidden letter (the hint button).
    void DisplayNextHint();
    /// Gives one hint and saves; also the reward of every completed level (BoardComplete).
    void AddHint();
    /// Clears the active board's found words and plays it again; hint letters and the count stay.
    void RestartBoard();
    /// A letter tile from the pool; the caller activates it.
    LetterTile* GetLetterTileInstance();
    void shareScreenShot() {}

    int32_t currentHints = 0;
    const std::optional<Level>& ActiveLevel() const { return activeLevelCopy_; }
    const BoardState* activeBoardState() const;
    const std::vector<BoardState>& savedBoardStates() const { return savedBoardStates_; }
    const std::map<std::string, std::vector<Level>>& levels() const { return levels_; }
    ObjectPool& letterTilePool() { return letterTilePool_; }

    /// The save file's contents as plain values.
    struct SaveContents {
        int32_t currentHints = 0;
        std::string activeLevelCategory;  ///< "" when no level is active
        int32_t activeLevelIndex = -1;
        std::vector<BoardState> savedBoardStates;
        std::vector<std::string> completedLevels;  ///< "category;index"
    };
    /// The save file's text of these contents, exactly as Save writes it.
    static std::string FormatSave(const SaveContents& contents);
    /// The contents of a save file's text; nothing (and why in `error`) when it does not parse or a
    /// board state in it cannot be played.
    static std::optional<SaveContents> ParseSave(std::string_view text, std::string& error);

    /// A fresh state of a board read from its file.
    static BoardState CreateNewBoardState(const WordBoard& board);
    /// The save file's map of one board state, keys in file order.
    static nlohmann::ordered_json ConvertBoardStateToJson(const BoardState& boardState);
    static BoardState CreateBoardStateFromJson(const SaveNode& node);

    /// Puts the save's class-level values back to their start (engine/ClassValues.h).
    static void ResetClassValues();

  protected:
    void Awake() override;
    /// Builds the level map, reads the save file, sets up board, grid and screens, resumes.
    void Start() override;

  private:
    Level* FindLevel(const std::string& category, int32_t index);
    void StartLevel(Level& level);
    void SetupActiveBoard();
    Level* GetNextLevel(std::string category, int32_t levelIndex);
    std::optional<std::string> GetNextCategory(const std::string& category) const;
    static int GetCompletedLevels(const std::vector<Level>& levels);
    int GetSavedBoardState(const std::string& boardId) const;
    void OnWordFound(const std::string& word, const std::vector<LetterTile*>& letterTiles,
                     bool foundAllWords);
    void BoardComplete();
    void Save();
    bool LoadSave();
    void RefreshActiveLevelCopy();

    std::map<std::string, std::vector<Level>> levels_;
    std::vector<std::string> levelOrder_;  // category names in first-appearance order
    // The active level as (category, index) into levels_; and the active board as an index into
    // savedBoardStates_, so neither dangles when the lists change.
    std::optional<std::pair<std::string, int32_t>> activeLevel_;
    std::optional<Level> activeLevelCopy_;
    int activeBoardState_ = -1;
    std::vector<BoardState> savedBoardStates_;
    ObjectPool letterTilePool_;
};
