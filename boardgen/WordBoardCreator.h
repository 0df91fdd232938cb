#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "boardgen/WordBoard.h"
#include "boardgen/WorkerPool.h"
#include "engine/Component.h"

/// Builds word-blocks boards from word lists, each generation on a worker thread of its own (taken from a
/// pool of reused threads), and hands each finished board to its callback on the main thread. Every
/// public operation runs on the main thread.
class WordBoardCreator : public engine::Component {
  public:
    /// Receives a finished board (DoneSuccess or DoneFailed); called on the main thread from the poll.
    using OnBoardFinished = std::function<void(std::shared_ptr<WordBoard>)>;

    /// One running generation.
    struct ActiveThread {
        std::string id;
        /// The worker's task; finished once the worker has let go of the board.
        std::shared_ptr<const boardgen::WorkerPool::TaskStatus> thread;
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

    /// The threads the workers run on; other work of the caller may share them.
    const std::shared_ptr<boardgen::WorkerPool>& WorkerThreads() const { return workers_; }
    /// Notified by a worker each time it publishes a state the poll acts on (finished, or over budget), so
    /// a poller can sleep until then instead of spinning.
    const std::shared_ptr<boardgen::Signal>& StateChanges() const { return stateChanges_; }

  protected:
    void Update() override { PollBoards(); }
    /// Aborts every running generation, last first; no callback is called for them.
    void OnDestroy() override;

    /// The form the others forward to: a given seed and a given budget. Open to the authoring tools only.
    bool StartCreatingBoard(const std::string& id, const std::vector<std::string>& words,
                            OnBoardFinished callback, int32_t randomNumberSeed, int64_t restartTime);
    /// Called by the poll after it has replaced the generation `id` by a new one with a fresh seed.
    virtual void OnGenerationRestarted(const std::string& id) { (void)id; }
    /// The fresh seed the poll gives the replacement of the generation `id`; by default a draw from the
    /// creator's seed source.
    virtual int32_t DrawRestartSeed(const std::string& id) {
        (void)id;
        return DrawFreshSeed();
    }
    /// A uniform draw from 0 to 2147483646 from the creator's seed source.
    int32_t DrawFreshSeed();

  private:
    friend struct WordBoardCreatorAccess;

    using RegionIndexMap = std::vector<std::pair<int, std::vector<int>>>;

    void AbortAll();

    // The search, run on the worker thread; each step touches only the board it is given.
    static void ProcessBoard(const std::shared_ptr<WordBoard>& board,
                             const std::vector<std::u16string>& words,
                             boardgen::Signal* stateChanges = nullptr);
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
    /// What a visitor of the combinations asks for next.
    enum class Visit { Next, Succeeded, Abandon };
    /// Visits the combinations of GetAllBoardRegionCombinations in the same order, building each only
    /// when it is reached, so that a search that succeeds (or is stopped) builds no more of them.
    static Visit ForEachBoardRegionCombination(WordBoard& board,
                                               const std::function<Visit(const WordBoard&)>& visit);
    static void MergeRegions(WordBoard& board);
    static void MergeRegion(WordBoard& board, int i);
    static bool IsCrossroad(const WordBoard& board, int index);
    /// Up to four diagonal neighbours, one per distinct unlocked region other than the tile's own, in the
    /// order top-left, top-right, bottom-left, bottom-right; kept off the heap, since it runs per tile.
    struct Corners {
        int count = 0;
        int at[4] = {0, 0, 0, 0};
        size_t size() const { return static_cast<size_t>(count); }
        int operator[](size_t k) const { return at[k]; }
    };
    static Corners GetCornerRegionIndexes(const WordBoard& board, int index);
    static void ConvertRegion(WordBoard& board, int fromRegion, int toRegion);
    static void ConvertRegionForCrossroad(WordBoard& board, int fromRegion, int toRegion);
    static int GetAnyCrossroad(const WordBoard& board);
    static RegionIndexMap GetRegionIndexes(const WordBoard& board);
    static bool TryFitWordsIntoRegions(std::vector<int>& regionSizes, std::vector<int>& wordSizes,
                                       std::vector<int>& regions, std::vector<int>& wordIndexes,
                                       std::map<int, std::vector<int>>& wordRegionAssignments);
    /// The states of one fit known to fail: regions left, room left in the last one, and the word lengths
    /// left (sorted). Whether a state can be completed depends on nothing else.
    using FitMemo = std::unordered_set<std::u16string>;
    static bool FitWords(std::vector<int>& regionSizes, std::vector<int>& wordSizes,
                         std::vector<int>& regions, std::vector<int>& wordIndexes,
                         std::map<int, std::vector<int>>& wordRegionAssignments, FitMemo& failed);

    std::vector<ActiveThread> activeThreads;
    std::shared_ptr<boardgen::WorkerPool> workers_ = std::make_shared<boardgen::WorkerPool>();
    std::shared_ptr<boardgen::Signal> stateChanges_ = std::make_shared<boardgen::Signal>();
    std::mt19937 seedSource_;
    uint64_t nextSerial_ = 1;
};
