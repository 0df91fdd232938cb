#include "engine/ChangedRegion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/Texture.h"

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

namespace {

// A small raster of what a backend draws, enough to tell where pixels differ: each pixel whose centre
// an item covers takes a value of the item's colour, and where its pixels are not the same along a
// move (a picture's or a text's own pixels, a rounded corner) the place within the item too.
struct Raster {
    int w = kW, h = kH;
    std::vector<uint32_t> px = std::vector<uint32_t>(static_cast<size_t>(kW) * kH, 0);
    // Items whose pixels depend on where on the screen they stand (a backend's rounding of places).
    std::function<bool(const DrawItem&)> placedAlone = [](const DrawItem&) { return false; };

    uint32_t ValueOf(const DrawItem& item, float x, float y) const {
        if (placedAlone(item)) return static_cast<uint32_t>(std::floor(y)) * 31u + 0xa10e;
        uint32_t v = static_cast<uint32_t>(item.color.r * 255) * 65536u + static_cast<uint32_t>(item.color.g * 255) * 256u +
                     static_cast<uint32_t>(item.color.b * 255) + 1;
        const float l = item.center.x - item.size.x / 2, t = item.center.y - item.size.y / 2;
        const auto local = [&] { return static_cast<uint32_t>(std::floor(x - l)) * 7919u + static_cast<uint32_t>(std::floor(y - t)) * 104729u; };
        if (item.texture || item.kind == DrawItem::Kind::Text) return v ^ local();
        const float rr = item.cornerRadius;
        if (rr >= 0.5f && (x - l < rr || l + item.size.x - x < rr) && (y - t < rr || t + item.size.y - y < rr))
            return v ^ local();  // a corner
        return v;
    }

    // Paints the list's pixels inside `only` (all of them when empty): each pixel whose centre lies in
    // the item, its mask and its pass.
    void Paint(const DrawList& list, PixelRect only = {}) {
        if (only.empty()) only = {0, 0, w, h};
        const auto fill = [&](float x0, float y0, float x1, float y1, auto value) {
            const int c0 = std::max(only.x0, static_cast<int>(std::ceil(x0 - 0.5f)));
            const int r0 = std::max(only.y0, static_cast<int>(std::ceil(y0 - 0.5f)));
            const int c1 = std::min(only.x1, static_cast<int>(std::ceil(x1 - 0.5f)));
            const int r1 = std::min(only.y1, static_cast<int>(std::ceil(y1 - 0.5f)));
            for (int y = r0; y < r1; ++y)
                for (int x = c0; x < c1; ++x)
                    px[static_cast<size_t>(y) * w + x] = value(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
        };
        fill(0, 0, static_cast<float>(w), static_cast<float>(h), [](float, float) { return 0u; });
        for (const DrawPass& pass : list.passes) {
            const Rect& vp = pass.viewport;
            const float vx0 = std::round(vp.x), vy0 = std::round(vp.y);
            const float vx1 = std::round(vp.x + vp.width), vy1 = std::round(vp.y + vp.height);
            if (pass.clear) fill(vx0, vy0, vx1, vy1, [](float, float) { return 0xc1ea7u; });
            for (const DrawItem& item : pass.items) {
                if (!(item.color.a > 0)) continue;
                float x0 = std::max(vx0, item.center.x - item.size.x / 2), y0 = std::max(vy0, item.center.y - item.size.y / 2);
                float x1 = std::min(vx1, item.center.x + item.size.x / 2), y1 = std::min(vy1, item.center.y + item.size.y / 2);
                if (item.clipped) {
                    x0 = std::max(x0, std::floor(item.clip.x));
                    y0 = std::max(y0, std::floor(item.clip.y));
                    x1 = std::min(x1, std::floor(item.clip.x) + std::ceil(item.clip.width));
                    y1 = std::min(y1, std::floor(item.clip.y) + std::ceil(item.clip.height));
                }
                fill(x0, y0, x1, y1, [&](float x, float y) { return ValueOf(item, x, y); });
            }
        }
    }

    // What a backend does with a region: the copy first, then each rectangle drawn again.
    void Apply(const ChangedRegion& region, const DrawList& now) {
        if (region.whole) return Paint(now);
        if (!region.shifted.empty()) {
            const std::vector<uint32_t> was = px;
            for (int y = region.shifted.y0; y < region.shifted.y1; ++y)
                for (int x = region.shifted.x0; x < region.shifted.x1; ++x)
                    px[static_cast<size_t>(y) * w + x] = was[static_cast<size_t>(y - region.dy) * w + (x - region.dx)];
        }
        for (const PixelRect& r : region.rects) Paint(now, r);
    }
};

DrawItem Rounded(DrawItem item, float radius) {
    item.cornerRadius = radius;
    return item;
}

DrawItem Shifted(DrawItem item, float dx, float dy) {
    item.center.x += dx;
    item.center.y += dy;
    return item;
}

}  // namespace

// A list scrolled under its mask: where every row moved by the same whole pixels over a plain panel,
// the region copies the mask's pixels by that offset and draws the strip uncovered and whatever else
// changed; the canvas so made matches the new frame drawn whole, pixel for pixel, in every case,
// copied or not.
TEST(ChangedRegion, AScrolledListIsCopiedAndTheRestDrawnToTheSamePixels) {
    const Rect mask{0, 200, 400, 400};
    const DrawItem panel = Rounded(Box(0, 200, 400, 600, {1, 1, 1, 1}), 10);
    const auto rows = [&](float dx, float dy, int first = 0, int count = 8) {
        std::vector<DrawItem> items;
        for (int k = first; k < first + count; ++k) {
            const float y = 180.0f + 60.0f * static_cast<float>(k);
            items.push_back(Shifted(Masked(Rounded(Box(20, y, 380, y + 50, {0.5f, k % 2 ? 0.2f : 0.8f, 0, 1}), 8), mask), dx, dy));
            DrawItem label = Shifted(Masked(Box(40, y + 10, 200, y + 40, {0, 0, 0, 1}), mask), dx, dy);
            label.kind = DrawItem::Kind::Text;
            label.text = "row " + std::to_string(k);
            items.push_back(label);
        }
        return items;
    };
    const auto page = [&](std::vector<DrawItem> list, std::vector<DrawItem> over = {}, DrawItem under = {}) {
        std::vector<DrawItem> items = {kBack, under.size.x > 0 ? under : panel};
        items.insert(items.end(), list.begin(), list.end());
        items.insert(items.end(), over.begin(), over.end());
        return Frame(items);
    };
    auto recoloured = rows(0, -12);
    recoloured[4].color = {0, 0, 1, 1};
    auto fewer = rows(0, -12);
    fewer.erase(fewer.begin() + 6, fewer.begin() + 8);
    // A stripe the same all down the list: a row that passes under it is no longer the row copied.
    const DrawItem stripe = Box(300, 0, 320, kH, {0.3f, 0.3f, 0.3f, 1});
    auto overStripe = rows(0, 0);
    overStripe.insert(overStripe.begin(), stripe);
    auto underStripe = rows(0, -12);
    underStripe.insert(underStripe.begin() + 2, stripe);
    DrawItem fade = Masked(Box(0, 200, 400, 230, {0.9f, 0.9f, 0.9f, 1}), mask);
    DrawItem title = Box(100, 560, 300, 590, {0, 0, 0, 1});
    title.kind = DrawItem::Kind::Text;
    title.text = "over the list";
    DrawItem picturePanel = panel;
    picturePanel.texture = std::make_shared<Texture2D>(4, 4);
    picturePanel.cornerRadius = 0;
    struct Case {
        const char* what;
        DrawList before, after;
        bool copied;
    };
    const std::vector<Case> cases = {
        {"scrolled up by whole pixels", page(rows(0, 0)), page(rows(0.0001f, -12.0001f)), true},
        {"scrolled down", page(rows(0, 0)), page(rows(0, 12)), true},
        {"a row that comes into view", page(rows(0, 0)), page(rows(0, -30, 0, 9)), true},
        {"a row recoloured while the list moved", page(rows(0, 0)), page(recoloured), true},
        {"rows gone while the list moved", page(rows(0, 0)), page(fewer), true},
        {"a fade and a text that stay over the list", page(rows(0, 0), {fade, title}), page(rows(0, -12), {fade, title}), true},
        {"sideways", page(rows(0, 0)), page(rows(-9, 0)), true},
        {"a row that went under what stays", page(overStripe), page(underStripe), true},
        {"by a fraction of a pixel", page(rows(0, 0)), page(rows(0, -12.5f)), false},
        {"over a picture", page(rows(0, 0), {}, picturePanel), page(rows(0, -12), {}, picturePanel), false},
    };
    for (const Case& c : cases) {
        ChangedRegionFinder finder;
        Raster canvas;
        canvas.Paint(c.before);
        finder.Next(c.before, kW, kH, QuadReach);
        const ChangedRegion region = finder.Next(c.after, kW, kH, QuadReach);
        EXPECT_EQ(!region.shifted.empty(), c.copied) << c.what;
        EXPECT_LE(region.rects.size(), ChangedRegionFinder::kMaxRects) << c.what;
        canvas.Apply(region, c.after);
        Raster want;
        want.Paint(c.after);
        size_t differ = 0;
        PixelRect where{kW, kH, 0, 0};
        for (size_t i = 0; i < want.px.size(); ++i)
            if (canvas.px[i] != want.px[i]) {
                ++differ;
                const int x = static_cast<int>(i % kW), y = static_cast<int>(i / kW);
                where = {std::min(where.x0, x), std::min(where.y0, y), std::max(where.x1, x + 1), std::max(where.y1, y + 1)};
            }
        if (differ) {
            std::string rs;
            for (const PixelRect& r : region.rects) rs += " [" + std::to_string(r.x0) + "," + std::to_string(r.y0) + "-" + std::to_string(r.x1) + "," + std::to_string(r.y1) + "]";
            ADD_FAILURE() << c.what << ": differ in " << where.x0 << "," << where.y0 << "-" << where.x1 << "," << where.y1
                          << "; copied " << region.shifted.x0 << "," << region.shifted.y0 << "-" << region.shifted.x1 << "," << region.shifted.y1
                          << " by " << region.dx << "," << region.dy << "; drawn" << rs;
        }
        EXPECT_EQ(differ, 0u) << c.what << ": pixels that differ from the frame drawn whole";
    }
}

// A backend that rounds places its own way may refuse a move: the item is then drawn again.
TEST(ChangedRegion, AMoveTheBackendRefusesIsDrawnAgain) {
    const Rect mask{0, 200, 400, 400};
    std::vector<DrawItem> before = {kBack}, after = {kBack};
    for (int k = 0; k < 8; ++k) {
        const float y = 200.0f + 50.0f * static_cast<float>(k);
        before.push_back(Masked(Box(0, y, 400, y + 40, {0.5f, 0.5f, k % 2 ? 0.f : 1.f, 1}), mask));
        after.push_back(Shifted(before.back(), 0, -10));
    }
    ChangedRegionFinder finder;
    finder.Next(Frame(before), kW, kH, QuadReach);
    int asked = 0;
    const ChangedRegion region = finder.Next(Frame(after), kW, kH, QuadReach, [&](const DrawItem& now, Vector2 was, int dx, int dy) {
        ++asked;
        EXPECT_EQ(dx, 0);
        EXPECT_EQ(dy, -10);
        EXPECT_FLOAT_EQ(now.center.y - was.y, -10);
        return now.color.b == 0;  // the blue rows stand where their place rounds to
    });
    EXPECT_EQ(asked, 8);
    ASSERT_FALSE(region.shifted.empty());
    const auto blue = [](const DrawItem& item) { return item.color.b == 1; };
    Raster canvas;
    canvas.placedAlone = blue;
    canvas.Paint(Frame(before));
    canvas.Apply(region, Frame(after));
    Raster want;
    want.placedAlone = blue;
    want.Paint(Frame(after));
    EXPECT_TRUE(canvas.px == want.px) << "a refused item's pixels were copied";
}
