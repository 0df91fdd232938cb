// One seed and one word list give one board: the shipped boards come back byte for byte from their seeds,
// and a set of lists keeps the boards the search gave them before it could stop inside the word fit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "boardgen/Utilities.h"
#include "engine/Log.h"
#include "engine/testing/Harness.h"
#include "tests/boardgen/CreatorAccess.h"
#include "tools/boardgen/Content.h"
#include "tools/boardgen/Generate.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    std::stringstream in(text);
    std::string piece;
    while (std::getline(in, piece, separator)) pieces.push_back(piece);
    return pieces;
}

}  // namespace

TEST(ReproducibleBoards, ShippedBoardsRegenerateByteForByteFromTheirSeed) {
    // The base seed of data/wordblocks/README.md ("boardgen --seed 2026"). Without a budget no level
    // restarts, so every level's board comes from its first seed however busy the machine is.
    engine::log::SetEcho(false);
    const fs::path data = engine::testing::RepoDataDir();
    std::string error;
    const auto levels =
        boardgen::LoadContentLevels((data / "wordblocks" / "wordblocks.json").string(), error);
    ASSERT_TRUE(levels.has_value()) << error;
    ASSERT_FALSE(levels->empty());

    const fs::path root = fs::temp_directory_path() / ("boardgen_shipped_" + std::to_string(::getpid()));
    fs::remove_all(root);
    const std::string previousRoot = Utilities::ResourcesRoot();
    Utilities::SetResourcesRoot(root.string());
    Utilities::SetBoardFileWriting(true);
    boardgen::GenerateOptions options;
    options.jobs = 4;
    options.seed = 2026;
    const auto summary = boardgen::GenerateBoards(*levels, options);
    Utilities::SetBoardFileWriting(false);
    Utilities::SetResourcesRoot(previousRoot);

    EXPECT_EQ(summary.done, static_cast<int>(levels->size()));
    EXPECT_EQ(summary.restarts, 0);
    for (const auto& level : *levels) {
        const std::string name = level.boardId + ".csv";
        const std::string shipped = ReadFile(data / "Resources" / "Boards" / name);
        ASSERT_FALSE(shipped.empty()) << name;
        EXPECT_EQ(ReadFile(root / "Resources" / "Boards" / name), shipped) << name;
    }
    fs::remove_all(root);
}

TEST(ReproducibleBoards, ReferenceListsKeepTheirBoards) {
    const std::string text = ReadFile(fs::path(BOARDGEN_TEST_DATA) / "search_reference.txt");
    int lists = 0;
    for (const std::string& line : Split(text, '\n')) {
        if (line.empty() || line[0] == '#') continue;
        const auto fields = Split(line, ';');
        ASSERT_EQ(fields.size(), 4u) << line;
        const int32_t seed = std::stoi(fields[0]);
        const auto words = Split(fields[1], ',');
        const auto board = WordBoardCreatorAccess::Generate(words, seed);
        EXPECT_EQ(static_cast<int>(board->boardState.load()), std::stoi(fields[2])) << line;
        EXPECT_EQ(Utilities::FormatBoardFile(*board), fields[3])
            << "seed " << seed << ", words " << fields[1];
        ++lists;
    }
    EXPECT_GT(lists, 50);
}
