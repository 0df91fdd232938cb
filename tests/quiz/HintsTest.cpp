#include "QuizFixture.h"

namespace {

engine::GameObject* Window(QuizRun& run) {
    return run.Find("AreYouSureWindow(Clone)");
}

std::string WindowText(QuizRun& run, const char* child) {
    engine::GameObject* w = Window(run);
    return w ? QuizRun::Text(w->transform().Find(child)) : "<no window>";
}

void Press(QuizRun& run, const std::string& path) {
    run.h.Press(QuizRun::At(run.Find(path)));
    run.h.Release(QuizRun::At(run.Find(path)));
}

int CoinEffects(QuizRun& run) {
    int n = 0;
    for (const auto& r : run.e().roots())
        if (!r->isDestroyed() && r->name() == "CoinParticles(Clone)") ++n;
    return n;
}

}  // namespace

TEST(QuizHints, WindowsStateThePriceInTheLanguage) {
    struct Case {
        int language;
        const char* button;
        std::string text;
    };
    const Case cases[] = {
        {0, "GAME/HelpSolveWord", "顯示答案\n(-8 金幣)"},
        {0, "GAME/HelpAddLetter", "顯示一個字\n(-2 金幣)"},
        {1, "GAME/HelpSolveWord", "Resolver puzzle\n por mi\n(-8 monedas)"},
        {1, "GAME/HelpAddLetter", "Mostrar una letra\nde la respuesta\n(-2 monedas)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QuizRun run;
        run.store().SetInt("numberLanguae", c.language);
        ASSERT_TRUE(run.Load("Pair", 0));
        Press(run, c.button);
        ASSERT_NE(Window(run), nullptr);
        EXPECT_EQ(WindowText(run, "TextInfo"), c.text);
        EXPECT_EQ(WindowText(run, "TextOk"), c.language == 0 ? "好的" : "OK");
        EXPECT_EQ(WindowText(run, "TextNo"), c.language == 0 ? "不好" : "NO");
        EXPECT_EQ(run.gc()->buttonClicked, std::string(c.button).substr(5));
    }
}

TEST(QuizHints, TooFewCoinsLeaveOneCentredOk) {
    QuizRun run;
    run.store().SetInt("coinsPlayer", 1);
    ASSERT_TRUE(run.Load("Pair", 0));
    Press(run, "GAME/HelpAddLetter");
    engine::GameObject* w = Window(run);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(WindowText(run, "TextInfo"), "金幣不足");
    EXPECT_EQ(w->transform().Find("ButtonNo"), nullptr);
    EXPECT_EQ(w->transform().Find("TextNo"), nullptr);
    EXPECT_EQ(w->transform().Find("ButtonOk")->transform().position().x, 0);
    EXPECT_EQ(w->transform().Find("TextOk")->transform().position().x, 0);
    EXPECT_NEAR(w->transform().Find("ButtonOk")->transform().position().y, -0.5f, 1e-5);

    run.Tap("AreYouSureWindow(Clone)/ButtonOk");
    EXPECT_EQ(Window(run), nullptr);
    EXPECT_EQ(run.store().GetInt("coinsPlayer"), 1);
    EXPECT_EQ(run.SlotText(0), "");
    EXPECT_EQ(run.Voices("hint"), 0);
}

TEST(QuizHints, NoClosesTheWindowWithoutAnyChange) {
    QuizRun run;
    ASSERT_TRUE(run.Load("Pair", 0));
    Press(run, "GAME/HelpSolveWord");
    run.Tap("AreYouSureWindow(Clone)/ButtonNo");
    EXPECT_EQ(Window(run), nullptr);
    EXPECT_EQ(run.store().GetInt("coinsPlayer"), 20);
    EXPECT_EQ(run.SlotText(0), "");
}

TEST(QuizHints, WholeAnswerSpendsAllCoinsThenTheRewardComesBack) {
    QuizRun run;
    run.store().SetInt("coinsPlayer", 8);
    ASSERT_TRUE(run.Load("Pair", 0));
    Press(run, "GAME/HelpSolveWord");
    EXPECT_EQ(WindowText(run, "TextInfo"), "顯示答案\n(-8 金幣)");
    // Release over OK: the hint, the check, the reward and both coin effects in one frame.
    run.h.Press(QuizRun::At(run.Find("AreYouSureWindow(Clone)/ButtonOk")));
    run.h.Release(QuizRun::At(run.Find("AreYouSureWindow(Clone)/ButtonOk")));
    EXPECT_TRUE(run.gc()->win);
    EXPECT_EQ(run.SlotText(0), "天");
    EXPECT_EQ(run.SlotText(1), "地");
    EXPECT_EQ(run.store().GetInt("coinsPlayer"), 5);
    EXPECT_EQ(CoinEffects(run), 2);
    EXPECT_EQ(run.Voices("hint"), 1);
    run.h.Step();
    EXPECT_EQ(run.Text("GAME/CoinsInGame/TotalCoinsPlayer"), "5");
    EXPECT_EQ(run.Text("MENU/CoinsInGame-Menu/TotalCoinsPlayerMenu"), "5");
    // The effect sits at the coin icon and lasts 3 seconds.
    for (const auto& r : run.e().roots()) {
        if (r->name() != "CoinParticles(Clone)") continue;
        const auto p = r->transform().position();
        EXPECT_NEAR(p.x, 1.5f, 1e-5);
        EXPECT_NEAR(p.y, 4.5f, 1e-5);
        EXPECT_NEAR(p.z, -3.07f, 1e-5);
    }
    run.h.StepSeconds(3.1f);
    EXPECT_EQ(CoinEffects(run), 0);
    // Hints do nothing once solved.
    Press(run, "GAME/HelpAddLetter");
    EXPECT_EQ(Window(run), nullptr);
}

TEST(QuizHints, OneLetterRevealsAnEmptySlotAndLocksIt) {
    QuizRun run;
    ASSERT_TRUE(run.Load("Words_Database", 1));  // AB CD
    run.TapLetters({"A"});
    Press(run, "GAME/HelpAddLetter");
    run.Tap("AreYouSureWindow(Clone)/ButtonOk");
    Game_Controller* gc = run.gc();
    EXPECT_EQ(gc->lettersPressed, 3);
    EXPECT_EQ(run.store().GetInt("coinsPlayer"), 18);
    EXPECT_EQ(run.SlotText(0), "A");
    int revealed = -1;
    for (int i : {1, 3, 4})
        if (!run.SlotText(i).empty()) revealed = i;
    ASSERT_NE(revealed, -1);
    const std::string letter = std::string(1, "AB CD"[revealed]);
    EXPECT_EQ(run.SlotText(revealed), letter);
    engine::GameObject* slot = gc->instanciedAnswerFields[revealed].get();
    EXPECT_FALSE(slot->GetComponent<engine::Collider2D>()->enabled());
    EXPECT_EQ(slot->GetComponent<engine::SpriteRenderer>()->color, (engine::Color{0.8f, 0.8f, 1, 0.9f}));
    int locked = 0;
    for (auto* b : run.Buttons())
        if (b->GetComponent<engine::SpriteRenderer>()->color == engine::Color{0.8f, 0.8f, 1, 0.9f}) {
            EXPECT_EQ(QuizRun::Text(b->transform().Find("Letter")), letter);
            EXPECT_FALSE(b->GetComponent<engine::Collider2D>()->enabled());
            ++locked;
        }
    EXPECT_EQ(locked, 1);
    // The revealed slot cannot be emptied.
    run.h.Tap(QuizRun::At(slot));
    EXPECT_EQ(run.SlotText(revealed), letter);
    EXPECT_EQ(CoinEffects(run), 1);
}

TEST(QuizHints, OneLetterBuysNothingWhenNoSlotIsEmpty) {
    // A/B/C: the second slash is counted by nobody, so the count stays below the length when full.
    QuizRun run;
    ASSERT_TRUE(run.Load("Odd", 1));
    run.TapLetters({"C", "B", "A"});
    ASSERT_FALSE(run.gc()->win);
    ASSERT_EQ(run.gc()->lettersPressed, 4);
    Press(run, "GAME/HelpAddLetter");
    run.Tap("AreYouSureWindow(Clone)/ButtonOk");
    EXPECT_EQ(run.store().GetInt("coinsPlayer"), 20);
    EXPECT_EQ(run.gc()->lettersPressed, 4);
    EXPECT_EQ(run.Voices("hint"), 0);
    EXPECT_EQ(Window(run), nullptr);
}

TEST(QuizHints, GoMenuButtonChangesNothing) {
    QuizRun run;
    ASSERT_TRUE(run.Load("Pair", 0));
    run.Tap("GAME/GoMenuButton");
    run.h.Step();
    EXPECT_EQ(run.Find("Main Camera")->transform().position().x, 0);
    EXPECT_EQ(run.ErrorLines(), 0);
}
