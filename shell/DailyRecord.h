#pragma once
#include <vector>

namespace engine {
class SettingsStore;
}

/// The daily puzzle's record, the streak, the daily gift, the first-run guide and the play
/// statistics. These settings keys are the whole of it (a transfer code carries the first four); days
/// are engine/Calendar.h day numbers (0 is 1970-01-01):
///
/// | Key | Kind | Meaning |
/// |---|---|---|
/// | "dailyLastSolvedDay" | integer | the latest day whose daily puzzle was solved and paid |
/// | "dailyStreak" | integer | days in a row with the daily solved, ending at "dailyLastSolvedDay" |
/// | "dailyBestStreak" | integer | the longest such run |
/// | "dailySolvedDays" | text | the solved days of the last kKeptDays up to the latest, comma separated |
/// | "dailyGiftDay" | integer | the latest day whose gift was collected |
/// | "guideSeen" | integer | 1 once the first-run guide was finished or skipped |
/// | "statsHintsBought" | integer | quiz hints bought (one letter or the whole answer) |
/// | "statsCoinsEarned" | integer | every rise of "coinsPlayer" since the count began |
/// | "statsCoinsSpent" | integer | coins spent on hints, and any other fall of "coinsPlayer" |
/// | "statsCoinsSeen" | integer | the balance the count saw last, less the hints bought since |
///
/// A day only ever pays once: a solve or a gift pays only on a day after the latest one paid, so a
/// clock set back pays nothing again (and breaks nothing: the stored streak stays).
namespace daily_record {

inline constexpr const char* kLastSolvedDay = "dailyLastSolvedDay";
inline constexpr const char* kStreak = "dailyStreak";
inline constexpr const char* kBestStreak = "dailyBestStreak";
inline constexpr const char* kSolvedDays = "dailySolvedDays";
inline constexpr const char* kGiftDay = "dailyGiftDay";
inline constexpr const char* kGuideSeen = "guideSeen";
inline constexpr const char* kHintsBought = "statsHintsBought";
inline constexpr const char* kCoinsEarned = "statsCoinsEarned";
inline constexpr const char* kCoinsSpent = "statsCoinsSpent";
inline constexpr const char* kCoinsSeen = "statsCoinsSeen";
/// How many days back from the latest solved one "dailySolvedDays" keeps (the calendar shows 35).
inline constexpr int kKeptDays = 42;

/// The daily of `day` was solved: pays `reward` coins into "coinsPlayer" and returns it when the
/// day is later than every day paid before; otherwise changes nothing and returns 0.
int RecordSolve(engine::SettingsStore& store, int day, int reward);
/// True when the daily of `day` was solved.
bool SolvedOn(engine::SettingsStore& store, int day);
/// The streak as of `today`: the stored one while it can still go on (its last day is today,
/// yesterday, or later than today after a clock set back), else 0.
int CurrentStreak(engine::SettingsStore& store, int today);
int BestStreak(engine::SettingsStore& store);
/// The kept solved days, oldest first; a damaged entry gives one error line and the days read.
std::vector<int> SolvedDays(engine::SettingsStore& store);

/// The gift is offered on `today` when the balance is below `price` and no gift was collected on
/// this day or a later one.
bool GiftOffered(engine::SettingsStore& store, int today, int price);
/// Collects the gift when it is offered: the balance rises to `price`; returns the coins added.
int CollectGift(engine::SettingsStore& store, int today, int price);

/// A hint was bought for `price` coins: counted as bought and as coins spent, and taken off the
/// balance the coin count saw, so a reward in the same frame still counts as earned.
void CountHintBought(engine::SettingsStore& store, int price);
/// Counts the change of "coinsPlayer" since the last call as coins earned or spent. The first call
/// (no "statsCoinsSeen") only notes the balance: coins from before the count began are not counted.
void ObserveCoins(engine::SettingsStore& store);

}  // namespace daily_record
