#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tools/boardgen/Content.h"

namespace fs = std::filesystem;

namespace {

std::string WriteTemp(const std::string& name, const std::string& text) {
    const fs::path path =
        fs::temp_directory_path() / ("boardgen_content_" + std::to_string(::getpid()) + name);
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}

}  // namespace

TEST(Content, LevelsGetBoardIdsInCategoryOrder) {
    const std::string path = WriteTemp("ok.json", R"({"categories": [
        {"name": "Sea Life", "description": "d", "icon": "sea", "levels": [{"words": ["FISH"]}, {"words": ["CRAB", "EEL"]}]},
        {"name": "Fruit", "description": "d", "icon": "fruit", "levels": [{"words": ["FIG"]}]}]})");
    std::string error;
    auto levels = boardgen::LoadContentLevels(path, error);
    ASSERT_TRUE(levels.has_value()) << error;
    std::vector<std::string> ids;
    for (const auto& l : *levels) ids.push_back(l.boardId);
    EXPECT_EQ(ids, (std::vector<std::string>{"Sea_Life_0", "Sea_Life_1", "Fruit_0"}));
    EXPECT_EQ((*levels)[1].words, (std::vector<std::string>{"CRAB", "EEL"}));
    fs::remove(path);
}

TEST(Content, MalformedFilesNameTheFileAndThePlace) {
    const std::pair<const char*, const char*> cases[] = {
        {"{", "not valid JSON"},
        {R"({"levels": []})", "needs an object with the array \"categories\""},
        {R"({"categories": [{"levels": []}]})", "categories[0]: needs the text \"name\""},
        {R"({"categories": [{"name": "A"}]})", "categories[0] (A): needs the array \"levels\""},
        {R"({"categories": [{"name": "A", "levels": [{"words": ["X"]}, ["Y"]]}]})",
         "categories[0].levels[1]: needs the array \"words\""},
        {R"({"categories": [{"name": "A", "levels": [{"words": ["X", 3]}]}]})",
         "categories[0].levels[0].words[1]: is not a text"},
        {R"({"categories": [{"name": "A", "levels": []}, {"name": "A", "levels": []}]})",
         "categories[1] (A): another category has the same name"},
    };
    for (const auto& [text, fault] : cases) {
        const std::string path = WriteTemp("bad.json", text);
        std::string error;
        EXPECT_FALSE(boardgen::LoadContentLevels(path, error).has_value()) << text;
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_NE(error.find(fault), std::string::npos) << error;
        fs::remove(path);
    }
    std::string error;
    EXPECT_FALSE(boardgen::LoadContentLevels("/nonexistent/words.json", error).has_value());
    EXPECT_NE(error.find("cannot be read"), std::string::npos);
}

TEST(Content, WordsABoardFileCannotHoldAreNamedWithTheirLevel) {
    auto levels =
        boardgen::LevelsFromLists("Test", {"CAT,DOG", "RED_FOX,OWL", "BEE,,ANT", "", "OWL,\xF0\x9F\xA6\x89",
                                           "\xE7\x8C\xAB,B\xFF"
                                           "E"});
    ASSERT_EQ(levels.size(), 6u);
    EXPECT_EQ(levels[0].words, (std::vector<std::string>{"CAT", "DOG"}));
    boardgen::LevelWords comma{"Test_9", "Test", 9, {"A,B"}};
    levels.push_back(comma);
    const auto faults = boardgen::FindUnstorableWords(levels);
    const std::vector<std::string> expected = {
        "level 2 of \"Test\" (Test_1): the word \"RED_FOX\" contains a \"_\"",
        "level 3 of \"Test\" (Test_2): word 2 is empty",
        "level 4 of \"Test\" (Test_3): word 1 is empty",
        "level 5 of \"Test\" (Test_4): the word \"\xF0\x9F\xA6\x89\" holds the letter U+1F989, outside the "
        "Basic "
        "Multilingual Plane (a tile holds one UTF-16 unit)",
        "level 6 of \"Test\" (Test_5): word 2 is not valid UTF-8",
        "level 10 of \"Test\" (Test_9): the word \"A,B\" contains a \",\"",
    };
    EXPECT_EQ(faults, expected);
}
