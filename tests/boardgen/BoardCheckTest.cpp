#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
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

namespace {

// A 6 x 6 board of A with a Z in the last corner, walled in by B: the word ZA cannot be laid, but a
// search that covers the tiles in order only finds out after trying the many ways of laying the A words
// over the rest of the board.
std::string HopelessBoardText() {
    std::string tiles;
    for (int i = 0; i < 36; ++i)
        tiles += std::string("11") + (i == 35 ? 'Z' : (i == 28 || i == 29 || i == 34) ? 'B' : 'A');
    std::string words = "ZA_BBB_AAA";
    for (int i = 0; i < 14; ++i) words += "_AA";
    return "Hard_0,6," + words + "," + tiles;
}

}  // namespace

TEST(BoardCheck, AnUnfinishedTraceIsUndecidedOrInterruptedNeverValid) {
    engine::log::SetEcho(false);
    const auto good = Utilities::ParseWordBoard("A_0,3,CAT_DOG,11C11D00011A11O00011T11G000", "A_0");
    const auto hopeless = Utilities::ParseWordBoard(HopelessBoardText(), "Hard_0");
    ASSERT_TRUE(good && hopeless);
    std::atomic<bool> interrupted{true};
    struct Case {
        const char* name;
        const WordBoard& board;
        boardgen::CheckLimits limits;
        boardgen::CheckVerdict verdict;
    };
    const Case cases[] = {
        {"a playable board, enough steps", *good, {}, boardgen::CheckVerdict::Valid},
        {"a playable board, too few steps", *good, {3, nullptr}, boardgen::CheckVerdict::Undecided},
        {"a hopeless board, a bounded search",
         *hopeless,
         {200'000, nullptr},
         boardgen::CheckVerdict::Undecided},
        {"a hopeless board, interrupted",
         *hopeless,
         {~uint64_t{0}, &interrupted},
         boardgen::CheckVerdict::Interrupted},
    };
    for (const auto& c : cases) {
        const auto result = boardgen::CheckBoardWithin(c.board, c.board.words, c.limits);
        EXPECT_EQ(result.verdict, c.verdict) << c.name;
        EXPECT_EQ(result.reason.empty(), c.verdict == boardgen::CheckVerdict::Valid)
            << c.name << ": " << result.reason;
        EXPECT_LE(result.steps, c.limits.maxSteps) << c.name;
    }
    // The plain form says why it gives no verdict.
    EXPECT_NE(boardgen::CheckBoard(*hopeless, hopeless->words).find("undecided"), std::string::npos);
}

TEST(BoardCheck, TheCheckCommandAnswersCtrlC) {
    const auto file =
        std::filesystem::temp_directory_path() / ("Hard_" + std::to_string(::getpid()) + ".csv");
    std::ofstream(file, std::ios::binary) << HopelessBoardText();
    const std::string path = file.string();
    // Without a step limit worth the name, only the interrupt ends this check.
    std::vector<std::string> args = {BOARDGEN_CLI, "check", path, "--check-steps", "1000000000000000"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the check ended before the interrupt";
    kill(pid, SIGINT);
    pid_t ended = 0;
    for (int i = 0; i < 1000 && ended == 0; ++i) {
        ended = waitpid(pid, &status, WNOHANG);
        if (ended == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (ended == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        ADD_FAILURE() << "boardgen check did not answer the interrupt within a second";
    } else {
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 130);
    }
    std::filesystem::remove(file);
}
