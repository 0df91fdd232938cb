#pragma once
#include <string>

/// What a screen reader says of the quiz: announcements of what a player would otherwise only see,
/// and names of items with their state. Language 1 is Spanish; any other is Traditional Chinese, the
/// language the interface texts have besides Spanish.
namespace spoken {

/// A solved level: its reward (0 when it paid before) and the coins after it.
std::string Solved(int language, int reward, int coins);
/// Every slot filled, and not with the answer.
std::string WrongAnswer(int language);
/// A hint's window opened: what it shows (the whole answer or one letter), its price and the coins
/// the player has; said as too dear when they are fewer than the price.
std::string HintOffer(int language, bool wholeAnswer, int price, int coins);
/// A hint bought: its price and the coins left.
std::string HintBought(int language, int price, int coins);
/// A category's levels page opened: its name, its levels solved and its levels in all.
std::string CategoryOpened(int language, const std::string& name, int solved, int levels);
/// A solve brought the count of solved levels to what a category needs to open.
std::string CategoryUnlocked(int language, const std::string& name);

/// A level's item on the levels page: its number from 1, and whether it is solved.
std::string LevelItem(int language, int number, bool solved);
/// A category's item: its name and levels solved of all, or, when locked (`needed` above 0), the
/// count of solved levels that opens it.
std::string CategoryItem(int language, const std::string& name, int solved, int levels, int needed);
/// A hint's button: what it shows and its price.
std::string HintButton(int language, bool wholeAnswer, int price);
/// The music's or the sounds' switch, and whether it is on.
std::string SoundSwitch(int language, bool music, bool on);
/// The stats page's calendar: the days of its weeks with the daily puzzle solved.
std::string CalendarSummary(int language, int weeks, int solvedDays);
/// The coin counter.
std::string CoinCount(int language, int coins);

}  // namespace spoken
