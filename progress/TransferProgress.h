#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "content/TransferCode.h"

namespace engine {
class Engine;
}

/// This device's side of a transfer code: what the store and the word-blocks save file hold, and a
/// code merged into them.
namespace transfer {

/// The quiz categories of the loaded scene (children of "DATABASES" with a content record).
std::vector<std::string> QuizCategories(engine::Engine& e);
/// The word-blocks categories of the shipped configuration.
std::vector<std::string> WordBlocksCategories(engine::Engine& e);

/// What this device holds now: the store's values and the word-blocks save file's.
Progress ReadDevice(engine::Engine& e);

/// The code of this device's progress. It is remembered as seen here, so it can never be applied back
/// to this device (that would refund what was spent since).
std::string CodeForDevice(engine::Engine& e);

/// GAME_URL with the code as its "#transfer=" part: a phone camera opens it from the QR code.
std::string TransferLink(std::string_view gameUrl, std::string_view code);
/// The code in a text that is a code or a transfer link, without surrounding blanks.
std::string CodeOfText(std::string_view text);

enum class ApplyResult { Applied, AlreadySeen, Refused };
/// Merges CODE into this device's store and word-blocks save file. A code seen here before changes
/// nothing. A refused code changes nothing; *why (when given) says why.
ApplyResult ApplyCode(engine::Engine& e, std::string_view code, std::string* why = nullptr);

/// The outcome in one line: LANGUAGE 0 is Traditional Chinese, any other reads the Spanish line.
const char* ResultLine(ApplyResult result, int language);

/// The outcome said in one line on the page in view, in the stored language, for a few seconds.
void ShowResult(engine::Engine& e, ApplyResult result);

}  // namespace transfer
