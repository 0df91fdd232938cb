#include <map>

#include "QuizFixture.h"
#include "content/PlayerPrefsArray.h"

namespace {

engine::Color SpriteColor(engine::GameObject* go) {
    return go->GetComponent<engine::SpriteRenderer>()->color;
}

}  // namespace

TEST(QuizPlay, LettersFillSlotsAndComeBack) {
    QuizRun run;
    ASSERT_TRUE(run.Load("Words_Database", 1));  // AB CD
    Game_Controller* gc = run.gc();
    engine::GameObject* a = run.FreeButton("A");
    run.TapLetters({"A", "B"});
    EXPECT_EQ(run.SlotText(0), "A");
    EXPECT_EQ(run.SlotText(1), "B");
    EXPECT_EQ(gc->lettersPressed, 3);
    EXPECT_FALSE(a->GetComponent<engine::Collider2D>()->enabled());
    EXPECT_EQ(SpriteColor(a), (engine::Color{1, 1, 1, 0}));
    EXPECT_EQ(a->transform().Find("Letter")->GetComponent<engine::TextMesh>()->color,
              (engine::Color{1, 1, 1, 0}));

    // Taking A back frees its button; the next letter goes to the lowest empty slot.
    run.h.Tap(QuizRun::At(gc->instanciedAnswerFields[0].get()));
    EXPECT_EQ(run.SlotText(0), "");
    EXPECT_EQ(gc->lettersPressed, 2);
    EXPECT_TRUE(a->GetComponent<engine::Collider2D>()->enabled());
    EXPECT_EQ(SpriteColor(a), (engine::Color{1, 1, 1, 1}));
    EXPECT_EQ(a->transform().Find("Letter/LetterShadow")->GetComponent<engine::TextMesh>()->color,
              (engine::Color{0, 0, 0, 0.4f}));
    run.TapLetters({"C"});
    EXPECT_EQ(run.SlotText(0), "C");
    EXPECT_FALSE(gc->win);
}

TEST(QuizPlay, FullWrongAnswerPlaysItsFeedbackOnEveryFurtherTap) {
    QuizRun run;
    ASSERT_TRUE(run.Load("Words_Database", 1));  // AB CD
    run.TapLetters({"B", "A", "C", "D"});
    Game_Controller* gc = run.gc();
    EXPECT_EQ(gc->playerAnswer, "BA CD");
    EXPECT_FALSE(gc->win);
    EXPECT_EQ(run.Voices("wrong"), 1);
    EXPECT_EQ(run.h.backend().vibrations, std::vector<int>{Game_Controller::kWrongPulseMs});
    EXPECT_TRUE(run.Find("BoxAnswer")->GetComponent<engine::Animation>()->IsPlaying("loseAnswer"));
    const int coins = run.store().GetInt("coinsPlayer");
    // Every slot is full: nothing is placed, the check runs again.
    engine::GameObject* spare = nullptr;
    for (auto* b : run.Buttons())
        if (b->GetComponent<engine::Collider2D>()->enabled()) spare = b;
    run.h.Tap(QuizRun::At(spare));
    EXPECT_EQ(run.Voices("wrong"), 2);
    EXPECT_TRUE(spare->GetComponent<engine::Collider2D>()->enabled());
    EXPECT_EQ(run.store().GetInt("coinsPlayer"), coins);

    run.store().SetInt("sounds", 0);
    run.h.Tap(QuizRun::At(spare));
    EXPECT_EQ(run.Voices("wrong"), 2);
    // Off with the sound switch.
    EXPECT_EQ(run.h.backend().vibrations.size(), 2u);
}

// A wrong answer is said in a word too, not by the red and the shake alone (calm motion leaves those
// out): it stays until a letter comes back, and a solve never shows it.
TEST(QuizPlay, AWrongAnswerIsSaidInAWordUntilALetterComesBack) {
    const auto said = [](QuizRun& run) {
        return run.Find("GAME/WrongAnswer")->GetComponent<engine::TextMesh>()->text;
    };
    for (auto [language, word] : {std::pair{0, "答案不對"}, std::pair{1, "Respuesta incorrecta"}}) {
        SCOPED_TRACE(language);
        QuizRun run;
        run.store().SetInt("numberLanguae", language);
        ASSERT_TRUE(run.Load("Words_Database", 1));  // AB CD
        run.TapLetters({"B", "A", "C"});
        EXPECT_EQ(said(run), "");
        run.TapLetters({"D"});
        EXPECT_NE(said(run).find(word), std::string::npos) << said(run);
        EXPECT_TRUE(said(run).starts_with("❌")) << "a shape beside the word";
        run.h.Tap(QuizRun::At(run.gc()->instanciedAnswerFields[0].get()));
        EXPECT_EQ(said(run), "");
        // The letters back in order solve it; nothing wrong is said.
        run.h.Tap(QuizRun::At(run.gc()->instanciedAnswerFields[1].get()));
        run.TapLetters({"A", "B"});
        EXPECT_TRUE(run.gc()->win);
        EXPECT_EQ(said(run), "");
    }
}

// Calm motion: the answer box neither shakes nor flashes (its clips show their end at once); the word
// still says a wrong answer.
TEST(QuizPlay, CalmMotionLeavesOutTheShakeAndTheFlash) {
    QuizRun run;
    ASSERT_TRUE(run.Load("Words_Database", 1));  // AB CD
    run.e().SetCalmMotion(true);
    engine::GameObject* box = run.Find("BoxAnswer");
    const engine::Vector3 rest = box->transform().localPosition;
    run.TapLetters({"B", "A", "C", "D"});
    auto* anim = box->GetComponent<engine::Animation>();
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_EQ(box->transform().localPosition, rest);
    EXPECT_FALSE(run.Find("GAME/WrongAnswer")->GetComponent<engine::TextMesh>()->text.empty());
    for (int slot : {0, 1}) run.h.Tap(QuizRun::At(run.gc()->instanciedAnswerFields[slot].get()));
    run.TapLetters({"A", "B"});
    ASSERT_TRUE(run.gc()->win);
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_EQ(box->transform().localPosition, rest);
}

TEST(QuizPlay, FirstSolvePaysAndStoresTheFlagARepeatShowsPlusZero) {
    QuizRun run;
    run.store().SetInt("coinsPlayer", 12);
    ASSERT_TRUE(run.Load("Pair", 0));  // 天地, worth 5, no info panel
    run.TapLetters({"天", "地"});
    Game_Controller* gc = run.gc();
    ASSERT_TRUE(gc->win);
    EXPECT_EQ(run.store().GetInt("coinsPlayer"), 17);
    engine::GameObject* copy = run.Find("Congratulations(Clone)");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(QuizRun::Text(copy->transform().Find("TextCoins")), "+5");
    EXPECT_EQ(PlayerPrefsArray::GetBoolArray(run.store(), "completedWordsPair"),
              (std::vector<bool>{true, false}));
    EXPECT_EQ(run.Voices("solved"), 1);
    EXPECT_EQ(run.h.backend().vibrations, std::vector<int>{Game_Controller::kSolvePulseMs});
    EXPECT_TRUE(run.Find("GAME/BoxAnswer")->GetComponent<engine::Animation>()->IsPlaying("winAnswer"));
    engine::GameObject* next = run.Find("ButtonNext");
    EXPECT_TRUE(next->GetComponent<engine::Collider2D>()->enabled());
    EXPECT_EQ(SpriteColor(next), (engine::Color{0, 0.7f, 0, 1}));
    EXPECT_EQ(SpriteColor(next->transform().Find("Symbol")), (engine::Color{1, 1, 1, 1}));
    EXPECT_FALSE(run.Find("AllDone(Clone)"));
    // The info panel goes at once, the copy after 5 seconds.
    EXPECT_EQ(copy->transform().Find("Canvas"), nullptr);
    run.h.StepSeconds(5.1f);
    EXPECT_EQ(run.Find("Congratulations(Clone)"), nullptr);

    // Letters and slots are dead once solved.
    const std::string before = run.SlotText(0);
    run.h.Tap(QuizRun::At(gc->instanciedAnswerFields[0].get()));
    EXPECT_EQ(run.SlotText(0), before);

    QuizRun again;
    again.store().SetInt("coinsPlayer", 17);
    PlayerPrefsArray::SetBoolArray(again.store(), "completedWordsPair", std::vector<bool>{true, false});
    again.store().SetInt("firstTimeToPlayPair", 1);
    ASSERT_TRUE(again.Load("Pair", 0));
    again.TapLetters({"天", "地"});
    ASSERT_TRUE(again.gc()->win);
    EXPECT_EQ(again.store().GetInt("coinsPlayer"), 17);
    EXPECT_EQ(QuizRun::Text(again.Find("Congratulations(Clone)")->transform().Find("TextCoins")), "+0");
}

TEST(QuizPlay, AllLevelsCongratulationShowsOncePerCategory) {
    QuizRun run;
    PlayerPrefsArray::SetBoolArray(run.store(), "completedWordsPair", std::vector<bool>{false, true});
    run.store().SetInt("firstTimeToPlayPair", 1);
    ASSERT_TRUE(run.Load("Pair", 0));
    run.TapLetters({"天", "地"});
    EXPECT_NE(run.Find("AllDone(Clone)"), nullptr);
    EXPECT_EQ(run.store().GetInt("allLevelsDonePair"), 1);

    // A reload of the same level: solved again, no second copy.
    ASSERT_TRUE(run.Load("Pair", 0));
    run.TapLetters({"天", "地"});
    EXPECT_TRUE(run.gc()->win);
    EXPECT_EQ(run.Find("AllDone(Clone)"), nullptr);
}

TEST(QuizPlay, InfoPanelFollowsTheLanguage) {
    for (int language : {0, 1}) {
        QuizRun run;
        run.store().SetInt("numberLanguae", language);
        ASSERT_TRUE(run.Load("Info", 0));
        run.TapLetters(language == 0 ? std::vector<std::string>{"天", "地"}
                                     : std::vector<std::string>{"T", "I", "E", "R", "R", "A"});
        engine::GameObject* copy = run.Find("Congratulations(Clone)");
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(QuizRun::Text(copy->transform().Find("Canvas/Text")),
                  language == 0 ? "天和地" : "Cielo y tierra");
        EXPECT_EQ(QuizRun::Text(copy->transform().Find("Canvas/ButtonNext/Text")),
                  language == 0 ? "繼續" : "Continuar");
        run.h.StepSeconds(6);
        EXPECT_NE(run.Find("Congratulations(Clone)"), nullptr);
    }
}

TEST(QuizPlay, ButtonNextGoesToTheNextLevelOrBackToTheLevelPage) {
    QuizRun run;
    ASSERT_TRUE(run.Load("Pair", 0));
    run.TapLetters({"天", "地"});
    run.Tap("ButtonNext");
    run.h.Step();  // the reload builds the next level
    EXPECT_EQ(RefreshQuizSelectionLevels::levelSelected, 1);
    EXPECT_EQ(run.gc()->word, "AB");
    EXPECT_EQ(run.Find("Main Camera")->transform().position().x, 0);

    run.TapLetters({"A", "B"});
    run.Tap("ButtonNext");
    run.h.Step();
    EXPECT_EQ(RefreshQuizSelectionLevels::levelSelected, 1);
    const auto cam = run.Find("Main Camera")->transform().position();
    EXPECT_EQ(cam.x, -11);
    EXPECT_EQ(cam.z, -10);
}

TEST(QuizPlay, AnswerEndingInASpaceStillTellsAFullWrongAnswer) {
    QuizRun run;
    ASSERT_TRUE(run.Load("Odd", 0));  // "AB ": no slot at the last position
    run.TapLetters({"B", "A"});
    EXPECT_EQ(run.Voices("wrong"), 1);
    EXPECT_EQ(run.ErrorLines(), 1);
}

// The stored layout is a persistent format: read the raw entries a solve leaves behind.
TEST(QuizPlay, SolveLeavesTheStoredEntriesUnderTheirNames) {
    QuizRun run;
    run.store().SetInt("coinsPlayer", 12);
    PlayerPrefsArray::SetBoolArray(run.store(), "completedWordsPair", std::vector<bool>{false, true});
    run.store().SetInt("firstTimeToPlayPair", 1);
    ASSERT_TRUE(run.Load("Pair", 0));
    run.TapLetters({"天", "地"});
    run.h.Step();  // committed at the end of the frame
    std::map<std::string, int> ints;
    for (const auto& e : run.store().Entries())
        if (e.kind == engine::SettingsKind::Int) ints[e.key] = e.intValue;
    EXPECT_EQ(ints["coinsPlayer"], 17);
    EXPECT_EQ(ints["firstTimeToPlayPair"], 1);
    EXPECT_EQ(ints["allLevelsDonePair"], 1);
    EXPECT_EQ(ints["PlayerPrefsArray:Bool:L:completedWordsPair"], 2);
    EXPECT_EQ(ints["NewPPrefs:bool:PlayerPrefsArray:Bool:completedWordsPair0"], 1);
    EXPECT_EQ(ints["NewPPrefs:bool:PlayerPrefsArray:Bool:completedWordsPair1"], 1);
    EXPECT_EQ(ints["sounds"], 1);
    EXPECT_EQ(ints["music"], 1);
}
