#include "WordBlocksFixture.h"

namespace {
// A 5 x 5 board for the adjacency cases: every cell a tile.
BoardState FullBoard(int n) {
    BoardState s;
    s.wordBoardId = "Test_0";
    s.wordBoardSize = n;
    s.words = {"AB"};
    s.foundWords = {false};
    for (int i = 0; i < n * n; ++i) {
        s.tileStates.push_back(BoardState::TileState::UsedButNotFound);
        s.tileLetters.push_back(static_cast<char16_t>(u'A' + i % 26));
    }
    return s;
}
}  // namespace

TEST(LetterBoard, NeighboursIncludeDiagonalsAndNotTheNextRowStart) {
    WordBlocksRun run;
    ASSERT_TRUE(run.Load());
    LetterBoard* board = run.board();
    board->Setup(FullBoard(5));
    struct Case {
        int from;
        std::vector<int> yes, no;
    };
    for (const Case& c : {Case{7, {1, 2, 3, 6, 8, 11, 12, 13}, {0, 4, 5, 9, 14, 16, 17, 22}},
                          Case{4, {3, 8, 9}, {5, 10, 2}}, Case{5, {0, 1, 6, 10, 11}, {4, 9, 14}}}) {
        board->AddSelectedLetter(board->letterTiles()[c.from].get());
        for (int t : c.yes) EXPECT_TRUE(board->CheckCanSelectTile(t)) << c.from << " -> " << t;
        for (int t : c.no) EXPECT_FALSE(board->CheckCanSelectTile(t)) << c.from << " -> " << t;
        board->TrySelectWord();  // clears the selection
    }
    EXPECT_TRUE(board->CheckCanSelectTile(24));  // nothing selected: any tile starts
}

// Animals_0 is  D O G / O C T / L W A. Phones drag with a finger, desktops with the mouse: both.
TEST(LetterBoard, DraggingBackNeitherRemovesNorRepeats) {
    using Via = WordBlocksRun::Via;
    for (Via via : {Via::Mouse, Via::Touch}) {
        SCOPED_TRACE(WordBlocksRun::Name(via));
        WordBlocksRun run;
        ASSERT_TRUE(run.Load());
        run.ChooseCategory("Animals");
        run.Down(via, run.Cell(4));  // C
        run.h.Step();
        run.Move(via, run.Cell(8));  // A
        run.h.Step();
        run.Move(via, run.Cell(4));  // back on C
        run.h.Step();
        EXPECT_EQ(run.board()->selectedWord(), "CA");
        run.Move(via, run.Cell(0));  // D is not next to A: ignored
        run.h.Step();
        run.Move(via, run.Cell(5));  // T
        run.h.Step();
        EXPECT_EQ(run.board()->selectedWord(), "CAT");
        EXPECT_EQ(run.Text("Canvas/BoardScreen/SelectedWord"), "CAT");
        run.Up(via, run.Cell(5));
        run.h.Step();
        EXPECT_EQ(run.board()->selectedWord(), "");
        EXPECT_EQ(run.Text("Canvas/BoardScreen/SelectedWord"), "");
        EXPECT_TRUE(run.gm()->activeBoardState()->foundWords[0]);
        EXPECT_FALSE(run.board()->letterTiles()[4]->Selected);
        // A word that is not on the level finds nothing and clears the selection.
        run.Drag({0, 4, 8}, via);  // D C A
        EXPECT_EQ(run.board()->selectedWord(), "");
        EXPECT_FALSE(run.gm()->activeBoardState()->foundWords[1]);
        // The level's other words complete it.
        run.Drag({0, 1, 2}, via);  // DOG
        run.h.StepSeconds(0.4f);
        run.Drag({3, 7, 6}, via);  // OWL
        EXPECT_TRUE(run.board()->FoundAllWords());
    }
}

TEST(LetterBoard, APressOffTheTilesStartsNothing) {
    using Via = WordBlocksRun::Via;
    for (Via via : {Via::Mouse, Via::Touch}) {
        SCOPED_TRACE(WordBlocksRun::Name(via));
        WordBlocksRun run;
        ASSERT_TRUE(run.Load());
        run.ChooseCategory("Animals");
        run.Down(via, {5, 5});  // the corner of the screen
        run.h.Step();
        run.Move(via, run.Cell(4));
        run.h.Step();
        EXPECT_EQ(run.board()->state(), LetterBoard::State::Idle);
        EXPECT_EQ(run.board()->selectedWord(), "");
        run.Up(via, run.Cell(4));
        run.h.Step();
        // A found cell is blank and cannot start a selection either.
        run.Drag({0, 1, 2}, via);
        run.h.StepSeconds(0.4f);
        run.Down(via, run.Cell(0));
        run.h.Step();
        EXPECT_EQ(run.board()->state(), LetterBoard::State::Idle);
    }
}

TEST(LetterBoard, TouchDragAndACancelledTouch) {
    WordBlocksRun run;
    ASSERT_TRUE(run.Load());
    run.ChooseCategory("Animals");
    auto& in = run.h.engine().input();
    in.TouchDown(0, run.Cell(3));  // O
    run.h.Step();
    in.TouchMove(0, run.Cell(7));  // W
    run.h.Step();
    EXPECT_EQ(run.board()->selectedWord(), "OW");
    in.TouchCancel(0);
    run.h.Step();
    EXPECT_EQ(run.board()->state(), LetterBoard::State::Selecting);  // a cancel is no release
    in.TouchDown(1, run.Cell(6));                                    // L, by the next finger
    run.h.Step();
    in.TouchUp(1, run.Cell(6));
    run.h.Step();
    EXPECT_EQ(run.board()->state(), LetterBoard::State::Idle);
    EXPECT_TRUE(run.gm()->activeBoardState()->foundWords[2]);  // OWL
}

TEST(LetterBoard, OneLetterSelectionsAndRepeatedWords) {
    WordBlocksRun run;
    ASSERT_TRUE(run.Load());
    LetterBoard* board = run.board();
    BoardState s = FullBoard(3);
    s.words = {"A", "BC"};
    s.tileLetters = {u'A', u'B', u'C', u'A', u'B', u'C', 0, 0, 0};
    s.tileStates.assign(9, BoardState::TileState::UsedButNotFound);
    for (int i = 6; i < 9; ++i) s.tileStates[i] = BoardState::TileState::NotUsed;
    board->Setup(s);
    EXPECT_EQ(board->letterTiles()[6].get(), nullptr);
    std::vector<std::string> found;
    std::vector<bool> all;
    board->OnWordFound.push_back([&](const std::string& w, const std::vector<LetterTile*>& t, bool a) {
        found.push_back(w);
        all.push_back(a);
        EXPECT_FALSE(t.empty());
    });
    auto pick = [&](std::initializer_list<int> cells) {
        for (int c : cells) board->AddSelectedLetter(board->letterTiles()[c].get());
        board->TrySelectWord();
    };
    pick({0});     // "A"
    pick({3});     // "A" again, from another tile
    pick({1, 2});  // "BC"
    pick({5, 4});  // "CB": no word
    EXPECT_EQ(found, (std::vector<std::string>{"A", "A", "BC"}));
    EXPECT_FALSE(all.back());
    pick({4, 5});
    EXPECT_TRUE(all.back());
    EXPECT_TRUE(board->FoundAllWords());
}

TEST(LetterBoard, ABoardWithoutTilesIsComplete) {
    WordBlocksRun run;
    ASSERT_TRUE(run.Load());
    BoardState s = FullBoard(2);
    s.tileStates = {BoardState::TileState::Found, BoardState::TileState::NotUsed,
                    BoardState::TileState::Found, BoardState::TileState::Found};
    run.board()->Setup(s);
    EXPECT_EQ(run.board()->letterTiles().size(), 4u);
    EXPECT_TRUE(run.board()->FoundAllWords());
    run.h.Step();
    // Every cell still gets a holder, so the grid keeps its shape.
    EXPECT_EQ(run.h.engine().Find("Canvas/BoardScreen/Board/Tiles")->transform().childCount(), 4);
}

// A side beyond what the board lays out is refused before any cell is made (100000 would be 10^10).
TEST(LetterBoard, ASideBeyondTheLargestIsRefused) {
    WordBlocksRun run;
    ASSERT_TRUE(run.Load());
    run.board()->Setup(FullBoard(LetterBoard::kMaxBoardSize));
    EXPECT_EQ(run.board()->letterTiles().size(),
              static_cast<size_t>(LetterBoard::kMaxBoardSize) * LetterBoard::kMaxBoardSize);
    for (const int side : {LetterBoard::kMaxBoardSize + 1, 100000, 0, -4}) {
        SCOPED_TRACE(side);
        engine::log::Clear();
        BoardState s = FullBoard(2);
        s.wordBoardSize = side;
        run.board()->Setup(s);
        EXPECT_TRUE(run.board()->letterTiles().empty());
        EXPECT_EQ(run.board()->currentBoardSize(), 0);
        EXPECT_TRUE(
            engine::log::Contains(engine::LogLevel::Error, "a board of size " + std::to_string(side)));
    }
}
