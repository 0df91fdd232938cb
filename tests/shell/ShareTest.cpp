// Shared level links on a fresh device, the challenge a locked level becomes, the share buttons'
// text and the wrong-answer report's address.
#include "BuildSettings.h"
#include "ShellFixture.h"
#include "content/ShareLevel.h"
#include "engine/Checks.h"
#include "engine/Physics2D.h"
#include "engine/Utf8.h"
#include "engine/ui/Focus.h"
#include "shell/LevelShare.h"
#include "shell/Pages.h"

namespace {

struct ShareRun : ShellRun {
    ShareRun() : ShellRun(390, 844) {}
    /// The shipped scene as a fresh start shows it (the menu), then the link opened.
    LevelShare::Opened Open(const std::string& value) {
        EXPECT_TRUE(LoadShipped());
        const auto opened = LevelShare::OpenLink(e(), value);
        h.Step();
        h.Step();
        return opened;
    }
    void Solve() {
        SpellAnswer();
        h.StepSeconds(1.0f);
    }
    std::vector<bool> Solved(const std::string& category) {
        return PlayerPrefsArray::GetBoolArray(store(), "completedWords" + category);
    }
};

bool AnyTrue(const std::vector<bool>& flags) {
    return std::find(flags.begin(), flags.end(), true) != flags.end();
}

std::string Decoded(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

}  // namespace

// In a fresh store only the first level of the first category is open: it plays as from its level page.
TEST(SharedLink, AnOpenLevelOpensAsItsLevelPageWouldOpenIt) {
    ShareRun run;
    EXPECT_EQ(run.Open("Words_Database/0"), LevelShare::Opened::Level);
    EXPECT_EQ(run.CameraX(), pages::kQuizX);
    ASSERT_NE(run.gc(), nullptr);
    EXPECT_EQ(run.gc()->word, "流星花園");
    EXPECT_FALSE(LevelShare::challenge);
    EXPECT_FALSE(run.Find("SHARE/ChallengeTitle")->activeInHierarchy());
    run.Solve();
    EXPECT_TRUE(run.Solved("Words_Database").at(0));
    EXPECT_EQ(run.store().GetInt("coinsPlayer"), 25);
    EXPECT_EQ(run.store().GetString("SelectedCategory"), "Words_Database");
}

// A level behind an unsolved one, and one of a category still locked: each plays as a challenge whose
// solve is kept apart and sets no solved flag, so the level and category pages are as before.
TEST(SharedLink, ALockedLevelPlaysAsAChallengeAndSetsNoSolvedFlag) {
    struct Case {
        std::string link, category, answer;
        int level;
    };
    const Case cases[] = {
        {"Words_Database/1", "Words_Database", "惡作劇之吻", 1},  // the level before is unsolved
        {"AmericanDramas/1", "AmericanDramas", "怪奇物語", 1},    // the category needs 50 solved
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        ShareRun run;
        EXPECT_EQ(run.Open(c.link), LevelShare::Opened::Challenge);
        EXPECT_EQ(run.CameraX(), pages::kQuizX);
        ASSERT_NE(run.gc(), nullptr);
        EXPECT_EQ(run.gc()->word, c.answer);
        EXPECT_TRUE(LevelShare::challenge);
        EXPECT_TRUE(run.Find("SHARE/ChallengeTitle")->activeInHierarchy());
        EXPECT_EQ(run.Text("SHARE/ChallengeTitle"), "好友挑戰");
        run.Solve();
        EXPECT_FALSE(AnyTrue(run.Solved(c.category)));
        EXPECT_FALSE(run.store().HasKey("SelectedCategory"));
        EXPECT_EQ(run.store().GetInt("coinsPlayer"), 20) << "a challenge pays nothing";
        EXPECT_EQ(run.Text("Congratulations(Clone)/TextCoins"), "+0");
        const auto kept = LevelShare::ChallengesSolved(run.e(), c.category);
        ASSERT_GT(kept.size(), static_cast<size_t>(c.level));
        EXPECT_TRUE(kept[static_cast<size_t>(c.level)]);
        // Next leads to the menu, and the challenge ends with it.
        run.Tap("Congratulations(Clone)/Canvas/ButtonNext");
        run.h.Step();
        run.h.Step();
        EXPECT_EQ(run.CameraX(), pages::kMenuX);
        EXPECT_FALSE(LevelShare::challenge);
        EXPECT_FALSE(AnyTrue(run.Solved(c.category)));
    }
}

TEST(SharedLink, TheBackKeyLeavesAChallengeForTheMenu) {
    ShareRun run;
    ASSERT_EQ(run.Open("AmericanDramas/0"), LevelShare::Opened::Challenge);
    run.h.BackKey();
    run.h.Step();
    EXPECT_EQ(run.CameraX(), pages::kMenuX);
    EXPECT_FALSE(LevelShare::challenge);
    EXPECT_EQ(RefreshQuizSelectionLevels::levelSelected, -1) << "the level chosen before the link";
}

// A link that names no level, or one the content does not have (one past its last level, counted
// from the shipped content): the menu stays, with one line on screen and one error line.
TEST(SharedLink, ABadLinkOpensTheMenuWithOneLine) {
    const char* links[] = {"", "Words_Database", "Words_Database/", "/0", "NoSuchCategory/0",
                           "Words_Database/{past the last}", "Words_Database/-1", "Words_Database/00001",
                           "../x/0", "Words_Database/0/1"};
    for (const char* l : links) {
        ShareRun run;
        ASSERT_TRUE(run.LoadShipped());
        ASSERT_GT(run.LevelsOf("Words_Database"), 0);
        std::string link = l;
        if (const size_t at = link.find("{past the last}"); at != std::string::npos)
            link.replace(at, std::string("{past the last}").size(), std::to_string(run.LevelsOf("Words_Database")));
        SCOPED_TRACE(link);
        const int errors = run.ErrorLines();
        EXPECT_EQ(LevelShare::OpenLink(run.e(), link), LevelShare::Opened::Refused);
        run.h.Step();
        run.h.Step();
        EXPECT_EQ(run.ErrorLines(), errors + 1);
        EXPECT_EQ(run.CameraX(), pages::kMenuX);
        EXPECT_FALSE(LevelShare::challenge);
        EXPECT_EQ(run.Text("ShareNote/Text"), "找不到分享的題目");
    }
}

// Both share buttons pass on the same text: the level's emoji, the answer's length and its link.
TEST(ShareButtons, QuizPageAndRewardPanelShareTheLevel) {
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        ShareRun run;
        run.store().SetInt("numberLanguae", language);
        ASSERT_EQ(run.Open("Words_Database/0"), LevelShare::Opened::Level);
        // Level 0 has no Spanish picture: both languages show the one picture.
        const std::string expected = "☄️🌸🏡\n" + std::string(language == 0 ? "4 字" : "16 letras") + "\n" +
                                     build::kGameUrl + "?level=Words_Database/0";
        EXPECT_EQ(run.Text("GAME/ButtonShare/Text"), language == 0 ? "分享" : "Compartir");
        run.Tap("GAME/ButtonShare");
        run.h.Step();
        run.Solve();
        EXPECT_EQ(run.Text("Congratulations(Clone)/Canvas/ButtonShare/Text"), language == 0 ? "分享這題" : "Compartir");
        run.Tap("Congratulations(Clone)/Canvas/ButtonShare");
        run.h.Step();
        const auto& shared = run.h.backend().sharedTexts;
        ASSERT_EQ(shared.size(), 2u);
        EXPECT_EQ(shared[0], expected);
        EXPECT_EQ(shared[1], expected);
    }
}

// A screen reader reads the new controls by their captions, and Tab and Enter reach and press them.
TEST(ShareButtons, NamedForScreenReadersAndPressedFromTheKeyboard) {
    ShareRun run;
    ASSERT_EQ(run.Open("Words_Database/0"), LevelShare::Opened::Level);
    const auto names = [&run] {
        std::vector<std::string> out;
        for (const auto& c : engine::ui::ReadingOrder(engine::ui::Controls(run.e())))
            out.push_back(engine::ui::AccessibleName(*c.object));
        return out;
    };
    const auto has = [](const std::vector<std::string>& list, const std::string& name) {
        return std::find(list.begin(), list.end(), name) != list.end();
    };
    EXPECT_TRUE(has(names(), "📤 分享"));
    run.Solve();
    const auto panel = names();
    EXPECT_TRUE(has(panel, "分享這題"));
    EXPECT_TRUE(has(panel, "回報錯誤"));
    auto& focus = *run.e().GetSystem<engine::ui::FocusSystem>();
    for (const char* target : {"Canvas/ButtonShare", "Canvas/ButtonReport"}) {
        bool reached = false;
        for (int i = 0; i < 40 && !reached; ++i) {
            run.e().input().KeyDown(engine::Key::Tab, false);
            run.h.Step();
            reached = focus.focused() && focus.focused()->path().ends_with(target);
        }
        ASSERT_TRUE(reached) << target;
        run.e().input().KeyDown(engine::Key::Enter, false);
        run.h.Step();
        run.h.Step();
        run.h.Step();
    }
    EXPECT_EQ(run.h.backend().sharedTexts.size(), 1u);
    EXPECT_EQ(run.h.backend().openedUrls.size(), 1u);
}

TEST(ReportLink, TheRewardPanelMailsTheLevelToTheReportAddress) {
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        ShareRun run;
        run.store().SetInt("numberLanguae", language);
        ASSERT_EQ(run.Open("Words_Database/0"), LevelShare::Opened::Level);
        run.Solve();
        EXPECT_EQ(run.Text("Congratulations(Clone)/Canvas/ButtonReport/Text"),
                  language == 0 ? "回報錯誤" : "Reportar un error");
        run.Tap("Congratulations(Clone)/Canvas/ButtonReport");
        run.h.Step();
        const auto& opened = run.h.backend().openedUrls;
        ASSERT_EQ(opened.size(), 1u);
        const std::string url = opened[0];
        EXPECT_EQ(engine::UrlRefusal(url), "");
        const std::string head = "mailto:" + std::string(build::kReportMail) + "?subject=";
        ASSERT_EQ(url.rfind(head, 0), 0u) << url;
        const std::string text = Decoded(url);
        const std::string answer = language == 0 ? "流星花園" : "JARDÍN DE/METEOROS";
        for (const std::string& field :
             {std::string("Words_Database"), (language == 0 ? "答案：" : "Respuesta: ") + answer,
              (language == 0 ? "關卡：" : "Nivel: ") + std::string("0"),
              (language == 0 ? "版本：" : "Versión: ") + std::string(build::kBuildVersion),
              (language == 0 ? "語言：" : "Idioma: ") + std::to_string(language)})
            EXPECT_NE(text.find(field), std::string::npos) << field << " in " << text;
    }
}

// The panel appears under the finger that taps the last letter; a finger that went down elsewhere and
// comes up on a button of the panel presses nothing.
TEST(ShareButtons, AReleaseAloneDoesNotPressThem) {
    ShareRun run;
    ASSERT_EQ(run.Open("Words_Database/0"), LevelShare::Opened::Level);
    run.Solve();
    for (const char* button : {"Congratulations(Clone)/Canvas/ButtonReport", "Congratulations(Clone)/Canvas/ButtonShare"}) {
        const auto at = run.Find(button)->transform().position();
        run.h.Press({at.x + 2.5f, at.y + 3});
        run.h.Step();
        run.h.Release({at.x, at.y});
        run.h.Step();
    }
    EXPECT_TRUE(run.h.backend().openedUrls.empty());
    EXPECT_TRUE(run.h.backend().sharedTexts.empty());
}

TEST(ReportLink, AFormAddressTakesTheFieldsAsItsQuery) {
    struct Case {
        std::string form, expected;
    };
    const Case cases[] = {
        {"https://example.com/report",
         "https://example.com/report?category=Words_Database&level=3&answer=A%20B%2FC&version=1.2&language=1"},
        {"https://example.com/f?id=7",
         "https://example.com/f?id=7&category=Words_Database&level=3&answer=A%20B%2FC&version=1.2&language=1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LevelShare::ReportLink("Words_Database", 3, "A B/C", 1, "1.2", "x@example.com", c.form), c.expected);
    // Without a form: mail, with nothing in it that the URL check refuses.
    const std::string mail = LevelShare::ReportLink("Words_Database", 3, "流星 花園", 0, "1.2", "x@example.com", "");
    EXPECT_EQ(mail.rfind("mailto:x@example.com?subject=", 0), 0u);
    EXPECT_EQ(engine::UrlRefusal(mail, "x@example.com"), "");
}
