#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// A player's progress in a form that moves between devices: a short code of Crockford base32 symbols
/// (0-9, A-Z without I, L, O, U; letter case, "-" and spaces do not matter, I/L read as 1 and O as 0).
///
/// Layout of the bytes behind the symbols: version, payload length, payload, CRC-32 of everything
/// before it. Version 2 added the days of daily solves; codes of version 1 still read (with none). The length makes every truncation fail, and the CRC catches every change of one symbol
/// (a burst of at most 16 bits), so neither can apply a code that nobody wrote.
///
/// Categories are stored by a 16-bit hash of their name, so that a code stays valid when content is
/// added; a name that this device does not know is left out when the code is read.
namespace transfer {

/// Settings names kept by transfers.
inline constexpr const char* kSeenCodesKey = "transferCodesSeen";  ///< ids of codes shown or applied here
/// A code applied in the quiz whose word-blocks part the word-blocks game has not taken up yet.
inline constexpr const char* kPendingWordBlocksKey = "transferWordBlocksPending";

/// What a code carries. Flags are per level number, by category name.
struct Progress {
    int coins = 0;
    int language = 0;
    bool music = true;
    bool sounds = true;
    int streakCurrent = 0;
    int streakBest = 0;
    int streakLastDay = 0;  ///< days since 1970-01-01 of the last daily solve, 0 for none
    /// Days of daily solves, ascending; only days up to streakLastDay travel.
    std::vector<int> dailySolvedDays;
    std::map<std::string, std::vector<bool>> quizSolved;
    int wordBlocksHints = 0;
    std::map<std::string, std::vector<bool>> wordBlocksCompleted;

    bool operator==(const Progress&) const = default;
};

/// The code for P, in groups of four symbols joined by "-". Values below 0 are written as 0.
std::string Encode(const Progress& p);

/// The bytes behind a code, with its checksum checked; nullopt and a reason in *error otherwise.
struct Decoded {
    Progress progress;
    uint32_t id = 0;  ///< the code's checksum: the same progress gives the same id
};
/// Reads CODE. Category hashes are mapped back through the names given (the content's names); other
/// hashes are dropped. On a refusal *error (when given) says why, in English, for the log.
std::optional<Decoded> Decode(std::string_view code, const std::vector<std::string>& quizCategories,
                              const std::vector<std::string>& wordBlocksCategories,
                              std::string* error = nullptr);

/// The hash a category name is stored by.
uint16_t CategoryHash(std::string_view name);

/// A run of days with the daily solved: how many, ending on which day.
struct Streak {
    int count = 0;
    int lastDay = 0;
    bool operator==(const Streak&) const = default;
};
/// The run that ends later (of two ending the same day, the longer), joined with the other when that
/// one reaches the day before it starts.
Streak MergeStreak(Streak a, Streak b);

/// Merges a code's progress into this device's: flags, completed levels and daily solves are unions,
/// coins, hints and the best streak take the larger, language and switches come from the code. The
/// current streak is MergeStreak's: the larger of two counts taken apart would claim days that
/// nobody solved (a run of 11 ending on day 100 and one of 1 on day 102 are not 11 days in a row).
Progress MergeFromCode(const Progress& device, const Progress& code);

}  // namespace transfer
