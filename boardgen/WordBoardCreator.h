#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "boardgen/WordBoard.h"
#include "engine/Component.h"

/// Builds word-blocks boards from word lists, one worker thread per generation, and hands each finished
/// board to its callback on the main thread. Every public operation runs on the main thread.
class WordBoardCreator : public engine::Component {
  public:
    /// Receives a finished board (DoneSuccess or DoneFailed); called on the main thread from the poll.
    using OnBoardFinished = std::function<void(std::shared_ptr<WordBoard>)>;

    /// One running generation.
    struct ActiveThread {
        std::string id;
        std::thread thread;
        std::shared_ptr<WordBoard> board;
        OnBoardFinished callback;
        uint64_t serial = 0;  // tells records apart while the poll walks the list
    };

    WordBoardCreator();
    ~WordBoardCreator() override;

    /// Starts a generation with a fresh seed and no time budget; false when the id is already running.
    bool StartCreatingBoard(const std::string& id, const std::vector<std::string>& words,
                            OnBoardFinished callback);
    /// Starts a generation with a fresh seed that restarts after restartTimer milliseconds of search.
    bool StartCreatingBoard(const std::string& id, const std::vector<std::string>& words,
                            OnBoardFinished callback, int64_t restartTimer);
    /// Starts a generation with the given seed and no time budget. The seed stands before the callback.
    bool StartCreatingBoard(const std::string& id, const std::vector<std::string>& words,
                            int32_t randomNumberSeed, OnBoardFinished callback);

    /// True when a running generation has exactly this id.
    bool IsCreatingBoard(const std::string& id) const;
    /// Stops and forgets the generation with this id; its board is never delivered.
    void AbortBoardCreation(const std::string& id);
    /// Ids of the running generations, in the order they were started.
    std::vector<std::string> CurrentlyCreatingBoards() const;

    /// The per-frame poll: delivers finished boards and restarts the ones over budget, walking the
    /// generations present when it begins from the last to the first. Update() runs it every frame.
    void PollBoards();

    /// Reseeds the source of fresh seeds (by default seeded from the OS), for reproducible runs.
    void SetSeedSource(uint32_t seed) { seedSource_.seed(seed); }

  protected:
    void Update() override { PollBoards(); }
    /// Aborts every running generation, last first; no callback is called for them.
    void OnDestroy() override;

    /// The form the others forward to: a given seed and a given budget. Open to the authoring tools only.
    bool StartCreatingBoard(const std::string& id, const std::vector<std::string>& words,
                            OnBoardFinished callback, int32_t randomNumberSeed, int64_t restartTime);
    /// Called by the poll after it has replaced the generation `id` by a new one with a fresh seed.
    virtual void OnGenerationRestarted(const std::string& id) { (void)id; }

  private:
    friend struct WordBoardCreatorAccess;

    using RegionIndexMap = std::vector<std::pair<int, std::vector<int>>>;

    int32_t DrawFreshSeed();
    void AbortAll();

    // The search, run on the worker thread; each step touches only the board it is given.
    static void ProcessBoard(const std::shared_ptr<WordBoard>& board,
                             const std::vector<std::u16string>& words);
    static bool CompleteBoard(WordBoard& board, int extraTilesToPick,
                              const std::vector<std::u16string>& words);
    static bool PlaceLetters(WordBoard& board, const std::vector<int>& validIndexes,
                             const std::vector<std::u16string>& words, int letterIndex, int lastPlacedIndex);
    static std::vector<int> GetPossibleLetterPositions(const WordBoard& board,
                                                       const std::vector<int>& validIndexes, int fromTile);
    static bool FillRestOfWords(WordBoard& board, const std::vector<int>& validIndexes,
                                const std::vector<std::u16string>& words);

    // Region partition of the free tiles.
    static void ResetRegions(WordBoard& board);
    static void FillRegions(WordBoard& board, const std::vector<int>& validIndexes);
    static void FillRegion(WordBoard& board, int index, int region);
    static bool IsUnassignedRegion(const WordBoard& board, int i);
    static std::vector<WordBoard> GetAllBoardRegionCombinations(WordBoard& board);
    static void MergeRegions(WordBoard& board);
    static void MergeRegion(WordBoard& board, int i);
    static bool IsCrossroad(const WordBoard& board, int index);
    static std::vector<int> GetCornerRegionIndexes(const WordBoard& board, int index);
    static void ConvertRegion(WordBoard& board, int fromRegion, int toRegion);
    static void ConvertRegionForCrossroad(WordBoard& board, int fromRegion, int toRegion);
    static int GetAnyCrossroad(const WordBoard& board);
    static RegionIndexMap GetRegionIndexes(const WordBoard& board);
    static bool TryFitWordsIntoRegions(std::vector<int>& regionSizes, std::vector<int>& wordSizes,
                                       std::vector<int>& regions, std::vector<int>& wordIndexes,
                                       std::map<int, std::vector<int>>& wordRegionAssignments);

    std::vector<ActiveThread> activeThreads;
    std::mt19937 seedSource_;
    uint64_t nextSerial_ = 1;
};
