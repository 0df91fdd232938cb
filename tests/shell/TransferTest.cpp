#include <filesystem>
#include <fstream>

#include "ShellFixture.h"
#include "progress/TransferProgress.h"
#include "shell/DailyRecord.h"
#include "wordblocks/GameManager.h"

namespace {

std::vector<engine::SettingsEntry> Entries(ShellRun& run) { return run.store().Entries(); }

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
