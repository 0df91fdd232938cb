// The checks the engine and its backends share: addresses that open, paths that stay inside their
// folder, enum names in scene files.
#include <gtest/gtest.h>

#include <string>

#include "engine/Checks.h"
#include "engine/TypeRegistry.h"
#include "engine/testing/Harness.h"

namespace {

using namespace engine;
using namespace std::string_literals;

TEST(Checks, OnlyPlainWebAddressesAndTheReportMailOpen) {
    struct Case {
        std::string url;
        bool opens;
        std::string mail = "report@example.com";
    };
    // Marked: answers that changed when the engine's and the two backends' rules became this one,
    // and when mail to the report address was let through.
    const Case cases[] = {
        {"https://example.com/page?a=1", true},
        {"http://example.com", true},
        {"https://例子.測試/路徑", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"HTTPS://example.com", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n", false},
        {"https://example.com/\t", false},
        {"https://example.com/\x01", false},   // changed: the engine and the desktop opened it
        {"https://example.com/\v", false},     // changed: the engine and the desktop
        {"https://example.com/\x7F", false},   // changed: the engine and the desktop
        {"https://example.com/\"x\"", false},  // changed: both backends opened it
        {"https://example.com/'x'", false},    // changed: both backends
        {"https://example.com/`x`", false},    // changed: both backends
        {"https://example.com/\0x"s, false},   // changed: the desktop and the browser
        {"mailto:report@example.com", true},                              // changed: refused before
        {"mailto:report@example.com?subject=%E5%9B%9E&body=a%0Ab", true},  // changed: refused before
        {"mailto:report@example.com?subject=a b", false},
        {"mailto:report@example.com?body=\n", false},
        {"mailto:other@example.com", false},
        {"mailto:report@example.com.evil.test", false},
        {"mailto:report@example.com,other@example.com", false},
        {"mailto:", false},
        {"MAILTO:report@example.com", false},
        {"mailto:", false, ""},
        {"mailto:report@example.com", false, ""},  // a build without a report address sends no mail
    };
    for (const Case& c : cases) {
        const std::string refusal = UrlRefusal(c.url, c.mail);
        EXPECT_EQ(refusal.empty(), c.opens) << c.url << " with the report address \"" << c.mail << "\"";
        if (!c.opens) {
            EXPECT_EQ(refusal.rfind("OpenURL refused \"", 0), 0u) << refusal;
        }
    }
}

TEST(Checks, SafeRelativePathsStayInsideTheirFolder) {
    struct Case {
        std::string path;
        bool safe;
    };
    const Case cases[] = {
        {"Boards/sample", true},
        {"text.json", true},
        {"two..dots.json", true},  // changed for "$include" and page replay paths: refused as "..".
        {"a/.../b", true},
        {"./text.json", true},
        {"", false},
        {"..", false},
        {"../text.json", false},
        {"Boards/../../text.json", false},
        {"Boards/..", false},
        {"/etc/passwd", false},
        {"Boards\\sample", false},  // changed for "$include": read as a file name before
        {"c:text.json", false},     // changed for "$include"
        {"text\0.json"s, false},    // changed for every caller
    };
    for (const Case& c : cases) EXPECT_EQ(IsSafeRelativePath(c.path), c.safe) << c.path;
}

TEST(Checks, EnumsAreReadByTheirNames) {
    engine::testing::Harness h;
    LoadContext ctx{h.engine(), {}, {}, {}};
    TextAlign align = TextAlign::Left;
    EXPECT_EQ(FieldCodec<TextAlign>::Read(Json("Right"), align, ctx), "");
    EXPECT_EQ(align, TextAlign::Right);
    // Changed: "expected Left, Center or Right" before.
    EXPECT_EQ(FieldCodec<TextAlign>::Read(Json("right"), align, ctx), "expected one of Left, Center, Right");
    EXPECT_EQ(FieldCodec<TextAlign>::Read(Json(2), align, ctx), "expected one of Left, Center, Right");
    EXPECT_EQ(align, TextAlign::Right) << "a refused value leaves the field as it was";
}

}  // namespace
