// The worker's search, run synchronously: letter placement, the shape's extra tiles and the region split.
#include <gtest/gtest.h>

#include <set>

#include "tests/boardgen/CreatorAccess.h"
#include "tools/boardgen/BoardCheck.h"

using Access = WordBoardCreatorAccess;
using State = WordBoard::BoardState;

namespace {

std::vector<int> UsedTiles(const WordBoard& board) {
    std::vector<int> used;
    for (int i = 0; i < static_cast<int>(board.wordTiles.size()); ++i)
        if (board.wordTiles[i].used) used.push_back(i);
    return used;
}

// The tiles holding the letters of a word that occurs once on the board.
std::vector<int> TilesOf(const WordBoard& board, const std::string& letters) {
    std::vector<int> tiles;
    for (char c : letters)
        for (int i = 0; i < static_cast<int>(board.wordTiles.size()); ++i)
            if (board.wordTiles[i].hasLetter && board.wordTiles[i].letter == static_cast<char16_t>(c))
                tiles.push_back(i);
    return tiles;
}

}  // namespace

TEST(LetterPlacement, BoardShapeFollowsTheLetterCount) {
    struct Case {
        std::vector<std::string> words;
        int size;
        std::vector<int> square;  // tiles that must be used
    };
    const Case cases[] = {
        {{"WORD"}, 2, {0, 1, 2, 3}},
        {{"CAT", "DOG", "OWL"}, 3, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {{"HORSE", "TIGER"}, 4, {0, 1, 2, 4, 5, 6, 8, 9, 10}},
        {{"A"}, 1, {0}},
    };
    for (const auto& c : cases) {
        for (int seed = 0; seed < 20; ++seed) {
            auto board = Access::Generate(c.words, seed);
            SCOPED_TRACE(c.words.front() + " seed " + std::to_string(seed));
            ASSERT_EQ(board->boardState.load(), State::DoneSuccess);
            ASSERT_EQ(board->size, c.size);
            ASSERT_EQ(board->wordTiles.size(), static_cast<size_t>(c.size * c.size));
            for (int t : c.square) EXPECT_TRUE(board->wordTiles[t].used) << t;
            EXPECT_EQ(boardgen::CheckBoard(*board, c.words), "");
        }
    }
}

TEST(LetterPlacement, TenLettersAddOneTileOutsideTheSquareButNeverTheCorner) {
    std::set<int> extras;
    for (int seed = 0; seed < 40; ++seed) {
        auto board = Access::Generate({"HORSE", "TIGER"}, seed);
        const std::vector<int> used = UsedTiles(*board);
        ASSERT_EQ(used.size(), 10u);
        EXPECT_FALSE(board->wordTiles[15].used);
        for (int t : used)
            if (t % 4 == 3 || t / 4 == 3) extras.insert(t);
    }
    // Every first choice comes from the bottom row, and each of its three tiles gets chosen.
    EXPECT_EQ(extras, (std::set<int>{12, 13, 14}));
}

TEST(LetterPlacement, FiveLettersTakeTheirExtraTileFromRowTwoFirst) {
    std::set<int> extras;
    for (int seed = 0; seed < 40; ++seed) {
        auto board = Access::Generate({"CAT", "OX"}, seed);
        ASSERT_EQ(board->boardState.load(), State::DoneSuccess);
        ASSERT_EQ(board->size, 3);
        const std::vector<int> used = UsedTiles(*board);
        ASSERT_EQ(used.size(), 5u);
        extras.insert(used.back());
        EXPECT_EQ(boardgen::CheckBoard(*board, {"CAT", "OX"}), "");
    }
    EXPECT_EQ(extras, (std::set<int>{6, 7}));
}

TEST(LetterPlacement, RightColumnIsTriedOnceEveryRowTwoTileHasFailed) {
    // Only tiles 0 and 1 are free: a row-2 tile cannot extend them to a 3-letter chain, a column-2 tile can.
    WordBoard board = BoardFromRows({"..#", "XY#", "###"});
    for (int seed = 0; seed < 10; ++seed) {
        board.rand = std::make_unique<boardgen::BoardRandom>(seed);
        ASSERT_TRUE(Access::CompleteBoard(board, 1, {"ABC"}));
        EXPECT_FALSE(board.wordTiles[6].used);
        EXPECT_FALSE(board.wordTiles[7].used);
        EXPECT_NE(board.wordTiles[2].used, board.wordTiles[5].used);
        board = BoardFromRows({"..#", "XY#", "###"});
    }
}

TEST(LetterPlacement, CornerOnlyTilesOnSideTwoNeverTakeOneWord) {
    // Side 2 has no interior tile, so diagonal neighbours stay separate regions of one tile each.
    WordBoard board = BoardFromRows({"A.", ".B"});
    EXPECT_FALSE(Access::FillRestOfWords(board, AllIndexes(board), {"AB", "CD"}));
    EXPECT_FALSE(board.wordTiles[1].hasLetter);
    EXPECT_FALSE(board.wordTiles[2].hasLetter);

    // The whole search then lays the first word along an edge, so the second one fits along the other.
    for (int seed = 0; seed < 20; ++seed) {
        auto generated = Access::Generate({"AB", "CD"}, seed);
        ASSERT_EQ(generated->boardState.load(), State::DoneSuccess);
        const std::vector<int> cd = TilesOf(*generated, "CD");
        ASSERT_EQ(cd.size(), 2u);
        EXPECT_TRUE(cd[0] / 2 == cd[1] / 2 || cd[0] % 2 == cd[1] % 2) << cd[0] << " " << cd[1];
    }
}

TEST(LetterPlacement, EmptyWordListGivesAnEmptyFinishedBoard) {
    auto board = Access::Generate({}, 3);
    EXPECT_EQ(board->boardState.load(), State::DoneSuccess);
    EXPECT_EQ(board->size, 0);
    EXPECT_TRUE(board->wordTiles.empty());
}

TEST(LetterPlacement, SameSeedSameBoardAndOtherSeedsDiffer) {
    const std::vector<std::string> words = {"PLANET", "COMET", "ORBIT", "MOON", "STAR"};
    std::set<std::string> layouts;
    for (int seed = 0; seed < 10; ++seed) {
        auto a = Access::Generate(words, seed);
        auto b = Access::Generate(words, seed);
        ASSERT_EQ(a->boardState.load(), State::DoneSuccess);
        EXPECT_EQ(a->wordTiles, b->wordTiles);
        std::string layout;
        for (const auto& t : a->wordTiles) layout.push_back(t.hasLetter ? static_cast<char>(t.letter) : '.');
        layouts.insert(layout);
    }
    EXPECT_GT(layouts.size(), 1u);
}

TEST(LetterPlacement, NextLetterPositionsAreFreeValidNeighboursInScanOrder) {
    const WordBoard board = BoardFromRows({"...", ".A.", "..#"});
    const std::vector<int> all = AllIndexes(board);
    struct Case {
        std::vector<int> valid;
        int from;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {all, 4, {0, 1, 2, 3, 5, 6, 7}},  // tile 8 is outside the shape
        {{7, 0, 5}, 4, {0, 5, 7}},        // scan order, not list order
        {all, 0, {1, 3}},                 // tile 4 holds a letter
        {{8, 2, 4, 0}, -1, {2, 0}},       // a first letter: list order, free tiles only
        {all, 99, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Access::Positions(board, c.valid, c.from), c.expected) << c.from;
}

TEST(LetterPlacement, TimeBudgetAsksForARestartButTheSearchGoesOn) {
    for (int64_t budget : {int64_t{0}, std::numeric_limits<int64_t>::max()}) {
        WordBoard board = BoardFromRows({"..", ".."});
        board.stopwatch = std::make_unique<boardgen::Stopwatch>();
        board.stopwatch->Start();
        board.restartTime = budget;
        EXPECT_TRUE(Access::PlaceLetters(board, AllIndexes(board), {"WORD"}));
        EXPECT_EQ(board.boardState.load(), budget == 0 ? State::Restart : State::Processing);
    }
}

TEST(LetterPlacement, AStopRequestEndsTheSearchWithoutTouchingTheBoard) {
    WordBoard board = BoardFromRows({"...", "...", "..."});
    board.stopRequested = true;
    EXPECT_FALSE(Access::PlaceLetters(board, AllIndexes(board), {"ABC", "DEF", "GHI"}));
    for (const auto& t : board.wordTiles) EXPECT_FALSE(t.hasLetter);
}

TEST(RegionPartition, CombinationsAtCrossroadsOfThreeByThree) {
    using Partition = std::vector<std::vector<int>>;
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        std::vector<Partition> expected;
    };
    const Case cases[] = {
        {"three corner regions around a free centre",
         {".X.", "X.X", ".XX"},
         {{{0, 2, 4}, {6}}, {{0, 4, 6}, {2}}, {{0}, {2, 4, 6}}}},
        {"a diagonal through a centre of its own is merged", {".XX", "X.X", "XX."}, {{{0, 4, 8}}}},
        {"two top corners over a centre with a tile below it",
         {".X.", "X.X", "X.X"},
         {{{0, 2, 4}, {7}}, {{0, 4, 7}, {2}}, {{0}, {2, 4, 7}}}},
        {"side two: corner neighbours stay apart", {"A.", ".B"}, {{{1}, {2}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WordBoard board = BoardFromRows(c.rows);
        Access::ResetAndFill(board, AllIndexes(board));
        std::vector<Partition> got;
        for (const WordBoard& combination : Access::Combinations(board)) {
            EXPECT_EQ(combination.size, board.size);
            Partition p;
            for (const auto& [region, tiles] : Access::RegionIndexes(combination)) p.push_back(tiles);
            got.push_back(p);
        }
        EXPECT_EQ(got, c.expected);
    }
}

TEST(RegionPartition, WordsFitRegionsLastRegionFirstWithReversedLists) {
    struct Case {
        const char* name;
        std::vector<int> regionSizes, regions, wordSizes, wordIndexes;
        bool fits;
        std::map<int, std::vector<int>> expected;
    };
    const Case cases[] = {
        {"one region of 5, words of 2 and 3", {5}, {1}, {2, 3}, {1, 2}, true, {{1, {2, 1}}}},
        {"regions of 2 and 3, words of 3 and 2", {2, 3}, {1, 2}, {3, 2}, {1, 2}, true, {{1, {2}}, {2, {1}}}},
        {"three letters in one region", {3}, {4}, {1, 1, 1}, {1, 2, 3}, true, {{4, {3, 2, 1}}}},
        {"sizes that do not add up", {4}, {1}, {2, 3}, {1, 2}, false, {{1, {}}}},
        {"a word longer than every region", {2, 2}, {1, 2}, {3, 1}, {1, 2}, false, {{1, {}}, {2, {}}}},
        {"no regions but words left", {}, {}, {1}, {1}, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto regionSizes = c.regionSizes;
        auto regions = c.regions;
        auto wordSizes = c.wordSizes;
        auto wordIndexes = c.wordIndexes;
        std::map<int, std::vector<int>> assignments;
        for (int r : c.regions) assignments[r] = {};
        EXPECT_EQ(Access::TryFit(regionSizes, wordSizes, regions, wordIndexes, assignments), c.fits);
        EXPECT_EQ(assignments, c.expected);
        if (!c.fits) {
            EXPECT_EQ(regionSizes, c.regionSizes);
            EXPECT_EQ(regions, c.regions);
            EXPECT_EQ(wordSizes, c.wordSizes);
            EXPECT_EQ(wordIndexes, c.wordIndexes);
        }
    }
}
