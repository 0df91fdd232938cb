#include "ShellFixture.h"
#include "engine/Utf8.h"
#include "engine/testing/HitAreas.h"
#include "shell/FirstRunGuide.h"

namespace {
// Every control a finger wide: a 44 CSS px square at the least, and no two overlapping.
void ExpectFingerWide(ShellRun& run, const std::string& state, const std::vector<std::string>& mustHave) {
    SCOPED_TRACE(state);
    const auto areas = engine::testing::HitAreas(run.e());
    for (const auto& name : mustHave) {
        const bool seen = std::any_of(areas.begin(), areas.end(), [&](const engine::testing::HitArea& a) {
            return a.path.size() >= name.size() && a.path.compare(a.path.size() - name.size(), name.size(), name) == 0;
        });
        EXPECT_TRUE(seen) << name << " takes no tap";
    }
    const float finger = 44 * run.e().pixelRatio();
    auto* cam = run.e().mainCamera();
    // Answer slots keep their fixed spacing: as wide as it, a finger high.
    const float slotSpacing = 0.505f * cam->pixelsPerUnit();
    const auto minimum = [&](const engine::testing::HitArea& a) {
        const bool slot = a.path.find("_fieldAnswer") != std::string::npos;
        return engine::Vector2{slot ? slotSpacing : finger, finger};
    };
    for (const auto& fault : engine::testing::HitAreaFaults(areas, minimum)) ADD_FAILURE() << fault;
}
}  // namespace

// Each page of the quiz scene and its panels, on a small and a tall phone.
TEST(HitAreas, EveryQuizControlIsAFingerWide) {
    for (auto [w, h] : {std::pair{360, 640}, std::pair{390, 844}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        ShellRun run(w, h);
        // Four levels solved: the level page shows a grid of them.
        run.StoreSolved("Words_Database", {true, true, true, true});
        ASSERT_TRUE(run.LoadShipped());
        ExpectFingerWide(run, "menu",
                         {"MENU/buttonPlay", "MENU/buttonVexaro", "MENU/buttonRate", "MENU/buttonMore",
                          "MENU/LikeFacebookButton", "MENU/musicButton", "MENU/soundsButton",
                          "MENU/LanguagesContainer", "MENU/TorvelLink", "DAILY/buttonDaily", "DAILY/buttonStats"});
        run.Tap("MENU/LanguagesContainer");
        ExpectFingerWide(run, "menu, languages open", {"buttonLanguageEspañol", "ObscureBackground(Clone)"});
        run.Tap("ObscureBackground(Clone)");
        run.Tap("DAILY/buttonStats");
        run.h.Step();
        ExpectFingerWide(run, "stats", {"STATS/StatsBack"});
        run.Tap("STATS/StatsBack");
        run.h.Step();
        run.Tap("MENU/buttonPlay");
        run.h.Step();
        const std::string list = "CATEGORY_SELECTION/Canvas/Mask/ScrollRect/Levels_Container/";
        ExpectFingerWide(run, "categories", {"CATEGORY_SELECTION/GoToMenu", list + "Words_Database"});
        run.Tap(list + "Words_Database");
        run.h.Step();
        const std::string levels = "QUIZ_SELECTION/Canvas/Mask/ScrollRect/Levels_Container/";
        ExpectFingerWide(run, "levels",
                         {"TopBox/BackButton", "TopBox/MenuButton", levels + "0", levels + "3", levels + "4"});
        run.Tap(levels + "4");
        run.h.Step();
        auto* gc = run.Find("Game_Controller")->GetComponent<Game_Controller>();
        ASSERT_EQ(gc->instanciedButtons.size(), 24u);
        std::vector<std::string> quiz = {"GAME/GoMenuButton", "GAME/HelpSolveWord", "GAME/HelpAddLetter",
                                         "GAME/ButtonShare", "GAME/Image"};
        for (const auto& b : gc->instanciedButtons) quiz.push_back(b->name());
        for (const auto& s : gc->instanciedAnswerFields)
            if (s) quiz.push_back(s->name());
        ExpectFingerWide(run, "quiz level " + gc->word, quiz);
        run.Tap("GAME/HelpAddLetter");
        ExpectFingerWide(run, "hint window", {"ButtonOk", "ButtonNo", "AreYouSureWindow(Clone)/Back"});
        run.Tap("AreYouSureWindow(Clone)/ButtonNo");
        run.h.Step();
        // Solve it: the reward panel.
        const std::u16string answer = engine::utf8::ToUtf16(gc->word);
        for (char16_t unit : answer) {
            const std::string letter = engine::utf8::FromUtf16(std::u16string(1, unit));
            if (letter == " " || letter == "/") continue;
            run.Tap(letter + "_buttonLeter");
        }
        run.h.StepSeconds(1.0f);
        ASSERT_TRUE(gc->win) << gc->word;
        ExpectFingerWide(run, "reward panel",
                         {"Congratulations(Clone)/Canvas/ButtonNext", "Congratulations(Clone)/Canvas/ButtonShare",
                          "Congratulations(Clone)/Canvas/ButtonReport"});
        // The stats page; the gift note and the first-run guide over the menu.
        run.Tap("DAILY/buttonStats");
        run.h.Step();
        ExpectFingerWide(run, "stats", {"STATS/StatsBack"});
        run.store().SetInt("coinsPlayer", 0);
        FirstRunGuide::showOnFirstStart = true;
        run.Tap("STATS/StatsBack");
        run.h.Step();
        FirstRunGuide::showOnFirstStart = false;
        ExpectFingerWide(run, "guide", {"GuideNext", "GuideSkip", "GuideBackdrop"});
        run.Tap("DAILY/Guide/GuideCard/GuideSkip");
        run.h.Step();
        ExpectFingerWide(run, "gift note", {"DAILY/GiftNote"});
    }
}
