#include "engine/ChangedRegion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <functional>
#include <string>
#include <vector>

using namespace engine;

namespace {

constexpr int kW = 400, kH = 800;

DrawItem Box(float x0, float y0, float x1, float y1, Color color = {1, 1, 1, 1}) {
    DrawItem item;
    item.center = {(x0 + x1) / 2, (y0 + y1) / 2};
    item.size = {x1 - x0, y1 - y0};
    item.color = color;
    return item;
}

DrawItem Masked(DrawItem item, Rect clip) {
    item.clipped = true;
    item.clip = clip;
    return item;
}

DrawList Frame(std::vector<DrawItem> items) {
    DrawList list;
    list.screenWidth = kW;
    list.screenHeight = kH;
    DrawPass pass;
    pass.viewport = {0, 0, kW, kH};
    pass.items = std::move(items);
    list.passes.push_back(std::move(pass));
    return list;
}

ChangedRegion Between(const DrawList& before, const DrawList& after, int width = kW, int height = kH) {
    ChangedRegionFinder finder;
    finder.Next(before, kW, kH, QuadReach);
    return finder.Next(after, width, height, QuadReach);
}

// A quad's pixels: its rectangle and one of antialiased edge around it.
PixelRect Around(int x0, int y0, int x1, int y1) {
    return {x0 - 1, y0 - 1, x1 + 1, y1 + 1};
}

const DrawItem kBack = Box(0, 0, kW, kH, {0.2f, 0.2f, 0.2f, 1});
const DrawItem kA = Box(10, 10, 30, 30);
const DrawItem kB = Box(100, 400, 140, 440, {1, 0, 0, 1});
const DrawItem kC = Box(300, 700, 340, 740, {0, 0, 1, 1});

// Each case: the frame before, the frame after, the rectangles the region must be made of (in any
// order), or whole.
TEST(ChangedRegion, HoldsTheOldAndNewPlaceOfWhatChanged) {
    DrawItem aMoved = kA;
    aMoved.center.x += 200;
    DrawItem bRed = kB;
    bRed.color = {0, 1, 0, 1};
    DrawItem aGone = kA;
    aGone.color.a = 0;
    DrawItem bText = kB;
    bText.kind = DrawItem::Kind::Text;
    bText.text = "天";
    DrawItem bOtherText = bText;
    bOtherText.text = "地";
    const Rect mask{0, 300, 400, 200};
    const DrawItem row = Masked(Box(0, 480, 400, 520), mask);
    DrawItem rowDown = row;
    rowDown.center.y += 10;
    DrawItem rowFar = row;
    rowFar.center.y = 900;
    DrawItem rowFarther = rowFar;
    rowFarther.center.y = 950;
    DrawItem rowLessMask = row;
    rowLessMask.clip.height = 190;
    DrawItem overB = kB;
    overB.center.x += 10;
    overB.color = {0, 0, 0, 1};
    struct Case {
        const char* what;
        std::vector<DrawItem> before, after;
        std::vector<PixelRect> rects;
    };
    const std::vector<Case> cases = {
        {"nothing changed", {kBack, kA, kB, kC}, {kBack, kA, kB, kC}, {}},
        {"a moved item: its old and its new place", {kBack, kA, kB}, {kBack, aMoved, kB},
         {Around(10, 10, 30, 30), Around(210, 10, 230, 30)}},
        {"a new colour", {kBack, kA, kB, kC}, {kBack, kA, bRed, kC}, {Around(100, 400, 140, 440)}},
        {"an item that appeared between others", {kBack, kA, kC}, {kBack, kA, kB, kC}, {Around(100, 400, 140, 440)}},
        {"an item that went", {kBack, kA, kB, kC}, {kBack, kA, kC}, {Around(100, 400, 140, 440)}},
        {"an item faded out to nothing", {kBack, kA, kB}, {kBack, aGone, kB}, {Around(10, 10, 30, 30)}},
        {"invisible items that changed", {kBack, aGone}, {kBack}, {}},
        {"a text of another string", {kBack, bText}, {kBack, bOtherText}, {Around(100, 400, 140, 440)}},
        {"two overlapping items that changed places", {kBack, kB, overB}, {kBack, overB, kB},
         {Around(100, 400, 140, 440)}},
        {"a masked row: cut to its mask", {kBack, row}, {kBack, rowDown}, {{0, 479, 400, 500}}},
        {"a smaller mask", {kBack, row}, {kBack, rowLessMask}, {{0, 479, 400, 500}}},
        {"a row moved outside its mask", {kBack, rowFar}, {kBack, rowFarther}, {}},
        {"a change over most of the screen", {kBack, kA}, {Box(0, 0, kW, kH, {0, 0, 0, 1}), kA}, {}},
    };
    for (const Case& c : cases) {
        const ChangedRegion region = Between(Frame(c.before), Frame(c.after));
        if (std::string(c.what) == "a change over most of the screen") {
            EXPECT_TRUE(region.whole) << c.what;
            continue;
        }
        EXPECT_FALSE(region.whole) << c.what;
        auto got = region.rects, want = c.rects;
        const auto order = [](const PixelRect& a, const PixelRect& b) {
            return std::tie(a.x0, a.y0, a.x1, a.y1) < std::tie(b.x0, b.y0, b.x1, b.y1);
        };
        std::sort(got.begin(), got.end(), order);
        std::sort(want.begin(), want.end(), order);
        ASSERT_EQ(got.size(), want.size()) << c.what;
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i], want[i]) << c.what << ", rectangle " << i << ": " << got[i].x0 << "," << got[i].y0
                                       << " - " << got[i].x1 << "," << got[i].y1;
    }
}

// Whatever the pass draws under or over the changed rectangle touches the region (so it is drawn
// again there), and what lies elsewhere does not.
TEST(ChangedRegion, ItemsUnderAndOverAChangeTouchIt) {
    DrawItem under = Box(90, 390, 200, 450, {0, 1, 0, 1});
    DrawItem over = Box(120, 420, 130, 430);
    DrawItem bRed = kB;
    bRed.color = {1, 1, 0, 1};
    ChangedRegionFinder finder;
    finder.Next(Frame({kBack, under, kB, over, kC}), kW, kH, QuadReach);
    const ChangedRegion region = finder.Next(Frame({kBack, under, bRed, over, kC}), kW, kH, QuadReach);
    ASSERT_FALSE(region.whole);
    for (size_t i : {0u, 1u, 2u, 3u}) EXPECT_TRUE(region.Touches(finder.PixelsOf(0, i))) << "item " << i;
    EXPECT_FALSE(region.Touches(finder.PixelsOf(0, 4))) << "the item far away";
    EXPECT_FALSE(region.Touches(finder.PixelsOf(0, 9))) << "no such item";
}

// What changes the canvas as a whole draws it whole: the first frame, a lost picture, another number
// of passes, another viewport or clear colour, another screen size.
TEST(ChangedRegion, PassesAndScreenChangesAreWhole) {
    const DrawList base = Frame({kBack, kA});
    DrawList twoPasses = base;
    twoPasses.passes.push_back(twoPasses.passes[0]);
    DrawList viewport = base;
    viewport.passes[0].viewport.height = 700;
    DrawList cleared = base;
    cleared.passes[0].clearColor = {1, 0, 0, 1};
    DrawList uncleared = base;
    uncleared.passes[0].clear = false;
    for (const auto& [what, after] : std::vector<std::pair<const char*, DrawList>>{
             {"pass count", twoPasses},
             {"viewport", viewport},
             {"clear colour", cleared},
             {"no clear", uncleared}})
        EXPECT_TRUE(Between(base, after).whole) << what;
    EXPECT_TRUE(Between(base, base, kW, 900).whole) << "screen size";

    ChangedRegionFinder finder;
    EXPECT_TRUE(finder.Next(base, kW, kH, QuadReach).whole) << "the first frame";
    EXPECT_TRUE(finder.Next(base, kW, kH, QuadReach).empty()) << "the same again";
    finder.Forget();
    EXPECT_TRUE(finder.Next(base, kW, kH, QuadReach).whole) << "after the picture was lost";
}

// Many small changes become at most a few rectangles, none overlapping another (a page would draw the
// overlap twice), that still hold all of them; a NaN place paints anywhere in its pass.
TEST(ChangedRegion, ManyChangesMergeAndBadNumbersCountAsTheirPass) {
    std::vector<DrawItem> before = {kBack}, after = {kBack};
    for (int i = 0; i < 20; ++i) {
        const float x = static_cast<float>((i * 97) % 360), y = static_cast<float>((i * 173) % 300);
        before.push_back(Box(x, y, x + 8, y + 8));
        after.push_back(Box(x + 2, y, x + 10, y + 8));
    }
    ChangedRegionFinder finder;
    finder.Next(Frame(before), kW, kH, QuadReach);
    const ChangedRegion region = finder.Next(Frame(after), kW, kH, QuadReach);
    ASSERT_FALSE(region.whole);
    EXPECT_LE(region.rects.size(), ChangedRegionFinder::kMaxRects);
    for (size_t i = 0; i < region.rects.size(); ++i)
        for (size_t j = i + 1; j < region.rects.size(); ++j)
            EXPECT_FALSE(region.rects[i].Touches(region.rects[j])) << "rectangles " << i << " and " << j << " overlap";
    for (size_t i = 1; i < after.size(); ++i) {
        const PixelRect p = finder.PixelsOf(0, i);
        bool inside = false;
        for (const PixelRect& r : region.rects)
            inside = inside || (r.x0 <= p.x0 && r.y0 <= p.y0 && r.x1 >= p.x1 && r.y1 >= p.y1);
        EXPECT_TRUE(inside) << "item " << i;
    }

    DrawItem lost = kA;
    lost.center = {std::nanf(""), std::nanf("")};
    DrawList small = Frame({kBack, kA});
    small.passes[0].viewport = {0, 0, 100, 100};
    DrawList bad = small;
    bad.passes[0].items[1] = lost;
    const ChangedRegion nan = Between(small, bad);
    ASSERT_FALSE(nan.whole);
    ASSERT_EQ(nan.rects.size(), 1u);
    EXPECT_EQ(nan.rects[0], (PixelRect{0, 0, 100, 100}));
}

}  // namespace
