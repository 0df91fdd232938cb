#include "content/Utf16.h"

namespace utf16 {
namespace {

// Length in bytes of the well-formed character starting at i, or 0 when it is malformed.
size_t CharLength(std::string_view s, size_t i, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    size_t n = 0;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    if ((b0 & 0xE0) == 0xC0) {
        n = 2;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        n = 3;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        n = 4;
        cp = b0 & 0x07;
    } else {
        return 0;
    }
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are malformed.
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

}  // namespace

int Length(std::string_view utf8) {
    int units = 0;
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        const size_t n = CharLength(utf8, i, cp);
        units += (n == 4) ? 2 : 1;
        i += n ? n : 1;
    }
    return units;
}

std::vector<std::string> SplitUnits(std::string_view utf8) {
    std::vector<std::string> out;
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        const size_t n = CharLength(utf8, i, cp);
        if (n == 0) {
            out.emplace_back("\xEF\xBF\xBD");
            ++i;
            continue;
        }
        out.emplace_back(utf8.substr(i, n));
        if (n == 4) out.emplace_back();
        i += n;
    }
    return out;
}

}  // namespace utf16
