#include <fstream>
#include <sstream>

#include "QuizFixture.h"
#include "content/PlayerPrefsArray.h"

TEST(WordDatabase, FirstStartCreatesCoinsAndFlags) {
    QuizRun run;
    ASSERT_TRUE(run.Load("", -1));
    auto& s = run.store();
    EXPECT_EQ(s.GetInt("coinsPlayer", -1), 20);
    EXPECT_EQ(s.GetInt("firstTimeToPlayWords_Database", 0), 1);
    EXPECT_EQ(PlayerPrefsArray::GetBoolArray(s, "completedWordsWords_Database"), std::vector<bool>(7, false));
    EXPECT_EQ(PlayerPrefsArray::GetBoolArray(s, "completedWordsPair"), std::vector<bool>(2, false));
    EXPECT_FALSE(s.HasKey("levelWord"));
    EXPECT_NE(run.Find("MENU/LikeFacebookButton"), nullptr);
}

TEST(WordDatabase, StoredFlagsAreResizedToTheLevelCount) {
    struct Case {
        std::vector<bool> stored;
        std::vector<bool> expected;  // Pair has 2 levels
    };
    const Case cases[] = {
        {{true}, {true, false}},
        {{false, true, true, true}, {false, true}},
        {{true, true}, {true, true}},
        {{}, {false, false}},
    };
    for (const Case& c : cases) {
        QuizRun run;
        run.store().SetInt("firstTimeToPlayPair", 1);
        if (!c.stored.empty()) PlayerPrefsArray::SetBoolArray(run.store(), "completedWordsPair", c.stored);
        ASSERT_TRUE(run.Load("", -1));
        EXPECT_EQ(run.Find("DATABASES/Pair")->GetComponent<Word_Database>()->solvedWords, c.expected);
        EXPECT_EQ(PlayerPrefsArray::GetBoolArray(run.store(), "completedWordsPair"), c.expected);
    }
}

TEST(WordDatabase, StartUpKeepsTheBalanceAndMarksLevelWordAndTheLikeReward) {
    QuizRun run;
    run.store().SetInt("coinsPlayer", 3);
    run.store().SetInt("levelWord", 7);
    run.store().SetInt("clickedFacebookButton", 1);
    ASSERT_TRUE(run.Load("", -1));
    EXPECT_EQ(run.store().GetInt("coinsPlayer"), 3);
    EXPECT_EQ(run.store().GetInt("levelWord"), 1);
    EXPECT_EQ(run.Find("MENU/LikeFacebookButton"), nullptr);
    EXPECT_EQ(run.ErrorLines(), 0);
}

TEST(WordDatabase, DefaultsAndTheTextTable) {
    Word_Database db;
    EXPECT_EQ(db.nameOfCategory.size(), 14u);
    EXPECT_EQ(db.words_List.size(), 1u);
    EXPECT_FALSE(db.words_List[0]);
    EXPECT_EQ(db.solvedWords, std::vector<bool>{false});
    EXPECT_EQ(db.language13.size(), 1u);
    EXPECT_EQ(db.languageInfoWord0.size(), 1u);
    EXPECT_EQ(db.coinsWinedByWord, 5);
    EXPECT_EQ(db.coinsToShowOneLetter, 2);
    EXPECT_EQ(db.coinsToSolveWord, 8);
    EXPECT_EQ(db.startWithCoins, 20);
    ASSERT_EQ(db.uiTextsLang.size(), 14u);
    EXPECT_EQ(db.uiTextsLang[0][17], "完成比率   :");
    EXPECT_EQ(db.uiTextsLang[0][18], "需要答對 ");
    EXPECT_EQ(db.uiTextsLang[0][19], " 題才能解鎖");
    EXPECT_EQ(db.uiTextsLang[1][19], " palabras para desbloquear.");
    EXPECT_EQ(db.uiTextsLang[1][9], "No tienes las\nmonedas necesarias.");
    EXPECT_EQ(db.uiTextsLang[1][12], "Porcengaje total");
    EXPECT_EQ(db.uiTextsLang[1][25], "Calificar");
    EXPECT_EQ(db.uiTextsLang[1][26], "Salir");
    for (int l = 2; l < 14; ++l)
        for (const auto& t : db.uiTextsLang[l]) EXPECT_EQ(t, "");
    EXPECT_EQ(db.UiText(14, 0), "");
    EXPECT_TRUE(engine::log::Contains(engine::LogLevel::Error, "no interface text 0 in language 14"));
}

TEST(TextsChanger, CaptionsFollowTheStoredLanguage) {
    struct Case {
        int language;
        const char* play;
        const char* rate;
        const char* menuTitle;
        const char* categoryTitle;
        const char* ok;
        const char* no;
    };
    const Case cases[] = {
        {0, "Vexaro", "給予評價", "Vexaro遊戲", "選擇地區", "好的", "不好"},
        {1, "JUGAR", "Calificar", "MENU", "Selección de categoría", "OK", "NO"},
        {5, "", "", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        QuizRun run;
        run.store().SetInt("numberLanguae", c.language);
        ASSERT_TRUE(run.Load("", -1));
        EXPECT_EQ(run.Text("MENU/buttonPlay/PlayText"), c.play);
        EXPECT_EQ(run.Text("MENU/buttonPlay/PlayTextShadow"), c.play);
        EXPECT_EQ(run.Text("MENU/buttonRate/PlayText"), c.rate);
        EXPECT_EQ(run.Text("MENU/Canvas/TopBox/Text"), c.menuTitle);
        EXPECT_EQ(run.Text("CATEGORY_SELECTION/Canvas/TopBox/Text"), c.categoryTitle);
        EXPECT_EQ(Texts_Changer::windowOkText.value_or("?"), c.ok);
        EXPECT_EQ(Texts_Changer::windowNoText.value_or("?"), c.no);
        EXPECT_EQ(run.ErrorLines(), 0);
    }
}

TEST(TextsChanger, RefreshAppliesANewLanguageAtOnce) {
    QuizRun run;
    ASSERT_TRUE(run.Load("Pair", 0));
    run.store().SetInt("numberLanguae", 1);
    Texts_Changer::Refresh_Language();
    EXPECT_EQ(run.Text("MENU/buttonMore/PlayTextShadow"), "Salir");
    EXPECT_EQ(run.Text("QUIZ_SELECTION/Canvas/TopBox/TotalPorcent/Text"), "Porcentaje resuelto");
    run.h.Press(QuizRun::At(run.Find("GAME/HelpAddLetter")));
    EXPECT_EQ(QuizRun::Text(run.Find("AreYouSureWindow(Clone)/TextOk")), "OK");
}

// Once per load, and again in the next run of the process (whose frames count from 0 again).
TEST(WordDatabase, MissingLikeButtonIsReportedOnce) {
    std::ifstream in(QUIZ_FIXTURES "/data/scenes/Quiz.json");
    std::stringstream text;
    text << in.rdbuf();
    auto scene = engine::Json::parse(text.str());
    auto& menu = scene["objects"][3];
    ASSERT_EQ(menu["name"], "MENU");
    auto& children = menu["children"];
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i]["name"] == "LikeFacebookButton") children.erase(i);
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        QuizRun run;
        engine::log::Clear();
        run.store().SetInt("clickedFacebookButton", 1);
        ASSERT_TRUE(run.h.LoadSceneText(scene.dump(), "Quiz"));
        run.h.Step();
        EXPECT_EQ(run.ErrorLines(), 1);
        EXPECT_TRUE(engine::log::Contains(engine::LogLevel::Error, "MENU/LikeFacebookButton"));
        EXPECT_EQ(run.store().GetInt("coinsPlayer"), 20);
    }
}
