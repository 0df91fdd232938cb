#include "BuildSettings.h"
#include "ShellFixture.h"
#include "shell/DailyPuzzle.h"
#include "shell/Menu.h"

// The shipped menu: its language panel, the like reward and its buttons.
TEST(Menu, FirstStartWritesTheFirstLanguageOnly) {
    ShellRun run;
    ASSERT_TRUE(run.LoadShipped());
    EXPECT_EQ(run.store().GetString("language"), "繁體中文");
    EXPECT_FALSE(run.store().HasKey("numberLanguae"));
    EXPECT_EQ(run.Text("MENU/LanguagesContainer/ActualLanguage"), "繁體中文");
    EXPECT_EQ(run.Text("MENU/LikeFacebookButton/Text"), "Like  +50");
    EXPECT_FLOAT_EQ(run.CameraX(), -32);
    EXPECT_EQ(run.ErrorLines(), 0);
}

TEST(Menu, LanguagePanelOffersTheOtherLanguagesAndApplies) {
    ShellRun run;
    ASSERT_TRUE(run.LoadShipped());
    run.Tap("MENU/LanguagesContainer");
    engine::GameObject* spanish = run.Find("buttonLanguageEspañol");
    ASSERT_NE(spanish, nullptr);
    EXPECT_EQ(spanish->parent(), run.Find("MENU/LanguagesContainer"));
    const engine::Vector3 p = spanish->transform().position();
    EXPECT_NEAR(p.x, -33.362f, 1e-4f);
    EXPECT_NEAR(p.y, -3.783f, 1e-4f);
    EXPECT_NEAR(p.z, -1.72f, 1e-4f);
    EXPECT_EQ(run.Find("buttonLanguage繁體中文"), nullptr);
    EXPECT_NE(run.Find("ObscureBackground(Clone)"), nullptr);

    run.Tap("buttonLanguageEspañol");
    run.h.Step();
    EXPECT_EQ(run.store().GetString("language"), "Español");
    EXPECT_EQ(run.store().GetInt("numberLanguae", -1), 1);
    EXPECT_EQ(run.Text("MENU/LanguagesContainer/ActualLanguage"), "Español");
    EXPECT_EQ(run.Text("MENU/buttonPlay/PlayText"), "JUGAR");
    EXPECT_EQ(run.Text("MENU/buttonPlay/PlayTextShadow"), "JUGAR");
    EXPECT_EQ(run.Find("ObscureBackground(Clone)"), nullptr);
    EXPECT_EQ(run.Find("buttonLanguageEspañol"), nullptr);

    // Open and close again through the darkened background: nothing chosen, nothing left over.
    run.Tap("MENU/LanguagesContainer");
    ASSERT_NE(run.Find("buttonLanguage繁體中文"), nullptr);
    run.h.Tap({-29, 2});
    run.h.Step();
    EXPECT_EQ(run.Find("ObscureBackground(Clone)"), nullptr);
    EXPECT_EQ(run.Find("buttonLanguage繁體中文"), nullptr);
    EXPECT_EQ(run.store().GetString("language"), "Español");
}

// The settings panel: the text sizes and the calm-motion switch are stored under their own names and
// reach the engine at once; the chosen size is said by a tick, not by its colour alone.
TEST(Menu, SettingsPanelStoresAndAppliesTextSizeAndCalmMotion) {
    for (auto [language, done] : {std::pair{0, "完成"}, std::pair{1, "Listo"}}) {
        SCOPED_TRACE(language);
        ShellRun run;
        run.store().SetInt("numberLanguae", language);
        ASSERT_TRUE(run.LoadShipped());
        EXPECT_EQ(run.e().textScale(), 1.0f);
        run.Tap("MENU/settingsButton");
        ASSERT_NE(run.Find("SettingsPanel(Clone)"), nullptr);
        EXPECT_EQ(run.Text("SettingsPanel(Clone)/settingsDone/Label"), done);
        EXPECT_TRUE(run.Text("SettingsPanel(Clone)/textSize100/Label").starts_with("✔️"));
        EXPECT_EQ(run.Text("SettingsPanel(Clone)/textSize150/Label"), "150%");

        run.Tap("SettingsPanel(Clone)/textSize150");
        EXPECT_EQ(run.store().GetInt("textSize"), 150);
        EXPECT_EQ(run.e().textScale(), 1.5f);
        EXPECT_TRUE(run.Text("SettingsPanel(Clone)/textSize150/Label").starts_with("✔️"));
        EXPECT_EQ(run.Text("SettingsPanel(Clone)/textSize100/Label"), "100%");

        EXPECT_FALSE(run.e().calmMotion());
        run.Tap("SettingsPanel(Clone)/calmMotionSwitch");
        EXPECT_EQ(run.store().GetInt("calmMotion"), 1);
        EXPECT_TRUE(run.e().calmMotion());
        EXPECT_TRUE(run.Text("SettingsPanel(Clone)/calmMotionSwitch/Label").starts_with("✔️"));

        run.Tap("SettingsPanel(Clone)/settingsDone");
        EXPECT_EQ(run.Find("SettingsPanel(Clone)"), nullptr);
        // A page change reloads the scene; the choices hold.
        run.Tap("MENU/buttonPlay");
        run.h.Step();
        EXPECT_EQ(run.e().textScale(), 1.5f);
        EXPECT_TRUE(run.e().calmMotion());
    }
}

TEST(Menu, SettingsPanelClosesFromItsBackdropWithoutChoosing) {
    ShellRun run;
    ASSERT_TRUE(run.LoadShipped());
    run.Tap("MENU/settingsButton");
    ASSERT_NE(run.Find("SettingsPanel(Clone)"), nullptr);
    // Over the language button, which the backdrop covers.
    run.Tap("MENU/LanguagesContainer");
    run.h.Step();
    EXPECT_EQ(run.Find("SettingsPanel(Clone)"), nullptr);
    EXPECT_EQ(run.Find("ObscureBackground(Clone)"), nullptr);
    EXPECT_FALSE(run.store().HasKey("textSize"));
    EXPECT_FALSE(run.store().HasKey("calmMotion"));
}

// A stored text size that is not offered (written by hand, or by another build) reads as 100 % with one
// error line that names the entry, and stays stored until the player chooses. The same value in the
// next run of the process is said again.
TEST(Menu, AStoredTextSizeNotOfferedReadsAsTheUsualSize) {
    for (bool integer : {true, true, false}) {
        ShellRun run;
        if (integer)
            run.store().SetInt("textSize", 130);
        else
            run.store().SetString("textSize", "big");
        engine::log::Clear();
        ASSERT_TRUE(run.LoadShipped());
        EXPECT_EQ(run.e().textScale(), 1.0f);
        int lines = 0;
        for (const auto& l : engine::log::Lines())
            if (l.level == engine::LogLevel::Error && l.text.find("\"textSize\"") != std::string::npos) ++lines;
        EXPECT_EQ(lines, 1) << (integer ? "130" : "a text");
        if (integer) EXPECT_EQ(run.store().GetInt("textSize"), 130);
        else EXPECT_EQ(run.store().GetString("textSize"), "big");
    }
}

// Captions the text table has no entry for follow the language as well: Spanish in language 1,
// Traditional Chinese in every other.
TEST(Menu, SceneCaptionsFollowTheLanguage) {
    struct Case {
        int language;
        const char* banner;
        const char* wordBlocks;
        const char* rate;
        const char* quit;
        const char* solveHint;
        const char* letterHint;
    };
    const Case cases[] = {
        {0, "看圖猜劇名", "字塊遊戲", "給予評價", "退出遊戲", "答", "字"},
        {1, "Adivina el drama", "Bloques de letras", "Calificar", "Salir", "ABC", "A"},
        {5, "看圖猜劇名", "字塊遊戲", "", "", "答", "字"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        ShellRun run;
        run.store().SetInt("numberLanguae", c.language);
        ASSERT_TRUE(run.LoadShipped());
        EXPECT_EQ(run.Text("MENU/Banner/Caption"), c.banner);
        EXPECT_EQ(run.Text("MENU/buttonVexaro/PlayText"), c.wordBlocks);
        EXPECT_EQ(run.Text("MENU/buttonVexaro/PlayTextShadow"), c.wordBlocks);
        EXPECT_EQ(run.Text("MENU/buttonRate/PlayText"), c.rate);
        EXPECT_EQ(run.Text("MENU/buttonMore/PlayTextShadow"), c.quit);
        EXPECT_EQ(run.Text("GAME/HelpSolveWord/Label"), c.solveHint);
        EXPECT_EQ(run.Text("GAME/HelpAddLetter/Label"), c.letterHint);
    }
}

TEST(Menu, ARefusedLikeAddressPaysNothing) {
    ShellRun run;
    run.store().SetInt("coinsPlayer", 100);
    ASSERT_TRUE(run.LoadShipped());
    run.Find("MENU")->GetComponent<Menu>()->urlFbPage = "file:///etc/passwd";
    run.Tap("MENU/LikeFacebookButton");
    EXPECT_TRUE(run.h.backend().openedUrls.empty());
    EXPECT_EQ(run.store().GetInt("coinsPlayer"), 100);
    EXPECT_FALSE(run.store().HasKey("clickedFacebookButton"));
    EXPECT_NE(run.Find("MENU/LikeFacebookButton"), nullptr);
    EXPECT_EQ(run.ErrorLines(), 1);
}

TEST(Menu, LikeRewardIsGrantedOnce) {
    ShellRun run;
    run.store().SetInt("coinsPlayer", 100);
    ASSERT_TRUE(run.LoadShipped());
    run.Tap("MENU/LikeFacebookButton");
    EXPECT_EQ(run.store().GetInt("coinsPlayer"), 150);
    EXPECT_EQ(run.store().GetInt("clickedFacebookButton"), 1);
    ASSERT_EQ(run.h.backend().openedUrls.size(), 1u);
    EXPECT_EQ(run.h.backend().openedUrls[0], build::kSocialUrl);
    run.h.StepSeconds(3.1f);
    EXPECT_EQ(run.Text("MENU/CoinsInGame-Menu/TotalCoinsPlayerMenu"), "150");
    EXPECT_EQ(run.Find("MENU/LikeFacebookButton"), nullptr);

    ASSERT_TRUE(run.LoadShipped());
    run.h.Step();
    EXPECT_EQ(run.Find("MENU/LikeFacebookButton"), nullptr);
    EXPECT_EQ(run.store().GetInt("coinsPlayer"), 150);
}

// Taps on the other menu objects, and taps that change nothing.
TEST(Menu, ButtonsAndTapsElsewhere) {
    ShellRun run;
    ASSERT_TRUE(run.LoadShipped());
    run.h.Tap({-29.2f, 4.8f});         // the title bar: no collider
    run.Tap("MENU/CoinsInGame-Menu");  // a sprite without a collider
    EXPECT_FLOAT_EQ(run.CameraX(), -32);
    EXPECT_TRUE(run.h.backend().openedUrls.empty());

    run.Tap("MENU/buttonRate");
    run.Tap("MENU/TorvelLink");
    ASSERT_EQ(run.h.backend().openedUrls.size(), 2u);
    EXPECT_EQ(run.h.backend().openedUrls[0], build::kStoreUrl);
    EXPECT_EQ(run.h.backend().openedUrls[1], build::kWebUrl);

    run.Tap("MENU/buttonMore");
    EXPECT_TRUE(run.e().quitRequested());
}

TEST(Menu, WordBlocksButtonOpensTheWordBlocksList) {
    ShellRun run;
    ASSERT_TRUE(run.LoadShipped());
    run.Tap("MENU/buttonVexaro");
    run.h.Step();
    EXPECT_EQ(run.ErrorLines(), 0);
    EXPECT_EQ(run.Find("MENU/buttonPlay"), nullptr);
    engine::GameObject* list = run.Find("Canvas/CategoryListScreen");
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->activeInHierarchy());
    EXPECT_NE(run.Find("Canvas/CategoryListScreen/CategoryList/CategoryListItem(Clone)"), nullptr);
}

// Three languages with the second one current: the panel skips it and stacks the others upwards; the
// number stored is the position in the language list, not in the panel.
TEST(Menu, PanelStacksTheOtherLanguagesInListOrder) {
    using nlohmann::json;
    const auto label = [](const std::string& name, const std::string& text = "") {
        return json{{"name", name}, {"components", {{{"type", "TextMesh"}, {"text", text}}}}};
    };
    json records = Record("Words_Database", 1);
    json menu = {{"name", "MENU"},
                 {"position", {-32, 0, 0}},
                 {"components",
                  {{{"type", "Menu"},
                    {"languageButton", {{"$template", "LanguageButton"}}},
                    {"obscuredBackGround", {{"$template", "ObscureBackground"}}}}}},
                 {"children",
                  {{{"name", "LanguagesContainer"},
                    {"position", {-1.4, -4.5, 0}},
                    {"components", {{{"type", "BoxCollider2D"}, {"size", {2, 0.6}}}}},
                    {"children", {label("ActualLanguage")}}}}}};
    json scene = {
        {"objects",
         {{{"name", "Main Camera"}, {"position", {-32, 0, -10}}, {"components", {{{"type", "Camera"}}}}},
          {{"name", "DATABASES"}, {"components", {{{"type", "Texts_Changer"}}}}, {"children", {records}}},
          menu}},
        {"templates",
         {{"LanguageButton",
           {{"components", {{{"type", "BoxCollider2D"}, {"size", {2, 0.6}}}}},
            {"children", {label("LanguageText")}}}},
          {"ObscureBackground", {{"components", {{{"type", "BoxCollider2D"}, {"size", {6, 10}}}}}}}}}};
    ShellRun run;
    run.store().SetString("language", "B");
    ASSERT_TRUE(run.h.LoadSceneText(scene.dump()));
    run.h.Step();
    EXPECT_EQ(run.Text("MENU/LanguagesContainer/ActualLanguage"), "B");
    run.Tap("MENU/LanguagesContainer");
    engine::GameObject* a = run.Find("buttonLanguageA");
    engine::GameObject* c = run.Find("buttonLanguageC");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(run.Find("buttonLanguageB"), nullptr);
    EXPECT_EQ(run.Text("MENU/LanguagesContainer/buttonLanguageC/LanguageText"), "C");
    const engine::Vector3 pa = a->transform().position(), pc = c->transform().position();
    EXPECT_NEAR(pa.x, -33.362f, 1e-4f);
    EXPECT_NEAR(pa.y, -3.783f, 1e-4f);
    EXPECT_NEAR(pc.x, -33.362f, 1e-4f);
    EXPECT_NEAR(pc.y, -3.083f, 1e-4f);
    EXPECT_NEAR(pc.z, -1.72f, 1e-4f);

    run.Tap("buttonLanguageC");
    run.h.Step();
    EXPECT_EQ(run.store().GetString("language"), "C");
    EXPECT_EQ(run.store().GetInt("numberLanguae", -1), 2);
    EXPECT_EQ(run.Text("MENU/LanguagesContainer/ActualLanguage"), "C");
    EXPECT_EQ(run.Find("buttonLanguageA"), nullptr);
    // Reopened, the panel starts from the first place again.
    run.Tap("MENU/LanguagesContainer");
    ASSERT_NE(run.Find("buttonLanguageA"), nullptr);
    EXPECT_NEAR(run.Find("buttonLanguageA")->transform().position().y, -3.783f, 1e-4f);
    EXPECT_NEAR(run.Find("buttonLanguageB")->transform().position().y, -3.083f, 1e-4f);
}

// Each run starts from the class-level values' start, whatever the run before it left.
TEST(ClassValues, ARunStartsFromTheStartValues) {
    {
        ShellRun run;
        RefreshQuizSelectionLevels::selectedCategory = "Words_Database";
        RefreshQuizSelectionLevels::levelSelected = 4;
        CategoryControlOther::totalSolvedWords = 9;
        DailyPuzzle::playing.Begin("Words_Database", 2);
        Texts_Changer::windowOkText = "OK";
    }
    ShellRun run;
    EXPECT_EQ(RefreshQuizSelectionLevels::selectedCategory, "");
    EXPECT_EQ(RefreshQuizSelectionLevels::levelSelected, -1);
    EXPECT_EQ(CategoryControlOther::totalSolvedWords, 0);
    EXPECT_FALSE(DailyPuzzle::playing);
    EXPECT_FALSE(Texts_Changer::windowOkText.has_value());
}
