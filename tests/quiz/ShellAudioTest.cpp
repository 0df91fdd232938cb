#include "QuizFixture.h"
#include "engine/Audio.h"

namespace {

float Alpha(QuizRun& run, const char* path) {
    return run.Find(path)->GetComponent<engine::SpriteRenderer>()->color.a;
}

bool MusicPlaying(QuizRun& run) {
    return run.Find("MusicGameObject")->GetComponent<engine::AudioSource>()->isPlaying();
}

}  // namespace

TEST(ShellAudio, SwitchesStartOnAndToggleWithTheirButtons) {
    QuizRun run;
    ASSERT_TRUE(run.Load("", -1));
    EXPECT_EQ(run.store().GetInt("music"), 1);
    EXPECT_EQ(run.store().GetInt("sounds"), 1);
    EXPECT_TRUE(MusicPlaying(run));
    EXPECT_EQ(Alpha(run, "MENU/musicButton"), 1);

    // The switches sit on the menu page.
    run.Find("Main Camera")->transform().SetPosition({-32, 0, -10});
    run.Tap("MENU/musicButton");
    EXPECT_EQ(run.store().GetInt("music"), 0);
    EXPECT_FALSE(MusicPlaying(run));
    EXPECT_NEAR(Alpha(run, "MENU/musicButton"), 0.25f, 1e-6);
    run.Tap("MENU/musicButton");
    EXPECT_EQ(run.store().GetInt("music"), 1);
    EXPECT_TRUE(MusicPlaying(run));

    run.Tap("MENU/soundsButton");
    EXPECT_EQ(run.store().GetInt("sounds"), 0);
    EXPECT_NEAR(Alpha(run, "MENU/soundsButton"), 0.25f, 1e-6);
}

TEST(ShellAudio, OddStoredValueCountsAsOffAndATapTurnsItOn) {
    QuizRun run;
    run.store().SetInt("music", 5);
    ASSERT_TRUE(run.Load("", -1));
    EXPECT_FALSE(MusicPlaying(run));
    run.Find("Main Camera")->transform().SetPosition({-32, 0, -10});
    run.Tap("MENU/musicButton");
    EXPECT_EQ(run.store().GetInt("music"), 1);
    EXPECT_TRUE(MusicPlaying(run));
}

TEST(ShellAudio, ReloadKeepsTheFirstMusicPlayer) {
    QuizRun run;
    ASSERT_TRUE(run.Load("Pair", 0));
    const size_t voices = run.h.backend().voices.size();
    engine::GameObject* player = run.Find("MusicGameObject");
    run.e().ReloadScene();
    run.h.Step();
    run.h.Step();
    EXPECT_EQ(run.Find("MusicGameObject"), player);
    EXPECT_TRUE(MusicPlaying(run));
    int players = 0;
    for (const auto& r : run.e().roots()) players += (!r->isDestroyed() && r->name() == "MusicGameObject");
    EXPECT_EQ(players, 1);
    EXPECT_EQ(run.h.backend().voices.size(), voices);
}

TEST(ShellAudio, PressDimsTheSpritePressedAndReleaseRestoresIt) {
    QuizRun run;
    ASSERT_TRUE(run.Load("Pair", 0));
    engine::GameObject* a = run.Find("GAME/HelpSolveWord");
    engine::GameObject* b = run.Find("GAME/HelpAddLetter");
    run.h.Press(QuizRun::At(a));
    EXPECT_NEAR(Alpha(run, "GAME/HelpSolveWord"), 1 / 1.5f, 1e-6);
    EXPECT_EQ(run.Voices("click"), 1);
    run.h.Release(QuizRun::At(b));
    EXPECT_NEAR(Alpha(run, "GAME/HelpSolveWord"), 1, 1e-6);
    EXPECT_EQ(Alpha(run, "GAME/HelpAddLetter"), 1);

    run.store().SetInt("sounds", 0);
    run.h.Tap(QuizRun::At(b));
    EXPECT_EQ(run.Voices("click"), 1);
}
