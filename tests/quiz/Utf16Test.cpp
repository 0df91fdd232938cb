#include <gtest/gtest.h>

#include "content/Utf16.h"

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
        EXPECT_EQ(utf16::Length(c.text), c.length) << c.text;
        EXPECT_EQ(utf16::SplitUnits(c.text), c.units) << c.text;
    }
}
