#pragma once
#include <string>
#include <string_view>
#include <vector>

/// UTF-8 text, and its view as UTF-16 units: the game counts and splits answers in UTF-16 units.
namespace engine::utf8 {

/// The code point starting at byte i; moves i past it. A malformed, overlong or surrogate sequence gives
/// U+FFFD and moves one byte, so every byte is looked at and no read passes the end.
char32_t Next(std::string_view s, size_t& i);
/// Strict decoding: false on the first malformed, overlong or surrogate sequence.
bool Decode(std::string_view s, std::vector<char32_t>& out);
/// Appends a code point as UTF-8 (U+FFFD for a surrogate or a value past U+10FFFF).
void Append(std::string& out, char32_t cp);

/// UTF-8 to UTF-16 units; a malformed byte becomes U+FFFD.
std::u16string ToUtf16(std::string_view s);
/// UTF-16 units to UTF-8; a lone surrogate becomes U+FFFD.
std::string FromUtf16(std::u16string_view s);
/// Number of UTF-16 units; a malformed byte counts as one unit.
int Utf16Length(std::string_view s);
/// One UTF-8 text per UTF-16 unit. A character outside the BMP (two units) gives the whole character
/// followed by an empty text, so positions still match units; a malformed byte gives U+FFFD.
std::vector<std::string> SplitUtf16Units(std::string_view s);
/// "U+XXXX", for messages.
std::string CodePointName(char32_t cp);

}  // namespace engine::utf8
