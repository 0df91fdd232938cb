#include "WordBlocksFixture.h"

namespace {
BoardState Words(std::vector<std::string> words) {
    BoardState s;
    s.wordBoardId = "Grid_0";
    s.wordBoardSize = 1;
    s.words = words;
    s.foundWords.assign(words.size(), false);
    s.tileStates = {BoardState::TileState::NotUsed};
    s.tileLetters = {0};
    return s;
}
// The shipped grid made 600 canvas units wide (it stretches with the screen otherwise), slots 60 with
// gaps of 10 and words 40 apart.
WordGrid* NarrowGrid(WordBlocksRun& run) {
    WordGrid* g = run.grid();
    g->tileContainer->anchorMin = {0.5f, 1};
    g->tileContainer->anchorMax = {0.5f, 1};
    g->tileSize = 60;
    g->spaceBetweenLetters = 10;
    g->spaceBetweenWords = 40;
    g->tileContainer->sizeDelta.x = 600;
    return g;
}
std::vector<std::string> RowNames(WordGrid* g, int row) {
    std::vector<std::string> out;
    for (auto& ch : g->rowObjects().at(row)->children()) out.push_back(ch->name());
    return out;
}
}  // namespace

TEST(WordGrid, WordsFillRowsInBoardOrder) {
    WordBlocksRun run;
    ASSERT_TRUE(run.Load());
    WordGrid* g = NarrowGrid(run);
    // 270 + 310 = 580 fits; the third opens a row and counts 310 there.
    g->Setup(Words({"ABCD", "EFGH", "IJKL"}));
    ASSERT_EQ(g->rowObjects().size(), 2u);
    EXPECT_EQ(RowNames(g, 0).size(), 9u);
    EXPECT_EQ(RowNames(g, 0)[4], "word_space");
    EXPECT_EQ(RowNames(g, 1).size(), 4u);
    // A row that comes out exactly full still takes the word: 270 + 310 = 580.
    g->tileContainer->sizeDelta.x = 580;
    g->Setup(Words({"ABCD", "EFGH"}));
    EXPECT_EQ(g->rowObjects().size(), 1u);
    g->tileContainer->sizeDelta.x = 600;
    // A later word too wide for any row takes one of its own, without a warning.
    engine::log::Clear();
    g->Setup(Words({"AB", "ABCDEFGHIJ", "CD"}));
    EXPECT_EQ(g->rowObjects().size(), 3u);
    EXPECT_FALSE(engine::log::Contains("is to large"));
    g->Setup(Words({"ABCDEFGHIJ"}));
    EXPECT_TRUE(engine::log::Contains(
        "The word \"ABCDEFGHIJ\" is to large to fit in the tileContainer using a size of 60"));
    EXPECT_EQ(g->allGridTiles().at("ABCDEFGHIJ").size(), 10u);
}

// On a tall phone the canvas is narrower than on the desktop: the rows break to its width, and the
// longest word the content allows (nine letters) still fits on the screen.
TEST(WordGrid, RowsFitAPhoneScreen) {
    for (const auto& [w, h] : {std::pair{720, 1152}, std::pair{390, 844}, std::pair{1080, 2400}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        WordBlocksRun run("", w, h);
        ASSERT_TRUE(run.Load());
        run.ChooseCategory("Animals");
        WordGrid* g = run.grid();
        g->Setup(Words({"CAT", "DOG", "OWL", "ELEPHANTS"}));
        run.h.Step();
        ASSERT_GE(g->rowObjects().size(), 2u);
        for (const auto& row : g->rowObjects()) {
            for (const auto& slot : row->children()) {
                auto* rect = slot->GetComponent<engine::ui::RectTransform>();
                if (slot->name() == "word_space" || !rect) continue;
                engine::Vector3 corners[4];
                rect->GetWorldCorners(corners);  // a screen-space canvas: world units are pixels
                EXPECT_GE(corners[0].x, 0) << slot->name();
                EXPECT_LE(corners[2].x, static_cast<float>(w)) << slot->name();
            }
        }
    }
    EXPECT_FALSE(engine::log::Contains("is to large"));
}

TEST(WordGrid, HintsCycleThroughTheWords) {
    WordBlocksRun run;
    ASSERT_TRUE(run.Load());
    WordGrid* g = run.grid();
    BoardState s = Words({"AB", "CDE", "F"});
    s.foundWords = {false, false, false};
    g->Setup(s);
    int32_t next = 2, w = 0, l = 0;
    std::vector<std::pair<int, int>> got;
    while (g->DisplayNextHint(next, w, l)) got.emplace_back(w, l);
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{2, 0}, {0, 0}, {1, 0}, {0, 1}, {1, 1}, {1, 2}}));
    EXPECT_EQ(w, -1);
    EXPECT_EQ(l, -1);
    EXPECT_EQ(next, 2);  // as the last reveal (word 1) left it
}

TEST(WordGrid, AHintSkipsShownLettersAndFoundWords) {
    WordBlocksRun run;
    ASSERT_TRUE(run.Load());
    WordGrid* g = run.grid();
    BoardState s = Words({"AB", "CDE"});
    s.foundWords = {true, false};
    s.hintLettersShown = {{1, 0}, {1, 1}};
    g->Setup(s);
    int32_t next = 0, w = 0, l = 0;
    ASSERT_TRUE(g->DisplayNextHint(next, w, l));
    EXPECT_EQ(w, 1);
    EXPECT_EQ(l, 2);
    // Shown letters take their slot's place in the row.
    run.h.Step();
    auto names = RowNames(g, 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "letter_tile_container"), 5);
}

TEST(WordGrid, AFoundWordFliesOntoItsHintLetter) {
    WordBlocksRun run;
    ASSERT_TRUE(run.Load());
    run.ChooseCategory("Animals");
    run.Click("Canvas/BoardScreen/HintButton");  // C of CAT
    engine::GameObject* hint = run.grid()->allGridTiles().at("CAT")[0].letterTileObject.get();
    ASSERT_NE(hint, nullptr);
    run.Drag({4, 8, 5});
    run.h.StepSeconds(0.4f);
    const auto c = run.board()->letterTiles()[4]->transform().position();
    EXPECT_NEAR(c.x, hint->transform().position().x, 0.5);
    EXPECT_NEAR(c.y, hint->transform().position().y, 0.5);
    // Same size as the slot it covers.
    EXPECT_NEAR(run.board()->letterTiles()[4]->transform().lossyScale().x, hint->transform().lossyScale().x,
                1e-3);
}

TEST(WordGrid, AWordNotOnTheGridHidesItsTiles) {
    WordBlocksRun run;
    ASSERT_TRUE(run.Load());
    run.ChooseCategory("Animals");
    LetterTile* t = run.board()->letterTiles()[0].get();
    run.grid()->FoundWord("ZZZ", {t}, nullptr);
    EXPECT_TRUE(engine::log::Contains("There is no word \"ZZZ\" on the WordGrid. Hidding the GameTiles."));
    EXPECT_FALSE(t->gameObject()->activeSelf());
}

// The hint index may come from anywhere up to the largest integer; counting on from it wraps by the
// number of words, never past the integer's range.
TEST(WordGrid, AHintIndexAtTheIntegerLimitCountsOnByWords) {
    WordBlocksRun run;
    ASSERT_TRUE(run.Load());
    WordGrid* g = run.grid();
    BoardState s = Words({"AB", "CD", "EF"});
    s.foundWords = {false, true, true};
    g->Setup(s);
    // 2147483647 is 1 modulo 3: words 1 and 2 are found, so the hint goes to word 0.
    int32_t next = std::numeric_limits<int32_t>::max(), w = -1, l = -1;
    ASSERT_TRUE(g->DisplayNextHint(next, w, l));
    EXPECT_EQ(w, 0);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(next, 1);
    next = std::numeric_limits<int32_t>::min();  // -2147483648 is 1 modulo 3 as well
    ASSERT_TRUE(g->DisplayNextHint(next, w, l));
    EXPECT_EQ(w, 0);
    EXPECT_EQ(l, 1);
}
