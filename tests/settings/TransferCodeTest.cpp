#include "content/TransferCode.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

const std::vector<std::string> kQuiz = {"Words_Database", "KoreanDramas", "AmericanDramas"};
const std::vector<std::string> kBlocks = {"Animals", "Food"};

transfer::Progress Sample() {
    transfer::Progress p;
    p.coins = 1234;
    p.language = 1;
    p.music = false;
    p.sounds = true;
    p.streakCurrent = 3;
    p.streakBest = 9;
    p.streakLastDay = 20811;
    p.dailySolvedDays = {20790, 20809, 20810, 20811};
    p.quizSolved["Words_Database"] = {true, true, true, false, true, false, false};
    p.quizSolved["KoreanDramas"] = std::vector<bool>(25, true);
    p.quizSolved["AmericanDramas"] = {false, false, true};
    p.wordBlocksHints = 4;
    p.wordBlocksCompleted["Animals"] = {true, true, false, true};
    return p;
}

std::string Symbols(const std::string& code) {
    std::string s;
    for (char c : code)
        if (c != '-') s += c;
    return s;
}

TEST(TransferCode, ReadsBackWhatWasWrittenWhateverTheCaseAndSeparators) {
    const transfer::Progress p = Sample();
    const std::string code = transfer::Encode(p);
    for (std::string form : {code, Symbols(code)}) {
        for (char& c : form) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::string error;
        const auto d = transfer::Decode(form, kQuiz, kBlocks, &error);
        ASSERT_TRUE(d) << form << ": " << error;
        EXPECT_EQ(d->progress, p);
    }
    const auto again = transfer::Decode(transfer::Encode(p), kQuiz, kBlocks);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->id, transfer::Decode(code, kQuiz, kBlocks)->id);
}

TEST(TransferCode, ACodeOfTheFirstVersionStillReads) {
    // Written before the days of daily solves travelled.
    const auto d = transfer::Decode("04CD-4281-081G-KJX2-040R-9MR3-080G-2101-89SG-6081-06PA-YC6F", kQuiz, kBlocks);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->progress.coins, 1234);
    EXPECT_EQ(d->progress.streakCurrent, 3);
    EXPECT_EQ(d->progress.streakBest, 9);
    EXPECT_EQ(d->progress.streakLastDay, 20811);
    EXPECT_TRUE(d->progress.dailySolvedDays.empty());
    EXPECT_EQ(d->progress.quizSolved.at("KoreanDramas"), (std::vector<bool>{true, true, false, true}));
    EXPECT_EQ(d->progress.wordBlocksCompleted.at("Animals"), (std::vector<bool>{true, false, true}));
}

TEST(TransferCode, OnlyDaysUpToTheLastSolveTravel) {
    transfer::Progress p = Sample();
    p.dailySolvedDays = {-3, 20700, 20811, 20812};
    const auto d = transfer::Decode(transfer::Encode(p), kQuiz, kBlocks);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->progress.dailySolvedDays, (std::vector<int>{20700, 20811}));
}

TEST(TransferCode, CategoriesThisDeviceDoesNotKnowAreLeftOut) {
    const auto d = transfer::Decode(transfer::Encode(Sample()), {"KoreanDramas"}, {});
    ASSERT_TRUE(d);
    EXPECT_EQ(d->progress.quizSolved.size(), 1u);
    EXPECT_EQ(d->progress.quizSolved.at("KoreanDramas").size(), 25u);
    EXPECT_TRUE(d->progress.wordBlocksCompleted.empty());
}

TEST(TransferCode, EveryOneSymbolChangeAndEveryTruncationIsRefused) {
    const std::string code = Symbols(transfer::Encode(Sample()));
    const std::string alphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
    int tried = 0;
    for (size_t i = 0; i < code.size(); ++i) {
        for (char other : alphabet) {
            if (other == code[i]) continue;
            std::string changed = code;
            changed[i] = other;
            EXPECT_FALSE(transfer::Decode(changed, kQuiz, kBlocks)) << "symbol " << i << " -> " << other;
            ++tried;
        }
    }
    for (size_t n = 0; n < code.size(); ++n)
        EXPECT_FALSE(transfer::Decode(code.substr(0, n), kQuiz, kBlocks)) << "first " << n << " symbols";
    EXPECT_GT(tried, 0);
}

TEST(TransferCode, RefusalsSayWhy) {
    const struct {
        std::string code;
        std::string reason;
    } cases[] = {
        {"", "too short"},
        {"HELLO-YOU", "code symbol"},  // U is not a symbol
        {"ZZZZ-ZZZZ-ZZZZ", "last symbol"},
        {"0000-0000-00", "another version"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(transfer::Decode(c.code, kQuiz, kBlocks, &error)) << c.code;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.code << ": " << error;
    }
}

TEST(TransferCode, AFullGameStaysShortEnoughToType) {
    transfer::Progress p;
    p.coins = 99999;
    p.streakCurrent = p.streakBest = 365;
    p.streakLastDay = 21000;
    for (int d = 0; d < 42; ++d) p.dailySolvedDays.push_back(21000 - d);
    for (int c = 0; c < 10; ++c) p.quizSolved["Category" + std::to_string(c)] = std::vector<bool>(30, true);
    for (int c = 0; c < 8; ++c) p.wordBlocksCompleted["Blocks" + std::to_string(c)] = std::vector<bool>(10, true);
    EXPECT_LE(Symbols(transfer::Encode(p)).size(), 160u);
}

TEST(TransferCode, MergeKeepsTheUnionAndTheLarger) {
    transfer::Progress device;
    device.coins = 80;
    device.streakCurrent = 5;
    device.streakBest = 5;
    device.quizSolved["A"] = {true, false, false, true};
    device.wordBlocksCompleted["Animals"] = {false, true};
    transfer::Progress code;
    code.coins = 30;
    code.language = 1;
    code.music = false;
    code.streakCurrent = 2;
    code.streakBest = 11;
    code.quizSolved["A"] = {false, true};
    code.quizSolved["B"] = {true};
    code.wordBlocksCompleted["Animals"] = {true, false, true};

    const transfer::Progress m = transfer::MergeFromCode(device, code);
    EXPECT_EQ(m.coins, 80);
    EXPECT_EQ(m.language, 1);
    EXPECT_FALSE(m.music);
    EXPECT_EQ(m.streakCurrent, 5);
    EXPECT_EQ(m.streakBest, 11);
    EXPECT_EQ(m.dailySolvedDays, (std::vector<int>{}));
    EXPECT_EQ(m.quizSolved.at("A"), (std::vector<bool>{true, true, false, true}));
    EXPECT_EQ(m.quizSolved.at("B"), (std::vector<bool>{true}));
    EXPECT_EQ(m.wordBlocksCompleted.at("Animals"), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(transfer::MergeFromCode(m, code), m);
}

TEST(TransferCode, StreaksJoinOnlyWhenTheirDaysMeet) {
    using S = transfer::Streak;
    const struct {
        S device, code, merged;
        const char* what;
    } cases[] = {
        {{11, 100}, {8, 102}, {13, 102}, "overlapping runs join"},
        {{11, 100}, {2, 102}, {13, 102}, "a run that starts the day after the other ends joins it"},
        {{11, 100}, {1, 102}, {1, 102}, "a day missed between them: the later run alone"},
        {{4, 100}, {9, 100}, {9, 100}, "the same last day: the longer"},
        {{3, 90}, {5, 100}, {5, 100}, "a run inside the other"},
        {{0, 0}, {6, 50}, {6, 50}, "nothing on one side"},
        {{0, 120}, {6, 50}, {6, 50}, "a broken run of count 0 takes nothing away"},
        {{INT_MAX, INT_MAX}, {INT_MAX, INT_MAX - 1}, {INT_MAX, INT_MAX}, "no overflow at the ends"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(transfer::MergeStreak(c.device, c.code), c.merged) << c.what;
        EXPECT_EQ(transfer::MergeStreak(c.code, c.device), c.merged) << c.what << " (either side)";
    }

    transfer::Progress device, code;
    device.streakCurrent = device.streakBest = 11;
    device.streakLastDay = 100;
    device.dailySolvedDays = {99, 100};
    code.streakCurrent = 1;
    code.streakBest = 4;
    code.streakLastDay = 102;
    code.dailySolvedDays = {80, 102};
    const transfer::Progress m = transfer::MergeFromCode(device, code);
    EXPECT_EQ(m.streakCurrent, 1);
    EXPECT_EQ(m.streakLastDay, 102);
    EXPECT_EQ(m.streakBest, 11);
    EXPECT_EQ(m.dailySolvedDays, (std::vector<int>{80, 99, 100, 102}));
}

}  // namespace
