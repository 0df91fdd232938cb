#pragma once
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "boardgen/WordBoardCreator.h"
#include "engine/Utf8.h"

// Reaches the worker-side steps of the creator, which are private to it.
struct WordBoardCreatorAccess {
    using RegionIndexMap = WordBoardCreator::RegionIndexMap;

    static std::vector<std::u16string> Units(const std::vector<std::string>& words) {
        std::vector<std::u16string> out;
        for (const auto& w : words) out.push_back(engine::utf8::ToUtf16(w));
        return out;
    }
    // Runs one whole generation synchronously on the calling thread.
    static std::shared_ptr<WordBoard> Generate(const std::vector<std::string>& words, int32_t seed,
                                               int64_t restartTime = std::numeric_limits<int64_t>::max()) {
        auto board = std::make_shared<WordBoard>();
        board->words = words;
        board->randSeed = seed;
        board->rand = std::make_unique<boardgen::BoardRandom>(seed);
        board->stopwatch = std::make_unique<boardgen::Stopwatch>();
        board->restartTime = restartTime;
        WordBoardCreator::ProcessBoard(board, Units(words));
        return board;
    }
    // Runs the worker's body on a board prepared by the caller.
    static void Process(const std::shared_ptr<WordBoard>& board, const std::vector<std::string>& words,
                        boardgen::Signal* stateChanges = nullptr) {
        WordBoardCreator::ProcessBoard(board, Units(words), stateChanges);
    }
    static bool CompleteBoard(WordBoard& b, int extra, const std::vector<std::string>& words) {
        return WordBoardCreator::CompleteBoard(b, extra, Units(words));
    }
    static bool PlaceLetters(WordBoard& b, const std::vector<int>& valid,
                             const std::vector<std::string>& words) {
        return WordBoardCreator::PlaceLetters(b, valid, Units(words), 0, -1);
    }
    static bool FillRestOfWords(WordBoard& b, const std::vector<int>& valid,
                                const std::vector<std::string>& words) {
        return WordBoardCreator::FillRestOfWords(b, valid, Units(words));
    }
    static std::vector<int> Positions(const WordBoard& b, const std::vector<int>& valid, int from) {
        return WordBoardCreator::GetPossibleLetterPositions(b, valid, from);
    }
    static void ResetAndFill(WordBoard& b, const std::vector<int>& valid) {
        WordBoardCreator::ResetRegions(b);
        WordBoardCreator::FillRegions(b, valid);
    }
    static std::vector<WordBoard> Combinations(WordBoard& b) {
        return WordBoardCreator::GetAllBoardRegionCombinations(b);
    }
    static RegionIndexMap RegionIndexes(const WordBoard& b) { return WordBoardCreator::GetRegionIndexes(b); }
    static bool TryFit(std::vector<int>& regionSizes, std::vector<int>& wordSizes, std::vector<int>& regions,
                       std::vector<int>& wordIndexes, std::map<int, std::vector<int>>& assignments) {
        return WordBoardCreator::TryFitWordsIntoRegions(regionSizes, wordSizes, regions, wordIndexes,
                                                        assignments);
    }
    static const std::vector<WordBoardCreator::ActiveThread>& Active(const WordBoardCreator& c) {
        return c.activeThreads;
    }
};

// A board drawn as rows: '.' a free tile, '#' a tile outside the shape, any other character a placed letter.
inline WordBoard BoardFromRows(const std::vector<std::string>& rows) {
    WordBoard board;
    board.size = static_cast<int32_t>(rows.size());
    for (const auto& row : rows) {
        for (char c : row) {
            WordBoard::WordTile tile;
            tile.used = c != '#';
            tile.hasLetter = c != '#' && c != '.';
            tile.letter = tile.hasLetter ? static_cast<char16_t>(c) : 0;
            board.wordTiles.push_back(tile);
        }
    }
    board.rand = std::make_unique<boardgen::BoardRandom>(1);
    return board;
}

inline std::vector<int> AllIndexes(const WordBoard& board) {
    std::vector<int> all;
    for (int i = 0; i < static_cast<int>(board.wordTiles.size()); ++i) all.push_back(i);
    return all;
}
