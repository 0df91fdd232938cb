#include "QuizFixture.h"

// The shipped scene and content load cleanly and build a real level.
TEST(QuizScene, LoadsWithoutErrorsAndBuildsALevel) {
    QuizRun run(engine::testing::RepoDataDir());
    ASSERT_TRUE(run.Load("KoreanDramas", 0));
    for (const auto& line : engine::log::Lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
    Game_Controller* gc = run.gc();
    ASSERT_NE(gc, nullptr);
    auto* db = run.Find("DATABASES/KoreanDramas")->GetComponent<Word_Database>();
    EXPECT_EQ(gc->word, db->words_List[0].value());
    int buttons = 0;
    for (auto& b : gc->instanciedButtons) buttons += b ? 1 : 0;
    EXPECT_EQ(buttons, 24);
    auto* image = run.Find("GAME/Image")->GetComponent<engine::MeshRenderer>();
    ASSERT_TRUE(image->material.mainTexture);
    EXPECT_EQ(image->material.mainTexture->width(), static_cast<int>(db->image[0]->rect.width));
    EXPECT_EQ(run.Text("GAME/CoinsInGame/TotalCoinsPlayer"), "20");
    EXPECT_EQ(run.Text("MENU/CoinsInGame-Menu/TotalCoinsPlayerMenu"), "20");
    EXPECT_EQ(run.Text("MENU/buttonPlay/PlayText"), "Vexaro");
}

// The shipped records show their info panel after a solve; its text is a wrapping UI text.
TEST(QuizScene, SolvingShowsTheInfoPanel) {
    QuizRun run(engine::testing::RepoDataDir());
    ASSERT_TRUE(run.Load("KoreanDramas", 0));
    run.Tap("GAME/HelpSolveWord");
    run.Tap("AreYouSureWindow(Clone)/ButtonOk");
    ASSERT_TRUE(run.gc()->win);
    auto* db = run.Find("DATABASES/KoreanDramas")->GetComponent<Word_Database>();
    engine::GameObject* copy = run.Find("Congratulations(Clone)");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(QuizRun::Text(copy->transform().Find("Canvas/Text")), db->languageInfoWord0[0].value());
    EXPECT_EQ(QuizRun::Text(copy->transform().Find("Canvas/ButtonNext/Text")), "繼續");
    EXPECT_EQ(run.store().GetInt("coinsPlayer"), 20 - db->coinsToSolveWord + db->coinsWinedByWord);
    // Its continue button is the next-level tap.
    run.Tap("Congratulations(Clone)/Canvas/ButtonNext");
    run.h.Step();
    EXPECT_EQ(RefreshQuizSelectionLevels::levelSelected, 1);
    for (const auto& line : engine::log::Lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
}
