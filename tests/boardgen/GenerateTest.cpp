#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "boardgen/Utilities.h"
#include "engine/Log.h"
#include "tools/boardgen/BoardCheck.h"
#include "tools/boardgen/Generate.h"

namespace fs = std::filesystem;

namespace {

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
