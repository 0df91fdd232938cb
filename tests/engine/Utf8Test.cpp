#include <gtest/gtest.h>

#include "engine/Utf8.h"

TEST(Utf16, CountsAndSplitsUnits) {
    struct Case {
        const char* text;
        int length;
        std::vector<std::string> units;
    };
    const Case cases[] = {
        {"", 0, {}},
        {"天地", 2, {"天", "地"}},
        {"AB CD", 5, {"A", "B", " ", "C", "D"}},
        {"ALEGRÍA/DE", 10, {"A", "L", "E", "G", "R", "Í", "A", "/", "D", "E"}},
        {"a\xF0\x9F\x98\x80", 3, {"a", "\xF0\x9F\x98\x80", ""}},  // outside the BMP: two units
        {"a\xFF"
         "b",
         3,
         {"a", "\xEF\xBF\xBD", "b"}},                       // a malformed byte
        {"\xE5\xA4", 2, {"\xEF\xBF\xBD", "\xEF\xBF\xBD"}},  // a cut-off character
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::utf8::Utf16Length(c.text), c.length) << c.text;
        EXPECT_EQ(engine::utf8::SplitUtf16Units(c.text), c.units) << c.text;
    }
}

TEST(Utf8, StrictDecodingAndTheUtf16RoundTrip) {
    std::vector<char32_t> cps;
    EXPECT_TRUE(engine::utf8::Decode("天a\xF0\x9F\x8C\xB8", cps));
    EXPECT_EQ(cps, (std::vector<char32_t>{U'天', U'a', 0x1F338}));
    for (const char* bad : {"\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE5\xA4"})  // overlong, surrogate, too big, cut
        EXPECT_FALSE(engine::utf8::Decode(bad, cps)) << engine::utf8::CodePointName(static_cast<unsigned char>(bad[0]));
    const std::string text = "流星花園 🌸 JARDÍN";
    EXPECT_EQ(engine::utf8::FromUtf16(engine::utf8::ToUtf16(text)), text);
    EXPECT_EQ(engine::utf8::ToUtf16("🌸").size(), 2u);
    EXPECT_EQ(engine::utf8::FromUtf16(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD") << "a lone surrogate";
}
