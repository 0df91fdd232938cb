#include <gtest/gtest.h>

#include <cmath>

#include "engine/Utf8.h"
#include "engine/ui/TextLayout.h"

namespace {

using engine::ui::WrapLines;

// Every code point is 10 wide, so widths are easy to count.
float Measure(std::string_view s) {
    float w = 0;
    for (size_t i = 0; i < s.size();) {
        engine::utf8::Next(s, i);
        w += 10;
    }
    return w;
}

TEST(TextLayoutTest, BreaksAtSpacesAroundCjkAndAtNewlines) {
    struct Case {
        const char* text;
        float width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"one two three", 80, {"one two", "three"}},
        {"one two three", 0, {"one two three"}},
        {"a\nb", 1000, {"a", "b"}},
        {"", 100, {""}},
        {"流星花園第二部", 30, {"流星花", "園第二", "部"}},
        {"HINT 流星", 60, {"HINT 流", "星"}},
        {"averyveryverylongword x", 50, {"averyveryverylongword", "x"}},
        // A family of joined emoji stays whole.
        {"👨‍👩‍👧🌸", 50, {"👨‍👩‍👧", "🌸"}},
        {"❤️❤️", 20, {"❤️", "❤️"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(WrapLines(c.text, c.width, Measure), c.lines);
    }
}

// Chinese line breaking (widths of three characters): a comma, a stop or a closing bracket takes the
// character before it to the next line rather than opening that line, an opening bracket goes down
// with what it opens, and a line never ends up empty for it.
TEST(TextLayoutTest, PunctuationNeitherOpensNorClosesALineWrongly) {
    struct Case {
        const char* text;
        float width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"甲乙丙，丁", 30, {"甲乙", "丙，丁"}},
        {"甲乙丙。", 30, {"甲乙", "丙。"}},
        {"甲乙丙：丁戊己。", 30, {"甲乙", "丙：丁", "戊己。"}},
        {"甲乙「丙」", 30, {"甲乙", "「丙」"}},
        {"甲乙丙」", 30, {"甲乙", "丙」"}},
        {"甲，", 10, {"甲", "，"}},
        {"甲乙，丙", 30, {"甲乙，", "丙"}},
        {"one, two, three", 50, {"one,", "two,", "three"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(WrapLines(c.text, c.width, Measure), c.lines);
    }
}

// A font's widths need not add up (kerning, rounding per call): the line is measured whole, so a
// text as wide as its box keeps one line, and one a pixel wider breaks.
TEST(TextLayoutTest, ALineIsMeasuredWholeNotByItsPieces) {
    const auto rounded = [](std::string_view s) { return std::ceil(7.7f * static_cast<float>(s.size())); };
    const float whole = rounded("ab cd ef");
    EXPECT_EQ(WrapLines("ab cd ef", whole, rounded), (std::vector<std::string>{"ab cd ef"}));
    EXPECT_EQ(WrapLines("ab cd ef", whole - 1, rounded), (std::vector<std::string>{"ab cd", "ef"}));
}

TEST(TextLayoutTest, MalformedBytesAreSkippedNotReadPast) {
    const std::string bad = "ab\xE6\xB5";  // a three-byte sequence cut short
    size_t i = 2;
    EXPECT_EQ(engine::utf8::Next(bad, i), U'\xFFFD');
    EXPECT_EQ(i, 3u);
    EXPECT_EQ(WrapLines(bad, 1000, Measure).size(), 1u);
}

}  // namespace
