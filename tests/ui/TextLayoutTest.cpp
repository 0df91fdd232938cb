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

// A grown text takes the largest size its box holds, between its own size and the grown one; a box
// that holds no more keeps its own size, however small it is.
TEST(TextLayoutTest, AGrownTextTakesWhatItsBoxHolds) {
    // Each code point half an em wide; lines 1.25 em apart.
    const auto measure = [](std::string_view s, float px) {
        float w = 0;
        for (size_t i = 0; i < s.size();) {
            engine::utf8::Next(s, i);
            w += px / 2;
        }
        return engine::Vector2{w, px * 1.25f};
    };
    struct Case {
        const char* text;
        float boxW, boxH;
        bool wrap;
        float low, high;  // where the size chosen from 20 to 30 px must fall
    };
    const Case cases[] = {
        {"abcd", 100, 40, false, 30, 30},       // room for the whole growth
        {"abcd", 40, 40, false, 20, 20},        // exactly its own size fits: it stays
        {"abcd", 30, 40, false, 20, 20},        // not even its own size fits: it is not shrunk
        {"abcd", 50, 40, false, 24.4f, 25},     // the width stops it at 25 px
        {"ab cd", 30, 60, true, 25.6f, 26.7f},  // two lines, 1.25 em apart, stop it at 26.7 px
        {"ab cd", 30, 200, true, 30, 30},       // wrapped, each word on a line of its own
    };
    for (const Case& c : cases) {
        const float px = engine::ui::GrownTextSize(20, 30, [&](float size) {
            return engine::ui::TextFitsBox(c.text, size, c.boxW, c.boxH, c.wrap, measure);
        });
        EXPECT_GE(px, c.low) << c.text << " in " << c.boxW << "x" << c.boxH;
        EXPECT_LE(px, c.high) << c.text << " in " << c.boxW << "x" << c.boxH;
        if (px > 20) {
            EXPECT_TRUE(engine::ui::TextFitsBox(c.text, px, c.boxW, c.boxH, c.wrap, measure));
        }
    }
}
