#include <gtest/gtest.h>

#include <set>

#include "boardgen/WordBoard.h"

TEST(WordBoard, CopyHasSameTilesButFreshGenerationState) {
    WordBoard board;
    board.id = "Animals_2";
    board.size = 2;
    board.words = {"CAT"};
    board.wordTiles = {
        {true, true, u'C', 3, true}, {true, true, u'A', 1, false}, {true, false, u'x', 0, false}, {}};
    board.boardState = WordBoard::BoardState::DoneSuccess;
    board.randSeed = 77;
    board.rand = std::make_unique<boardgen::BoardRandom>(77);
    board.stopwatch = std::make_unique<boardgen::Stopwatch>();
    board.restartTime = 500;

    WordBoard copy = board.Copy();
    EXPECT_EQ(copy.id, "Animals_2");
    EXPECT_EQ(copy.size, 2);
    EXPECT_EQ(copy.wordTiles, board.wordTiles);
    EXPECT_TRUE(copy.words.empty());
    EXPECT_EQ(copy.boardState.load(), WordBoard::BoardState::Processing);
    EXPECT_EQ(copy.randSeed, 0);
    EXPECT_EQ(copy.rand, nullptr);
    EXPECT_EQ(copy.stopwatch, nullptr);
    EXPECT_EQ(copy.restartTime, 0);

    copy.wordTiles[0].letter = u'Z';
    copy.wordTiles[2].used = false;
    EXPECT_EQ(board.wordTiles[0].letter, u'C');
    EXPECT_TRUE(board.wordTiles[2].used);
}

TEST(BoardRandom, SameSeedSameSequenceAndDrawsStayInRange) {
    boardgen::BoardRandom a(12345);
    boardgen::BoardRandom b(12345);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int n = 1 + i % 9;
        const int v = a.Next(n);
        ASSERT_EQ(v, b.Next(n));
        ASSERT_GE(v, 0);
        ASSERT_LT(v, n);
        if (n == 9) seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 9u);
    EXPECT_EQ(a.Next(0), 0);
}
