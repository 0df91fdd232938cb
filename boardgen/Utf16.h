#pragma once
#include <string>
#include <string_view>

namespace boardgen {

/// UTF-8 text to UTF-16 units; a malformed byte becomes U+FFFD.
std::u16string ToUtf16(std::string_view utf8);
/// UTF-16 units to UTF-8 text; a lone surrogate becomes U+FFFD.
std::string ToUtf8(std::u16string_view utf16);

}  // namespace boardgen
