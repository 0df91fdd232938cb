#pragma once
#include <string>
#include <string_view>
#include <vector>

/// UTF-16 views of UTF-8 text: the quiz counts and splits answers in UTF-16 units.
namespace utf16 {

/// Number of UTF-16 units of a UTF-8 text; a malformed byte counts as one unit (U+FFFD).
int Length(std::string_view utf8);
/// One UTF-8 text per UTF-16 unit. A character outside the BMP (two units) gives the whole character
/// followed by an empty text, so positions still match units; a malformed byte gives U+FFFD.
std::vector<std::string> SplitUnits(std::string_view utf8);

}  // namespace utf16
