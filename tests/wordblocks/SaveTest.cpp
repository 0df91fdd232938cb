#include "WordBlocksFixture.h"
#include "wordblocks/SaveNode.h"

namespace {
const char* kFreshAnimals0 =
    R"({"currentHints":3,"activeLevelCategory":"Animals","activeLevelIndex":0,"savedBoardStates":[{"wordBoardId":"Animals_0","wordBoardSize":3,"nextHintIndex":0,"words":["CAT","DOG","OWL"],"foundWords":[False,False,False],"tileStates":[2,2,2,2,2,2,2,2,2],"tileLetters":["D","O","G","O","C","T","L","W","A"],"hintLetters":[]}],"completedLevels":[]})";
}

TEST(SaveData, WrittenFirstWhenALevelStarts) {
    WordBlocksRun run;
    ASSERT_TRUE(run.Load());
    EXPECT_EQ(run.gm()->currentHints, 3);  // startingHints
    EXPECT_FALSE(std::filesystem::exists(run.SavePath()));
    EXPECT_EQ(GameManager::SaveDataPath(), run.SavePath());
    const int told = run.h.backend().persistentDataChanges;
    run.ChooseCategory("Animals");
    EXPECT_EQ(run.ReadFile(run.SavePath()), kFreshAnimals0);
    // A backend that mirrors the folder elsewhere hears of the new file.
    EXPECT_GT(run.h.backend().persistentDataChanges, told);
}

// CAT found (C in cell 4, A in 8, T in 5) and one hint shown, then a new run.
TEST(SaveData, ProgressComesBackInTheNextRun) {
    std::string text;
    {
        WordBlocksRun run;
        ASSERT_TRUE(run.Load());
        run.ChooseCategory("Animals");
        run.Drag({4, 8, 5});
        run.Click("Canvas/BoardScreen/HintButton");
        text = run.ReadFile(run.SavePath());
    }
    EXPECT_EQ(
        text,
        R"({"currentHints":2,"activeLevelCategory":"Animals","activeLevelIndex":0,"savedBoardStates":[{"wordBoardId":"Animals_0","wordBoardSize":3,"nextHintIndex":2,"words":["CAT","DOG","OWL"],"foundWords":[True,False,False],"tileStates":[2,2,2,2,1,1,2,2,1],"tileLetters":["D","O","G","O","C","T","L","W","A"],"hintLetters":["1,0"]}],"completedLevels":[]})");
    WordBlocksRun run;
    run.WriteSave(text);
    ASSERT_TRUE(run.Load());
    EXPECT_EQ(run.gm()->currentHints, 2);
    ASSERT_NE(run.gm()->activeBoardState(), nullptr);
    EXPECT_EQ(run.gm()->activeBoardState()->hintLettersShown,
              (std::vector<std::pair<int32_t, int32_t>>{{1, 0}}));
    EXPECT_EQ(run.board()->letterTiles()[4].get(), nullptr);  // C is found: a blank cell
    EXPECT_NE(run.board()->letterTiles()[0].get(), nullptr);
    EXPECT_TRUE(run.grid()->allGridTiles().at("CAT")[2].displayed);
    EXPECT_TRUE(run.grid()->allGridTiles().at("DOG")[0].displayed);
    EXPECT_FALSE(run.grid()->allGridTiles().at("DOG")[1].displayed);
    EXPECT_EQ(run.Text("Canvas/BoardScreen/HintButton/Label"), "HINT! (2)");
}

TEST(SaveData, ACompletedLevelLeavesOnlyItsEntry) {
    WordBlocksRun run;
    run.WriteSave(R"({"currentHints":5,"completedLevels":["Ghosts;0","Animals;99","Animals;x","Animals"]})");
    ASSERT_TRUE(run.Load());
    run.ChooseCategory("Animals");
    run.Drag({4, 8, 5});
    run.Drag({0, 1, 2});
    run.Drag({3, 7, 6});
    run.h.StepSeconds(0.4f);
    const std::string text = run.ReadFile(run.SavePath());
    // The finished board is gone, the next one started; entries of unknown levels are dropped.
    EXPECT_NE(text.find(R"("completedLevels":["Animals;0"]})"), std::string::npos) << text;
    EXPECT_EQ(text.find("Animals_0"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("currentHints":5,)"), std::string::npos) << text;
}

TEST(SaveData, ReaderValuesAndDefaults) {
    std::string error;
    auto root = SaveNode::Parse(
        R"({"a":true,"b":FALSE,"c":"yes","d":"","n":"12","bad":"1x","list":["x",-3]})", error);
    ASSERT_TRUE(root) << error;
    const SaveNode& r = *root;
    EXPECT_TRUE(r["a"].AsBool());
    EXPECT_FALSE(r["b"].AsBool());
    EXPECT_TRUE(r["c"].AsBool());  // any other non-empty text
    EXPECT_FALSE(r["d"].AsBool());
    EXPECT_EQ(r["n"].AsInt(), 12);
    EXPECT_EQ(r["bad"].AsInt(), 0);
    EXPECT_EQ(r["list"].Count(), 2u);
    EXPECT_EQ(r["list"][1].AsInt(), -3);
    EXPECT_EQ(r["missing"].AsText(), "");
    EXPECT_EQ(r["missing"].AsInt(), 0);
    EXPECT_EQ(r["missing"].Count(), 0u);

    // A file with no active level; an empty cell's letter is the character 0 between quotes.
    BoardState s;
    s.wordBoardId = "X_10";
    s.wordBoardSize = 2;
    s.words = {"AB"};
    s.foundWords = {true};
    s.tileStates = {BoardState::TileState::Found, BoardState::TileState::Found,
                    BoardState::TileState::NotUsed, BoardState::TileState::NotUsed};
    s.tileLetters = {u'A', u'B', 0, 0};
    const std::string text = Utilities::ConvertToJsonString(GameManager::ConvertBoardStateToJson(s));
    EXPECT_NE(text.find(std::string("\"tileLetters\":[\"A\",\"B\",\"\0\",\"\0\"]", 27)), std::string::npos);
    auto back = SaveNode::Parse(text, error);
    ASSERT_TRUE(back) << error;
    BoardState r2 = GameManager::CreateBoardStateFromJson(*back);
    EXPECT_EQ(r2.tileLetters, s.tileLetters);
    EXPECT_EQ(r2.foundWords, s.foundWords);
    EXPECT_EQ(r2.tileStates, s.tileStates);
    EXPECT_EQ(r2.wordBoardId, "X_10");
}

TEST(SaveData, NoActiveLevelIsWrittenAsEmpty) {
    WordBlocksRun run;
    run.WriteSave(R"({"currentHints":4,"activeLevelCategory":"","activeLevelIndex":-1})");
    ASSERT_TRUE(run.Load());
    EXPECT_FALSE(run.gm()->ActiveLevel().has_value());
    run.gm()->AddHint();
    EXPECT_EQ(
        run.ReadFile(run.SavePath()),
        R"({"currentHints":5,"activeLevelCategory":"","activeLevelIndex":-1,"savedBoardStates":[],"completedLevels":[]})");
}

// A file that does not read is moved aside untouched, reported, and the game starts fresh.
TEST(SaveData, ACorruptFileIsKept) {
    for (const std::string& bad :
         {std::string(""), std::string(R"({"currentHints":2,"savedBoardStates":[{)"),
          std::string("not a save"), std::string("[1,2]"), std::string(R"({"currentHints":2} trailing)")}) {
        WordBlocksRun run;
        run.WriteSave(bad);
        ASSERT_TRUE(run.Load());
        EXPECT_EQ(run.gm()->currentHints, 3) << bad;
        EXPECT_FALSE(std::filesystem::exists(run.SavePath())) << bad;
        EXPECT_EQ(run.ReadFile(run.SavePath() + ".corrupt"), bad);
        bool reported = false;
        for (const auto& l : engine::log::Lines())
            reported |= l.level == engine::LogLevel::Error &&
                        l.text.find(run.SavePath()) != std::string::npos &&
                        l.text.find("does not parse") != std::string::npos;
        EXPECT_TRUE(reported) << bad;
        run.ChooseCategory("Animals");
        EXPECT_EQ(run.ReadFile(run.SavePath()), kFreshAnimals0);
        EXPECT_EQ(run.ReadFile(run.SavePath() + ".corrupt"), bad);
    }
}

TEST(SaveData, AnEarlierCorruptCopyIsNotOverwritten) {
    WordBlocksRun run;
    run.WriteSave("first");
    std::ofstream(run.SavePath() + ".corrupt") << "older";
    ASSERT_TRUE(run.Load());
    EXPECT_EQ(run.ReadFile(run.SavePath() + ".corrupt"), "older");
    EXPECT_EQ(run.ReadFile(run.SavePath() + ".corrupt1"), "first");
}

// The run ended right after a completion: the next start moves on by itself.
TEST(SaveData, ACompletedActiveLevelMovesOnAtStart) {
    WordBlocksRun run;
    run.WriteSave(
        R"({"currentHints":1,"activeLevelCategory":"Animals","activeLevelIndex":0,"savedBoardStates":[],"completedLevels":["Animals;0"]})");
    ASSERT_TRUE(run.Load());
    ASSERT_TRUE(run.gm()->ActiveLevel().has_value());
    EXPECT_EQ(run.gm()->ActiveLevel()->index, 1);
    EXPECT_EQ(run.Text("Canvas/BoardScreen/TopBar/LevelText"), "Animals: 第 2 關");
    EXPECT_NE(run.ReadFile(run.SavePath()).find(R"("activeLevelIndex":1,)"), std::string::npos);
    EXPECT_EQ(run.Text("Canvas/CategoryListScreen/CategoryList/CategoryListItem(Clone)/Info"),
              "Furry, feathered and scaly friends\n關卡進度: 1/10");
}
