#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "boardgen/Utilities.h"
#include "engine/Log.h"
#include "tools/boardgen/BoardCheck.h"
#include "tools/boardgen/Generate.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Runs a batch on another thread; a batch that has not returned within `limit` is interrupted and the
// test fails, instead of hanging the suite.
boardgen::GenerateSummary RunWithin(const std::vector<boardgen::LevelWords>& levels,
                                    boardgen::GenerateOptions options, std::chrono::seconds limit) {
    std::atomic<bool> interrupt{false};
    if (!options.interrupt) options.interrupt = &interrupt;
    auto batch = std::async(std::launch::async, [&] { return boardgen::GenerateBoards(levels, options); });
    if (batch.wait_for(limit) != std::future_status::ready) {
        ADD_FAILURE() << "the batch did not finish within " << limit.count() << " s";
        interrupt.store(true);
    }
    return batch.get();
}

class Batch : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::log::SetEcho(false);
        root = fs::temp_directory_path() / ("boardgen_batch_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        previousRoot = Utilities::ResourcesRoot();
        Utilities::SetResourcesRoot(root.string());
        Utilities::SetBoardFileWriting(true);
        options.jobs = 4;
        options.seed = 99;
    }
    void TearDown() override {
        Utilities::SetBoardFileWriting(false);
        Utilities::SetResourcesRoot(previousRoot);
        fs::remove_all(root);
    }
    std::string Read(const std::string& id) {
        std::ifstream in(root / "Resources" / "Boards" / (id + ".csv"), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path root;
    std::string previousRoot;
    boardgen::GenerateOptions options;
    const std::vector<boardgen::LevelWords> levels = boardgen::LevelsFromLists(
        "Test", {"CAT,DOG,OWL", "PLANET,COMET,ORBIT,MOON,STAR", "FIG", "RABBIT,TURTLE,LAMB"});
};

}  // namespace

TEST_F(Batch, WritesEveryLevelAndTheSameSeedWritesTheSameFiles) {
    int reports = 0;
    const auto summary =
        boardgen::GenerateBoards(levels, options, [&](const boardgen::GenerateSummary&) { ++reports; });
    EXPECT_EQ(summary.total, 4);
    EXPECT_EQ(summary.done, 4);
    EXPECT_EQ(summary.failed, 0);
    EXPECT_FALSE(summary.interrupted);
    EXPECT_GT(reports, 0);
    std::vector<std::string> first;
    for (const auto& level : levels) {
        first.push_back(Read(level.boardId));
        EXPECT_EQ(boardgen::CheckBoardText(first.back(), level.boardId, level.words), "") << level.boardId;
    }

    options.jobs = 1;
    boardgen::GenerateBoards(levels, options);
    for (size_t i = 0; i < levels.size(); ++i)
        EXPECT_EQ(Read(levels[i].boardId), first[i]) << levels[i].boardId;
    EXPECT_EQ(boardgen::LevelSeed(99, "Test_1"), boardgen::LevelSeed(99, "Test_1"));
    EXPECT_NE(boardgen::LevelSeed(99, "Test_1"), boardgen::LevelSeed(100, "Test_1"));
}

TEST_F(Batch, AnInterruptStopsBeforeAnythingMoreIsWritten) {
    std::atomic<bool> interrupt{true};
    options.interrupt = &interrupt;
    const auto summary = boardgen::GenerateBoards(levels, options);
    EXPECT_TRUE(summary.interrupted);
    EXPECT_EQ(summary.done, 0);
    EXPECT_FALSE(fs::exists(root / "Resources" / "Boards"));
}

TEST_F(Batch, LevelsThatCannotBeWrittenCountAsFailures) {
    fs::create_directories(root / "Resources");
    std::ofstream(root / "Resources" / "Boards") << "a file where the folder should be";
    const auto summary = boardgen::GenerateBoards(levels, options);
    EXPECT_EQ(summary.done, 0);
    EXPECT_EQ(summary.failed, 4);
    ASSERT_EQ(summary.failures.size(), 4u);
    EXPECT_NE(summary.failures[0].find("could not be written"), std::string::npos) << summary.failures[0];
}

TEST_F(Batch, EighteenEqualTwoLetterWordsGenerateCheckAndWrite) {
    // Many equal words once made the word fit and the board check try every order of them.
    std::string list;
    for (int i = 0; i < 18; ++i) list += (list.empty() ? "" : ",") + std::string("AB");
    const auto ab = boardgen::LevelsFromLists("Pairs", {list});
    options.restartMs = boardgen::kDefaultRestartMs;
    const auto summary = RunWithin(ab, options, std::chrono::seconds(20));
    EXPECT_EQ(summary.done, 1) << (summary.failures.empty() ? "" : summary.failures[0]);
    EXPECT_TRUE(summary.notes.empty()) << summary.notes[0];
    const auto board = Utilities::ParseWordBoard(Read("Pairs_0"), "Pairs_0");
    ASSERT_TRUE(board.has_value());
    EXPECT_EQ(board->size, 6);
    EXPECT_EQ(boardgen::CheckBoardWithin(*board, ab[0].words, {}).verdict, boardgen::CheckVerdict::Valid);
}

TEST_F(Batch, AnInterruptDuringLongSearchesIsAnsweredWithinASecond) {
    // Without a budget, this list's search from the first seed of Big_0 under the base seed 56 runs for
    // seconds; the other levels finish at once.
    const std::string slow =
        "WATERFALL,DOG,WOLF,COW,DEER,ELEPHANT,CLOUD,ZEBRA,LAMB,RAINBOW,PENGUIN,RABBIT,PARROT,CAT,SEAL,BREEZE,"
        "BEAR,MOOSE,LION,OWL";
    const auto big = boardgen::LevelsFromLists("Big", {slow, "CAT,DOG", "OWL,HEN", "COW,PIG"});
    options.jobs = 2;
    options.seed = 56;
    options.restartMs = -1;
    std::atomic<bool> interrupt{false};
    options.interrupt = &interrupt;
    auto batch = std::async(std::launch::async, [&] { return boardgen::GenerateBoards(big, options); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_EQ(batch.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
        << "the slow level finished before the interrupt; the test needs another";
    const auto asked = Clock::now();
    interrupt.store(true);
    ASSERT_EQ(batch.wait_for(std::chrono::seconds(1)), std::future_status::ready)
        << "the interrupt was not answered";
    const auto summary = batch.get();
    EXPECT_LT(Clock::now() - asked, std::chrono::seconds(1));
    EXPECT_TRUE(summary.interrupted);
    // The small levels are written unless their write was still waiting for the disk; the slow one never.
    EXPECT_LE(summary.done, 3);
    EXPECT_EQ(summary.failed, 0);
    EXPECT_FALSE(fs::exists(root / "Resources" / "Boards" / "Big_0.csv"));
    // Nothing half-written is left behind.
    if (fs::exists(root / "Resources" / "Boards")) {
        for (const auto& entry : fs::directory_iterator(root / "Resources" / "Boards"))
            EXPECT_EQ(entry.path().extension(), ".csv") << entry.path();
    }
}

TEST_F(Batch, ARestartedLevelNamesTheSeedItsBoardCameFrom) {
    // A zero budget asks for a restart at the first step, so every attempt that the poll sees restarts;
    // the seeds of a level's attempts follow from the base seed alone.
    const auto one = boardgen::LevelsFromLists("Seeds", {"PLANET,COMET,ORBIT,MOON,STAR,GALAXY,NEBULA"});
    options.restartMs = 0;
    options.maxRestarts = 3;
    const auto summary = RunWithin(one, options, std::chrono::seconds(20));
    EXPECT_EQ(summary.done + summary.failed, 1);
    if (summary.done == 1 && summary.restarts > 0) {
        ASSERT_EQ(summary.notes.size(), 1u);
        const int32_t seed = boardgen::AttemptSeed(99, "Seeds_0", summary.restarts);
        EXPECT_EQ(summary.notes[0], "Seeds_0: board from seed " + std::to_string(seed) + " after " +
                                        std::to_string(summary.restarts) + " restarts");
    }
    if (summary.failed == 1) {
        ASSERT_EQ(summary.failures.size(), 1u);
        EXPECT_EQ(summary.failures[0], "Seeds_0: gave up after 4 restarts");
    }
    EXPECT_EQ(boardgen::AttemptSeed(99, "Seeds_0", 0), boardgen::LevelSeed(99, "Seeds_0"));
    EXPECT_NE(boardgen::AttemptSeed(99, "Seeds_0", 1), boardgen::AttemptSeed(99, "Seeds_0", 2));
}
