#include <filesystem>
#include <fstream>

#include "ShellFixture.h"
#include "engine/ui/Focus.h"
#include "progress/TransferPanel.h"
#include "progress/TransferProgress.h"
#include "shell/Pages.h"
#include "shell/DailyRecord.h"
#include "wordblocks/GameManager.h"

namespace {

std::vector<engine::SettingsEntry> Entries(ShellRun& run) { return run.store().Entries(); }

std::string Symbols(const std::string& code) {
    std::string s;
    for (char c : code)
        if (c != '-') s += c;
    return s;
}

// Device A's progress, its code, and the same code read on a fresh device B that has some progress of
// its own.
struct TwoDevices : ::testing::Test {
    std::string code;
    void SetUp() override {
        ShellRun a;
        ASSERT_TRUE(a.LoadShipped());
        a.store().SetInt("coinsPlayer", 77);
        a.store().SetInt("numberLanguae", 1);
        a.store().SetInt("music", 0);
        a.StoreSolved("KoreanDramas", {true, true, false, true});
        for (int day : {20809, 20810, 20811}) daily_record::RecordSolve(a.store(), day, 10);
        a.store().SetInt("coinsPlayer", 77);
        code = transfer::CodeForDevice(a.e());
        EXPECT_EQ(transfer::ApplyCode(a.e(), code), transfer::ApplyResult::AlreadySeen)
            << "a device's own code would refund what it spends after showing it";
    }
};

TEST_F(TwoDevices, ACodeMergesIntoAnotherStoreOnce) {
    ShellRun b;
    ASSERT_TRUE(b.LoadShipped());
    b.StoreSolved("KoreanDramas", {false, false, true});
    b.StoreSolved("JapaneseDramas", {true});
    // A longer run of B's that ended before a day missed: B's best, not today's streak.
    for (int day = 20800; day <= 20806; ++day) daily_record::RecordSolve(b.store(), day, 10);
    b.store().SetInt("coinsPlayer", 5);
    ASSERT_EQ(transfer::ApplyCode(b.e(), code), transfer::ApplyResult::Applied);
    EXPECT_EQ(daily_record::CurrentStreak(b.store(), 20812), 3);
    EXPECT_EQ(daily_record::BestStreak(b.store()), 7);
    const std::vector<int> days = daily_record::SolvedDays(b.store());
    EXPECT_EQ(days.front(), 20800);
    EXPECT_EQ(days.back(), 20811);
    EXPECT_EQ(days.size(), 10u);
    EXPECT_EQ(daily_record::RecordSolve(b.store(), 20811, 10), 0) << "the day was paid on A";
    EXPECT_EQ(b.store().GetInt("coinsPlayer"), 77);
    EXPECT_EQ(b.store().GetInt("numberLanguae"), 1);
    EXPECT_EQ(b.store().GetString("language"), "Español");
    EXPECT_EQ(b.store().GetInt("music"), 0);
    EXPECT_EQ(PlayerPrefsArray::GetBoolArray(b.store(), "completedWordsKoreanDramas"),
              (std::vector<bool>{true, true, true, true}));
    EXPECT_EQ(PlayerPrefsArray::GetBoolArray(b.store(), "completedWordsJapaneseDramas")[0], true);

    // Spent coins stay spent when the same code comes again.
    b.store().SetInt("coinsPlayer", 10);
    const auto before = Entries(b);
    EXPECT_EQ(transfer::ApplyCode(b.e(), code), transfer::ApplyResult::AlreadySeen);
    EXPECT_EQ(Entries(b), before);
}

TEST_F(TwoDevices, ARefusedCodeChangesNothing) {
    ShellRun b;
    ASSERT_TRUE(b.LoadShipped());
    const auto before = Entries(b);
    std::string damaged = code;
    damaged[1] = damaged[1] == 'Z' ? 'Y' : 'Z';
    std::string why;
    EXPECT_EQ(transfer::ApplyCode(b.e(), damaged, &why), transfer::ApplyResult::Refused);
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(transfer::ApplyCode(b.e(), code.substr(0, code.size() - 2)), transfer::ApplyResult::Refused);
    EXPECT_EQ(Entries(b), before);
}

TEST(Transfer, WordBlocksProgressTravelsThroughTheSaveFile) {
    ShellRun a;
    ASSERT_TRUE(a.LoadShipped());
    const std::string saveA = GameManager::SaveDataPathIn(a.e().persistentDataDir());
    std::filesystem::create_directories(a.e().persistentDataDir());
    {
        std::ofstream out(saveA);
        out << R"({"currentHints":6,"activeLevelCategory":"","activeLevelIndex":-1,"savedBoardStates":[],)"
            << R"("completedLevels":["Animals;0","Animals;2","Food;1"]})";
    }
    const std::string code = transfer::CodeForDevice(a.e());
    std::filesystem::remove(saveA);

    ShellRun b;
    ASSERT_TRUE(b.LoadShipped());
    ASSERT_EQ(transfer::ApplyCode(b.e(), code), transfer::ApplyResult::Applied);
    const transfer::Progress seen = transfer::ReadDevice(b.e());
    EXPECT_EQ(seen.wordBlocksHints, 6);
    EXPECT_EQ(seen.wordBlocksCompleted.at("Animals"), (std::vector<bool>{true, false, true}));

    // The word-blocks game reads it from its own file.
    ASSERT_TRUE(b.h.LoadSceneFile(b.e().dataDir() + "/scenes/Main.json"));
    b.h.Step();
    std::ifstream in(GameManager::SaveDataPathIn(b.e().persistentDataDir()));
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\"currentHints\":6"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Animals;2\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"Food;1\""), std::string::npos) << text;
}

}  // namespace

namespace {

// The stats page of the shipped scene, with its transfer panel.
struct PanelRun : ShellRun {
    explicit PanelRun(int width = 720, int height = 1152) : ShellRun(width, height) {}
    bool OpenStats() {
        transfer::InstallPanel(e());
        if (!LoadShipped()) return false;
        Tap("DAILY/buttonStats");
        h.StepFrames(2);
        return CameraX() == pages::kStatsX && Find("STATS/TopBar/StatsTransfer");
    }
    TransferPanel* Panel() {
        engine::GameObject* stats = Find("STATS");
        return stats ? stats->GetComponent<TransferPanel>() : nullptr;
    }
    std::string Result() { return Text("TransferPanel/TransferCard/Result"); }
    void Enter(std::optional<std::string> answer) {
        if (answer) h.backend().textAnswers.push_back(*answer);
        Tap("TransferPanel/TransferCard/TransferEnter");
        h.StepFrames(2);
    }
};

TEST(TransferPanel, ShowsThisDevicesCodeAndItsLink) {
    PanelRun run;
    ASSERT_TRUE(run.OpenStats());
    run.StoreSolved("KoreanDramas", {true, true});
    run.Tap("STATS/TopBar/StatsTransfer");
    run.h.Step();
    TransferPanel* panel = run.Panel();
    ASSERT_TRUE(panel && panel->open());
    const auto d = transfer::Decode(panel->code(), transfer::QuizCategories(run.e()), {});
    ASSERT_TRUE(d);
    EXPECT_EQ(d->progress.quizSolved.at("KoreanDramas"), (std::vector<bool>{true, true}));
    EXPECT_EQ(transfer::CodeOfText(panel->link()), Symbols(panel->code()));
    EXPECT_EQ(transfer::ApplyCode(run.e(), panel->code()), transfer::ApplyResult::AlreadySeen)
        << "a shown code must not come back to this device";

    // The page below takes no tap; the panel's own controls are named for a screen reader.
    std::vector<std::string> names;
    for (const auto& c : engine::ui::ReadingOrder(engine::ui::Controls(run.e())))
        names.push_back(engine::ui::AccessibleName(*c.object));
    ASSERT_EQ(names.size(), 3u) << ::testing::PrintToString(names);
    EXPECT_NE(names[0].find(transfer::CodeLines(panel->code())), std::string::npos) << names[0];
    EXPECT_EQ(names[1], "輸入代碼");
    EXPECT_EQ(names[2], "關閉");

    run.Tap("TransferPanel/TransferCard/TransferClose");
    run.h.StepFrames(2);
    EXPECT_FALSE(panel->open());
    EXPECT_EQ(run.Find("TransferPanel"), nullptr);
}

TEST(TransferPanel, AnEnteredCodeSaysWhatBecameOfIt) {
    std::string code;
    {
        ShellRun a;
        ASSERT_TRUE(a.LoadShipped());
        a.store().SetInt("coinsPlayer", 300);
        a.store().SetInt("numberLanguae", 1);
        a.StoreSolved("JapaneseDramas", {true});
        code = transfer::CodeForDevice(a.e());
    }
    PanelRun run;
    ASSERT_TRUE(run.OpenStats());
    run.Tap("STATS/TopBar/StatsTransfer");
    run.h.Step();
    const auto before = Entries(run);

    run.Enter(std::nullopt);  // the question cancelled
    EXPECT_EQ(run.Result(), "");
    run.Enter("   ");
    EXPECT_EQ(run.Result(), "");
    std::string damaged = code;
    damaged[2] = damaged[2] == '7' ? '8' : '7';
    run.Enter(damaged);
    EXPECT_EQ(run.Result(), "轉移代碼有誤，進度未變更");
    ASSERT_FALSE(run.h.backend().announcements.empty());
    EXPECT_NE(run.h.backend().announcements.back().find("轉移代碼有誤"), std::string::npos) << "a screen reader hears it";
    run.Enter(code.substr(0, code.size() - 3));
    EXPECT_EQ(run.Result(), "轉移代碼有誤，進度未變更");
    EXPECT_EQ(Entries(run), before) << "a refused code changes nothing";
    EXPECT_EQ(run.h.backend().askedTexts.size(), 4u);

    // A link pasted whole works as well as the code; the page comes back with the merged progress.
    run.Enter(transfer::TransferLink("https://example.com/play/", code));
    run.h.StepFrames(2);
    EXPECT_EQ(run.CameraX(), pages::kStatsX);
    ASSERT_TRUE(run.Panel() && run.Panel()->open()) << "the panel opens again on the loaded page";
    EXPECT_EQ(run.Result(), "Se combinó el progreso de otro dispositivo");
    EXPECT_EQ(run.Text("TransferPanel/TransferCard/TransferEnter/Text"), "Escribir código");
    EXPECT_EQ(run.store().GetInt("coinsPlayer"), 300);
    EXPECT_EQ(PlayerPrefsArray::GetBoolArray(run.store(), "completedWordsJapaneseDramas")[0], true);

    const auto merged = Entries(run);
    run.Enter(code);
    EXPECT_EQ(run.Result(), "Este código ya se usó aquí; nada cambió");
    EXPECT_EQ(Entries(run), merged);
}

TEST(TransferPanel, TheKeyboardOpensItGoesOnInsideAndClosesIt) {
    PanelRun run;
    ASSERT_TRUE(run.OpenStats());
    auto* focus = run.e().GetSystem<engine::ui::FocusSystem>();
    ASSERT_NE(focus, nullptr);
    const auto focused = [&] { return focus->focused() ? focus->focused()->name() : std::string(); };
    const auto key = [&](engine::Key k) {
        run.e().input().KeyDown(k, false);
        run.h.StepFrames(3);
    };
    for (int i = 0; i < 40 && focused() != "StatsTransfer"; ++i) key(engine::Key::Tab);
    ASSERT_EQ(focused(), "StatsTransfer");
    key(engine::Key::Enter);
    ASSERT_TRUE(run.Panel()->open());
    EXPECT_EQ(focused(), "TransferEnter");
    std::vector<std::string> ring;
    for (int i = 0; i < 3; ++i) {
        key(engine::Key::Tab);
        ring.push_back(focused());
    }
    EXPECT_EQ(ring, (std::vector<std::string>{"TransferClose", "TransferCode", "TransferEnter"}))
        << "the focus stays inside the panel";
    key(engine::Key::Tab);
    key(engine::Key::Enter);
    EXPECT_FALSE(run.Panel()->open());
    EXPECT_EQ(focused(), "StatsTransfer");
}

TEST(TransferPanel, TheLongestCodeFitsEveryPhoneWithTouchSizedButtons) {
    // Every level and day solved: the longest code there is.
    transfer::Progress full;
    full.coins = 99999;
    full.streakCurrent = full.streakBest = 365;
    full.streakLastDay = 21000;
    for (int d = 0; d < 42; ++d) full.dailySolvedDays.push_back(21000 - d);
    ShellRun names;
    ASSERT_TRUE(names.LoadShipped());
    for (const std::string& c : transfer::QuizCategories(names.e())) full.quizSolved[c] = std::vector<bool>(30, true);
    for (const std::string& c : transfer::WordBlocksCategories(names.e()))
        full.wordBlocksCompleted[c] = std::vector<bool>(10, true);
    const std::string code = transfer::Encode(full);

    for (const auto& [w, h] : {std::pair{360, 640}, {390, 844}, {412, 915}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        PanelRun run(w, h);
        ASSERT_TRUE(run.OpenStats());
        ASSERT_EQ(transfer::ApplyCode(run.e(), code), transfer::ApplyResult::Applied);
        run.Tap("STATS/TopBar/StatsTransfer");
        run.h.Step();
        ASSERT_TRUE(run.Panel() && run.Panel()->open());
        const auto controls = engine::ui::Controls(run.e());
        ASSERT_EQ(controls.size(), 3u);
        for (const auto& c : controls) {
            SCOPED_TRACE(c.object->name());
            EXPECT_GE(c.screen.x, 0);
            EXPECT_GE(c.screen.y, 0);
            EXPECT_LE(c.screen.x + c.screen.width, w);
            EXPECT_LE(c.screen.y + c.screen.height, h);
            EXPECT_GE(c.screen.height, 44) << "a finger's height";
        }
        engine::GameObject* qr = run.Find("TransferPanel/TransferCard/TransferCode/TransferQr");
        ASSERT_NE(qr, nullptr);
        const auto* mesh = qr->GetComponent<engine::MeshRenderer>();
        ASSERT_TRUE(mesh && mesh->material.mainTexture);
        // Drawn at its own size: a whole number of screen pixels for each module.
        const engine::Vector2 a = run.h.WorldToScreen({0, 0}), b = run.h.WorldToScreen({0, mesh->size.y});
        EXPECT_NEAR(std::abs(b.y - a.y), mesh->material.mainTexture->height(), 0.5f);
    }
}

}  // namespace
