#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

#include "boardgen/Utilities.h"
#include "boardgen/WordBoardCreator.h"
#include "engine/Log.h"
#include "tools/boardgen/BoardCheck.h"

TEST(BoardCheck, NamesTheFaultOfABoardFile) {
    engine::log::SetEcho(false);
    // CAT runs down the left column, DOG down the middle; the right column is outside the shape.
    const std::string good = "A_0,3,CAT_DOG,11C11D00011A11O00011T11G000";
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> words;
        const char* fault;  // "" for a board that passes
    };
    const Case cases[] = {
        {"a playable board", good, {"CAT", "DOG"}, ""},
        {"words in another order still trace",
         "A_0,3,DOG_CAT,11C11D00011A11O00011T11G000",
         {"DOG", "CAT"},
         ""},
        {"not a board file", "A_0,3,CAT", {"CAT"}, "has 3 fields instead of 4"},
        {"too many tiles", good + "000", {"CAT", "DOG"}, "it has 10 tiles instead of 9"},
        {"other words than the level's",
         good,
         {"CAT", "COG"},
         "its words are \"CAT DOG\" but the level's are"},
        {"a used tile without a letter", "A_0,2,AB,11A11B100000", {"AB"}, "tile 2 is used but has no letter"},
        {"a letter outside the shape",
         "A_0,2,AB,11A11B010000",
         {"AB"},
         "tile 2 has a letter but is not used"},
        {"letters left over",
         "A_0,2,AB,11A11B11C000",
         {"AB"},
         "the words have 2 letters but the board has 3"},
        {"a word that breaks its chain",
         "A_0,3,AB_CD,11A11C00000000000000011D11B",
         {"AB", "CD"},
         "cannot be traced"},
        {"two words on one tile",
         "A_0,2,AB_AB,11A11B11X11Y",
         {"AB", "AB"},
         "the words need 2 x A but the board has 1"},
    };
    for (const auto& c : cases) {
        const std::string fault = boardgen::CheckBoardText(c.text, "Boards/A_0.csv", c.words);
        if (std::string(c.fault).empty())
            EXPECT_EQ(fault, "") << c.name;
        else
            EXPECT_NE(fault.find(c.fault), std::string::npos) << c.name << ": " << fault;
    }
}

TEST(BoardCheck, EveryDeliveredSuccessfulBoardPassesTheCheck) {
    engine::log::SetEcho(false);
    std::mt19937 random(20261222);
    auto draw = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    WordBoardCreator creator;
    std::map<std::string, std::vector<std::string>> lists;
    std::vector<std::shared_ptr<WordBoard>> delivered;
    const int kLists = 300;
    int started = 0;
    while (started < kLists || !creator.CurrentlyCreatingBoards().empty()) {
        // A few at a time, so the machine is not flooded with threads.
        while (started < kLists && creator.CurrentlyCreatingBoards().size() < 8) {
            std::vector<std::string> words;
            const int budget = draw(1, 25);
            int letters = 0;
            while (letters < budget) {
                const int length = std::min(draw(1, 7), budget - letters);
                std::string word;
                // A small alphabet makes repeated letters, the hard case for tracing.
                for (int i = 0; i < length; ++i) word.push_back(static_cast<char>('A' + draw(0, 5)));
                words.push_back(word);
                letters += length;
            }
            const std::string id = "P_" + std::to_string(started++);
            lists[id] = words;
            ASSERT_TRUE(creator.StartCreatingBoard(
                id, words, draw(0, 1 << 30), [&](std::shared_ptr<WordBoard> b) { delivered.push_back(b); }));
        }
        creator.PollBoards();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_EQ(delivered.size(), static_cast<size_t>(kLists));
    int successes = 0;
    for (const auto& board : delivered) {
        if (board->boardState.load() != WordBoard::BoardState::DoneSuccess) continue;
        ++successes;
        const auto& words = lists[board->id];
        EXPECT_EQ(boardgen::CheckBoard(*board, words), "") << board->id;
        EXPECT_EQ(boardgen::CheckBoardText(Utilities::FormatBoardFile(*board), board->id, words), "")
            << board->id;
    }
    EXPECT_GT(successes, kLists * 9 / 10);
}
