#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace content_check {

/// Decodes UTF-8 into code points; false on a malformed, overlong or surrogate sequence.
bool DecodeUtf8(std::string_view text, std::vector<char32_t>& out);

/// Number of UTF-16 units a code point takes (2 outside the BMP).
inline int Utf16Units(char32_t cp) {
    return cp > 0xFFFF ? 2 : 1;
}

/// "U+XXXX" for messages.
std::string CodePointName(char32_t cp);

}  // namespace content_check
