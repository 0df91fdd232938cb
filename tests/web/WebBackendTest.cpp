#include <emscripten.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Texture.h"
#include "engine/backends/web/WebBackend.h"

// clang-format off
EM_JS(char*, fake_take_calls, (), {
    var s = JSON.stringify(WP.calls);
    WP.calls = [];
    var n = lengthBytesUTF8(s) + 1;
    var p = _malloc(n);
    stringToUTF8(s, p, n);
    return p;
});
EM_JS(void, fake_reset, (int noCanvas), {
    WP.calls = [];
    WP.events = [];
    WP.canvasSize = [300, 600];
    WP.noCanvas = !!noCanvas;
    WP.widthScale = 1;
    WP.reducesMotion = false;
});
EM_JS(void, fake_push_event, (int kind, int id, float x, float y), { WP.events.push(kind, id, x, y); });
EM_JS(void, fake_canvas_size, (int w, int h), { WP.canvasSize = [w, h]; });
EM_JS(void, fake_restore_context, (), { WP.restored = true; });
EM_JS(void, fake_ask_redraw, (), { WP.redraw = true; });
// A font that arrives after the first frame: texts measure twice as wide.
EM_JS(void, fake_font_arrives, (), {
    WP.widthScale = 2;
    WP.fontsChanged = true;
});
EM_JS(void, fake_reduce_motion, (int on), { WP.reducesMotion = !!on; });
// clang-format on

namespace {

using engine::Color;
using engine::DrawItem;
using engine::DrawList;
using engine::DrawPass;
using engine::Rect;
using engine::Texture2D;
using engine::Vector2;
using engine::web::WebBackend;
using nlohmann::json;

json TakeCalls() {
    char* p = fake_take_calls();
    json calls = json::parse(p, nullptr, false);
    std::free(p);
    return calls;
}

std::vector<json> Named(const json& calls, const std::string& name) {
    std::vector<json> out;
    for (const auto& c : calls)
        if (c[0] == name) out.push_back(c);
    return out;
}

std::unique_ptr<WebBackend> Start(engine::web::WebOptions options = {}) {
    fake_reset(0);
    engine::log::Clear();
    std::string error;
    auto b = WebBackend::Create(options, error);
    EXPECT_TRUE(b) << error;
    TakeCalls();
    return b;
}

DrawItem Quad(Vector2 center, Vector2 size, Color color = {1, 1, 1, 1}) {
    DrawItem item;
    item.center = center;
    item.size = size;
    item.color = color;
    return item;
}

DrawList OnePass(std::vector<DrawItem> items) {
    DrawList list;
    DrawPass pass;
    pass.viewport = {0, 0, 300, 600};
    pass.items = std::move(items);
    list.passes.push_back(std::move(pass));
    return list;
}

TEST(WebBackend, NoCanvasIsRefused) {
    fake_reset(1);
    std::string error;
    EXPECT_FALSE(WebBackend::Create({}, error));
    EXPECT_NE(error.find("canvas"), std::string::npos);
}

// Each pass clips to its viewport; a masked item clips to the part of its mask inside the viewport and
// is left out when nothing of the mask is; invisible items and empty passes draw nothing.
TEST(WebBackend, PassesViewportsClearColoursAndMasks) {
    auto b = Start();
    DrawList list = OnePass({});
    list.passes[0].clearColor = {0.5f, 0.25f, 1, 1};
    list.passes[0].viewport = {0, 100, 300, 500};
    DrawItem plain = Quad({10, 150}, {4, 4});
    DrawItem masked = Quad({280, 580}, {40, 40});
    masked.clipped = true;
    masked.clip = {250.5f, 550, 100, 100};
    DrawItem outside = masked;
    outside.clip = {400, 0, 10, 10};
    DrawItem invisible = Quad({10, 150}, {4, 4}, {1, 1, 1, 0});
    list.passes[0].items = {plain, masked, outside, invisible};
    DrawPass empty;
    empty.viewport = {0, 0, 0, 600};
    empty.items = {plain};
    list.passes.push_back(empty);
    DrawPass overlay;
    overlay.clear = false;
    overlay.viewport = {0, 0, 300, 600};
    list.passes.push_back(overlay);

    b->Present(list);
    const json expected = json::parse(R"([
        ["frame", 1],
        ["pass", 1, 0.5, 0.25, 1, 0, 100, 300, 500, 1],
        ["fill", 10, 150, 4, 4, 0, 1, 1, 1, 1, 0],
        ["clip", 250, 550, 50, 50],
        ["fill", 280, 580, 40, 40, 0, 1, 1, 1, 1, 0],
        ["unclip"],
        ["endPass"],
        ["pass", 0, 0, 0, 0, 0, 0, 300, 600, 0],
        ["endPass"],
        ["drawn", ""]
    ])");
    EXPECT_EQ(TakeCalls(), expected);
}

// A quad with no pixel in what shows of its pass (scrolled out of its mask, off the canvas) is left
// out; one that a turn brings in is kept, and texts, whose glyphs may reach past their box, are kept.
TEST(WebBackend, QuadsOutsideWhatShowsAreLeftOut) {
    auto b = Start();
    DrawList list = OnePass({});
    list.passes[0].viewport = {0, 100, 300, 500};
    DrawItem row = Quad({150, 580}, {100, 20});
    row.clipped = true;
    row.clip = {0, 550, 300, 50};
    DrawItem scrolledAway = row;
    scrolledAway.center = {150, 640};
    DrawItem above = Quad({10, 96}, {12, 4});
    DrawItem turned = above;
    turned.rotation = 45;
    DrawItem text = above;
    text.kind = DrawItem::Kind::Text;
    text.text = "x";
    text.fontPixels = 10;
    list.passes[0].items = {row, scrolledAway, above, turned, text};
    b->Present(list);
    const json calls = TakeCalls();
    const json fills = Named(calls, "fill");
    ASSERT_EQ(fills.size(), 2u) << calls.dump();
    EXPECT_EQ(fills[0][2], 580) << "the row in its mask";
    EXPECT_EQ(fills[1][5], 45) << "the turned quad reaches in";
    EXPECT_EQ(Named(calls, "text").size(), 1u);
}

// A frame that draws what the canvas shows draws nothing; one whose canvas was cleared or changed by
// the page (a new size, a restored context, a picture that arrived) or that a screenshot is taken of
// draws again.
TEST(WebBackend, AnUnchangedFrameDrawsNothing) {
    auto b = Start();
    DrawList same = OnePass({Quad({10, 10}, {4, 4})});
    same.sameAsLast = true;
    engine::Input input;
    const auto drawnFrames = [&] { return Named(TakeCalls(), "frame").size(); };
    b->Present(same);
    EXPECT_EQ(drawnFrames(), 1u) << "the first frame always draws";
    b->Present(same);
    EXPECT_EQ(drawnFrames(), 0u);
    EXPECT_EQ(b->cacheStats().presentsSkipped, 1);

    const std::vector<std::pair<std::string, std::function<void()>>> causes = {
        {"a new canvas size", [] { fake_canvas_size(320, 640); }},
        {"a restored context", [] { fake_restore_context(); }},
        {"the page asked", [] { fake_ask_redraw(); }},
        {"a screenshot", [&] { b->RequestScreenshot("shot"); }},
    };
    for (const auto& [what, cause] : causes) {
        cause();
        b->PollEvents(input);
        b->Present(same);
        EXPECT_EQ(drawnFrames(), 1u) << what;
        b->PollEvents(input);
        b->Present(same);
        EXPECT_EQ(drawnFrames(), 0u) << what << ", then nothing";
    }
}

// Nothing is painted that the next paint covers: no black under a whole first pass, no clear under
// an opaque rectangle over the whole pass; a run of items under one mask is clipped once.
TEST(WebBackend, WhatIsPaintedOverIsNotPaintedAndOneMaskClipsOnce) {
    auto b = Start();
    DrawItem backdrop = Quad({150, 300}, {300, 600});
    DrawItem a = Quad({10, 10}, {4, 4});
    a.clipped = true;
    a.clip = {0, 0, 100, 100};
    DrawItem c = a;
    c.center = {20, 20};
    DrawItem free = Quad({200, 200}, {4, 4});
    b->Present(OnePass({backdrop, a, c, free, a}));
    const json calls = TakeCalls();
    EXPECT_EQ(Named(calls, "frame")[0], json::parse(R"(["frame", 0])"));
    EXPECT_EQ(Named(calls, "pass")[0][1], 0) << "no clear under the backdrop";
    EXPECT_EQ(Named(calls, "pass")[0][9], 0) << "no clip for a whole pass";
    EXPECT_EQ(Named(calls, "clip").size(), 2u) << calls.dump();
    EXPECT_EQ(Named(calls, "unclip").size(), 2u);

    // A layout's float size misses the canvas edge by millionths of a pixel: still a backdrop.
    DrawItem nearly = backdrop;
    nearly.size.y = 599.99976f;
    b->Present(OnePass({nearly}));
    EXPECT_EQ(Named(TakeCalls(), "pass")[0][1], 0) << "no clear under a backdrop a float short";

    DrawItem faded = backdrop;
    faded.color.a = 0.5f;
    DrawItem round = backdrop;
    round.cornerRadius = 8;
    DrawItem shorter = backdrop;
    shorter.size.y = 599.5f;
    for (const DrawItem& under : {faded, round, shorter}) {
        b->Present(OnePass({under}));
        const json again = TakeCalls();
        EXPECT_EQ(Named(again, "pass")[0][1], 1) << "what shows through is cleared";
        EXPECT_EQ(Named(again, "frame")[0][1], 0) << "the clear paints the whole canvas";
    }

    // A later pass that paints the whole canvas opaque hides the passes under it; one that leaves some
    // of it, or shows it through, does not.
    struct Case {
        const char* what;
        bool clear;
        Rect viewport;
        DrawItem bottom;
        size_t passes;
    };
    const std::vector<Case> cases = {
        {"cleared whole", true, {0, 0, 300, 600}, free, 1},
        {"a backdrop over all of it", false, {0, 0, 300, 600}, backdrop, 1},
        {"a faded backdrop", false, {0, 0, 300, 600}, faded, 2},
        {"cleared, a part of the canvas", true, {0, 100, 300, 500}, free, 2},
    };
    for (const Case& hides : cases) {
        DrawList two = OnePass({backdrop, free});
        DrawPass top;
        top.clear = hides.clear;
        top.viewport = hides.viewport;
        top.items = {hides.bottom};
        two.passes.push_back(top);
        b->Present(two);
        const json drawn = TakeCalls();
        EXPECT_EQ(Named(drawn, "pass").size(), hides.passes) << hides.what << ": " << drawn.dump();
        EXPECT_EQ(Named(drawn, "fill").size(), hides.passes == 1 ? 1u : 3u) << hides.what;
    }
}

// A frame that differs from the canvas in a small region draws only there: clipped to it, with the
// clear a whole frame makes and every item that paints inside it, in order; items and passes elsewhere
// are left as the canvas shows them, their pictures kept. A canvas the page cleared or changed draws
// whole.
TEST(WebBackend, OnlyTheChangedRegionIsDrawnAgain) {
    auto b = Start();
    engine::Input input;
    const DrawItem backdrop = Quad({150, 300}, {300, 600}, {0.2f, 0.2f, 0.2f, 1});
    const DrawItem card = Quad({100, 100}, {60, 60}, {1, 1, 1, 0.5f});
    const DrawItem button = Quad({100, 100}, {20, 20}, {1, 0, 0, 1});
    DrawItem pressed = button;
    pressed.size = {18, 18};
    auto atlas = Texture2D::LoadedByBackend("/data/quiz/pictures/A.png", 64, 32);
    DrawItem picture = Quad({200, 500}, {40, 20});
    picture.texture = atlas;
    DrawItem label = Quad({100, 300}, {80, 20}, {0, 0, 0, 1});
    label.kind = DrawItem::Kind::Text;
    label.text = "ab";
    label.fontPixels = 10;
    DrawItem otherLabel = label;
    otherLabel.text = "abcd";
    const auto frame = [](std::vector<DrawItem> items) {
        DrawList list = OnePass(std::move(items));
        DrawPass bar;
        bar.viewport = {0, 550, 300, 50};
        bar.items = {Quad({150, 575}, {300, 50})};
        list.passes.push_back(bar);
        return list;
    };

    b->Present(frame({backdrop, card, button, picture, label}));
    json calls = TakeCalls();
    EXPECT_TRUE(Named(calls, "region").empty()) << "the first frame is whole";

    b->Present(frame({backdrop, card, pressed, picture, label}));
    calls = TakeCalls();
    const json expected = json::parse(R"([
        ["region", 89, 89, 111, 111],
        ["frame", 0],
        ["pass", 0, 0, 0, 0, 0, 0, 300, 600, 0],
        ["fill", 150, 300, 300, 600, 0, 0.2, 0.2, 0.2, 1, 0],
        ["fill", 100, 100, 60, 60, 0, 1, 1, 1, 0.5, 0],
        ["fill", 100, 100, 18, 18, 0, 1, 0, 0, 1, 0],
        ["endPass"],
        ["endRegion"],
        ["drawn", ""]
    ])");
    // The fake page's numbers come back as floats: compare what was asked for, rounded.
    ASSERT_EQ(calls.size(), expected.size()) << calls.dump();
    for (size_t i = 0; i < calls.size(); ++i) {
        ASSERT_EQ(calls[i].size(), expected[i].size()) << calls[i].dump();
        for (size_t k = 1; k < calls[i].size(); ++k)
            if (calls[i][k].is_number())
                EXPECT_NEAR(calls[i][k].get<double>(), expected[i][k].get<double>(), 1e-6) << calls[i].dump();
            else
                EXPECT_EQ(calls[i][k], expected[i][k]) << calls[i].dump();
    }

    // A longer text: its block of 20 x 13 px centred on (100, 300), with the page's margin of half an em
    // and a pixel (the shorter block it had lies inside).
    b->Present(frame({backdrop, card, pressed, picture, otherLabel}));
    calls = TakeCalls();
    ASSERT_EQ(Named(calls, "region").size(), 1u) << calls.dump();
    EXPECT_EQ(Named(calls, "region")[0], json::parse(R"(["region", 84, 287, 117, 313])"));
    EXPECT_EQ(Named(calls, "text").size(), 1u);
    EXPECT_TRUE(Named(calls, "image").empty()) << "the picture elsewhere is not drawn";

    // Two changes far apart: two rectangles, each drawn by itself with what paints in it.
    b->Present(frame({backdrop, card, button, picture, label}));
    calls = TakeCalls();
    const auto regions = Named(calls, "region");
    ASSERT_EQ(regions.size(), 2u) << calls.dump();
    EXPECT_EQ(Named(calls, "endRegion").size(), 2u);
    EXPECT_EQ(Named(calls, "frame").size(), 2u);
    EXPECT_EQ(Named(calls, "fill").size(), 4u) << "the backdrop in each; the card and the button in one";
    EXPECT_EQ(Named(calls, "text").size(), 1u);
    b->Present(frame({backdrop, card, pressed, picture, otherLabel}));
    TakeCalls();

    // Many frames that leave the picture undrawn keep it: it is never asked for again.
    for (int i = 0; i < 700; ++i) {
        DrawItem blink = pressed;
        blink.size.x = i % 2 ? 18.0f : 17.0f;
        b->Present(frame({backdrop, card, blink, picture, otherLabel}));
    }
    calls = TakeCalls();
    EXPECT_TRUE(Named(calls, "release").empty()) << calls.dump().substr(0, 300);
    EXPECT_TRUE(Named(calls, "picture").empty());
    EXPECT_GE(b->cacheStats().regionFrames, 700);

    // The same frame again asks for nothing (nothing differs); a page that cleared its canvas, or a
    // screenshot, draws whole.
    b->Present(frame({backdrop, card, pressed, picture, otherLabel}));
    TakeCalls();
    b->Present(frame({backdrop, card, pressed, picture, otherLabel}));
    EXPECT_TRUE(Named(TakeCalls(), "frame").empty());
    const std::vector<std::pair<std::string, std::function<void()>>> causes = {
        {"the page asked", [] { fake_ask_redraw(); }},
        {"a font arrived", [] { fake_font_arrives(); }},
        {"a screenshot", [&] { b->RequestScreenshot("shot"); }},
    };
    for (const auto& [what, cause] : causes) {
        cause();
        b->PollEvents(input);
        b->Present(frame({backdrop, card, button, picture, otherLabel}));
        calls = TakeCalls();
        EXPECT_TRUE(Named(calls, "region").empty()) << what;
        EXPECT_EQ(Named(calls, "fill").size(), 4u) << what;
        b->Present(frame({backdrop, card, pressed, picture, otherLabel}));
        EXPECT_EQ(Named(TakeCalls(), "region").size(), 1u) << what << ", then a region again";
    }
}

// A list scrolled by whole pixels is copied by the page and only its uncovered strip drawn; a text
// whose place within a pixel rounds to another quarter after the move (the page draws it from another
// picture) is drawn again where it was and where it is.
TEST(WebBackend, AScrolledListIsCopiedWhereItsItemsRoundAlike) {
    auto b = Start();
    const Rect mask{0, 100, 300, 400};
    const auto list = [&](float dy, float labelShift) {
        std::vector<DrawItem> items = {Quad({150, 300}, {300, 600}, {0.2f, 0.2f, 0.2f, 1})};
        for (int k = 0; k < 6; ++k) {
            const float y = 130.0f + 70.0f * static_cast<float>(k) + dy;
            DrawItem row = Quad({150, y}, {280, 60}, {0, 0.5f, 0.7f, 1});
            row.cornerRadius = 8;
            DrawItem label = Quad({150, y + (k == 2 ? labelShift : 0)}, {200, 20}, {0, 0, 0, 1});
            label.kind = DrawItem::Kind::Text;
            label.text = "row " + std::to_string(k);
            label.fontPixels = 10;
            for (DrawItem* item : {&row, &label}) {
                item->clipped = true;
                item->clip = mask;
            }
            items.push_back(row);
            items.push_back(label);
        }
        return OnePass(std::move(items));
    };
    // Row 2's text block (13 px high) starts an eighth of a pixel and a little past a whole one: the
    // page rounds that up to a quarter, and a few ten-thousandths less down to none.
    const float eighth = 6.5f + 0.12502f;
    b->Present(list(0, eighth));
    TakeCalls();
    b->Present(list(-12, eighth));
    json calls = TakeCalls();
    auto shifts = Named(calls, "shift");
    ASSERT_EQ(shifts.size(), 1u) << calls.dump();
    EXPECT_EQ(shifts[0][5], 0);
    EXPECT_EQ(shifts[0][6], -12);
    const size_t stripTexts = Named(calls, "text").size();
    EXPECT_LE(stripTexts, 2u) << "only texts in the strip the copy leaves";

    b->Present(list(-24.0004f, eighth));
    calls = TakeCalls();
    ASSERT_EQ(Named(calls, "shift").size(), 1u) << calls.dump();
    const auto texts = Named(calls, "text");
    const bool redrawn = std::any_of(texts.begin(), texts.end(), [&](const json& t) {
        return std::fabs(t[3].get<double>() - (130.0 + 140.0 - 24.0004 + eighth)) < 1e-3;
    });
    EXPECT_TRUE(redrawn) << "the text that rounds another way: " << calls.dump().substr(0, 600);
}

// A picture goes to the page once per version; tinted copies (Canvas 2D has no tint) are made once per
// colour, hold the multiplied pixels of the drawn rectangle only, and follow the texture's version.
TEST(WebBackend, TexturesAndTintedCopiesAreCached) {
    auto b = Start();
    auto tex = std::make_shared<Texture2D>(2, 2);
    tex->SetPixel(0, 0, {200, 100, 50, 255});
    tex->SetPixel(1, 0, {255, 255, 255, 128});
    DrawItem white = Quad({50, 50}, {20, 20});
    white.texture = tex;
    white.sourceRect = {0, 0, 2, 2};
    DrawItem tinted = white;
    tinted.color = {0.5f, 1, 0, 0.5f};
    tinted.sourceRect = {0, 0, 2, 1};

    engine::Input input;
    b->Present(OnePass({white, tinted}));
    fake_ask_redraw();  // the same frame drawn whole again
    b->PollEvents(input);
    b->Present(OnePass({white, tinted}));
    json calls = TakeCalls();
    auto uploads = Named(calls, "upload");
    ASSERT_EQ(uploads.size(), 2u) << calls.dump();
    EXPECT_EQ(uploads[0][2], 2);
    EXPECT_EQ(uploads[0][3], 2);
    // The tinted copy: the top row only, each colour channel times the tint (128/255 and 0), alpha kept.
    EXPECT_EQ(uploads[1][2], 2);
    EXPECT_EQ(uploads[1][3], 1);
    EXPECT_EQ(uploads[1][4], json::parse("[100, 100, 0, 255, 128, 255, 0, 128]"));
    auto images = Named(calls, "image");
    ASSERT_EQ(images.size(), 4u);
    EXPECT_EQ(images[0], json::parse("[\"image\", 1, 0, 0, 2, 2, 50, 50, 20, 20, 0, 1]"));
    EXPECT_EQ(images[1][1], uploads[1][1]) << "the copy is drawn";
    EXPECT_EQ(images[1][4], 0) << "whole, its own rectangle";
    EXPECT_EQ(images[1][11], 0.5);

    tex->SetPixel(0, 0, {0, 0, 0, 255});
    tex->Apply();
    DrawItem other = tinted;
    other.color = {0, 0, 1, 1};
    b->Present(OnePass({white, tinted, other}));
    uploads = Named(TakeCalls(), "upload");
    ASSERT_EQ(uploads.size(), 3u) << "the texture again, its tinted copy again, a copy of a new colour";
    EXPECT_EQ(uploads[0][1], 1) << "the same page picture is updated";
    EXPECT_EQ(uploads[1][4][0], 0);
    EXPECT_EQ(b->cacheStats().textures, 1u);

    // The page lost its drawing memory: the next frame uploads what it draws again.
    fake_restore_context();
    b->PollEvents(input);
    b->Present(OnePass({white}));
    EXPECT_EQ(Named(TakeCalls(), "upload").size(), 1u);
}

// A picture the page loads itself is asked for once by its path and drawn through its handle; a copy
// of a rectangle of it is drawn from it at that rectangle; a tinted one is made by the page from it.
TEST(WebBackend, PicturesThePageLoadsAreAskedForOnceAndDrawnFromTheAtlas) {
    auto b = Start();
    EXPECT_TRUE(b->LoadsPictures());
    auto atlas = Texture2D::LoadedByBackend("/data/quiz/pictures/A.png", 64, 32);
    auto level = std::make_shared<Texture2D>(32, 32);
    ASSERT_TRUE(level->CopyPixelsFrom(*atlas, 32, 0, 32, 32));
    DrawItem whole = Quad({50, 50}, {20, 20});
    whole.texture = level;
    DrawItem corner = whole;
    corner.sourceRect = {8, 4, 16, 16};
    DrawItem grey = whole;
    grey.color = {0.5f, 0.5f, 0.5f, 1};

    engine::Input input;
    b->Present(OnePass({whole, corner, grey}));
    fake_ask_redraw();  // the same frame drawn whole again
    b->PollEvents(input);
    b->Present(OnePass({whole, corner, grey}));
    const json calls = TakeCalls();
    EXPECT_EQ(Named(calls, "upload").size(), 0u) << "no pixels pass through the wasm memory";
    const auto pictures = Named(calls, "picture");
    ASSERT_EQ(pictures.size(), 1u) << calls.dump();
    EXPECT_EQ(pictures[0][2], "/data/quiz/pictures/A.png");
    const auto images = Named(calls, "image");
    ASSERT_EQ(images.size(), 6u);
    EXPECT_EQ(images[0], json::parse("[\"image\", 1, 32, 0, 32, 32, 50, 50, 20, 20, 0, 1]"));
    EXPECT_EQ(images[1], json::parse("[\"image\", 1, 40, 4, 16, 16, 50, 50, 20, 20, 0, 1]"));
    const auto tints = Named(calls, "tintPicture");
    ASSERT_EQ(tints.size(), 1u);
    EXPECT_EQ(tints[0], json::parse("[\"tintPicture\", 2, 1, 32, 0, 32, 32, 128, 128, 128]"));
    EXPECT_EQ(images[2][1], 2);
}

// Rectangles reaching past the texture are cut to it; one outside it, huge, or not a number draws
// nothing; nothing is read out of bounds.
TEST(WebBackend, TintedCopiesStayInsideTheTexture) {
    auto b = Start();
    auto tex = std::make_shared<Texture2D>(4, 3);
    DrawItem item = Quad({50, 50}, {20, 20}, {0.5f, 0.5f, 0.5f, 1});
    item.texture = tex;
    struct Case {
        Rect source;
        int width, height;  // of the copy; 0 = nothing drawn
    };
    const Case cases[] = {
        {{2, 1, 10, 10}, 2, 2}, {{-3, -1, 5, 3}, 2, 2},  // the part from the origin on
        {{0, 0, 0, 0}, 4, 3},                            // no rectangle: the whole texture
        {{9, 9, 2, 2}, 0, 0},   {{1e20f, 0, 1e20f, 1e20f}, 0, 0}, {{std::nanf(""), 0, 2, 2}, 0, 0},
    };
    for (const Case& c : cases) {
        item.sourceRect = c.source;
        b->Present(OnePass({item}));
        const json calls = TakeCalls();
        const auto uploads = Named(calls, "upload");
        if (c.width == 0) {
            EXPECT_TRUE(uploads.empty()) << calls.dump();
            EXPECT_TRUE(Named(calls, "image").empty());
            continue;
        }
        ASSERT_EQ(uploads.size(), 1u) << calls.dump();
        EXPECT_EQ(uploads[0][2], c.width);
        EXPECT_EQ(uploads[0][3], c.height);
        EXPECT_EQ(uploads[0][4].size(), static_cast<size_t>(c.width * c.height * 4));
    }
}

// Wrapping uses the page's own measure, so lines fit the box as drawn; measuring gives the widest line
// and the page's line height, at the rounded pixel size the drawing uses.
TEST(WebBackend, TextWrapsAndMeasuresWithThePage) {
    auto b = Start();
    DrawItem text = Quad({100, 100}, {12, 40}, {0, 0, 0, 1});
    text.kind = DrawItem::Kind::Text;
    text.text = "ab cd ef";
    text.fontPixels = 9.6f;
    text.wrap = true;
    b->Present(OnePass({text}));
    const auto blocks = Named(TakeCalls(), "textBlock");
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0][2], "ab\ncd\nef");
    EXPECT_EQ(blocks[0][3], 10);

    const Vector2 m = b->MeasureText("abc\nde", 9.6f);
    EXPECT_FLOAT_EQ(m.x, 15);  // 3 code points of half of 10 px
    EXPECT_FLOAT_EQ(m.y, 26);  // 2 lines of ceil(12.5)
    EXPECT_FLOAT_EQ(b->MeasureText("漢字", 10).x, 10);

    // A font that came late: what was measured before is measured again, and says so.
    const unsigned long long version = b->measureVersion();
    fake_font_arrives();
    engine::Input input;
    b->PollEvents(input);
    EXPECT_NE(b->measureVersion(), version);
    EXPECT_FLOAT_EQ(b->MeasureText("漢字", 10).x, 20);
    const unsigned long long after = b->measureVersion();
    b->PollEvents(input);
    EXPECT_EQ(b->measureVersion(), after) << "once per arrival, not every frame";
}

// A text goes to the page once, wrapped, as a block the page keeps; frames then draw the block by its
// handle. What changes the block's pixels or its lines makes a new one; a place does not.
TEST(WebBackend, TextsGoToThePageOnceAsBlocks) {
    auto b = Start();
    DrawItem text = Quad({100, 100}, {12, 40}, {0.2f, 0.4f, 1, 1});
    text.kind = DrawItem::Kind::Text;
    text.text = "ab cd";
    text.fontPixels = 10;
    text.wrap = true;
    b->Present(OnePass({text}));
    json calls = TakeCalls();
    const auto first = Named(calls, "textBlock");
    ASSERT_EQ(first.size(), 1u) << calls.dump();
    EXPECT_EQ(first[0], json::parse(R"(["textBlock", 1, "ab\ncd", 10, 1, 51, 102, 255])"));
    EXPECT_EQ(Named(calls, "text")[0], json::parse(R"(["text", 1, 100, 100, 12, 0, 1])"));

    struct Case {
        const char* what;
        std::function<void(DrawItem&)> change;
        bool newBlock;
    };
    const std::vector<Case> cases = {
        {"moved, turned and faded", [](DrawItem& t) { t.center = {30, 40}; t.rotation = 10; t.color.a = 0.5f; }, false},
        {"another text", [](DrawItem& t) { t.text = "ab ce"; }, true},
        {"another size", [](DrawItem& t) { t.fontPixels = 11; }, true},
        {"another colour", [](DrawItem& t) { t.color.g = 0.5f; }, true},
        {"aligned otherwise", [](DrawItem& t) { t.align = engine::TextAlign::Left; }, true},
        {"wrapped at another width", [](DrawItem& t) { t.size.x = 30; }, true},
        {"a wider box, not wrapped", [](DrawItem& t) { t.wrap = false; t.size.x = 80; }, true},
    };
    for (const Case& c : cases) {
        DrawItem changed = text;
        c.change(changed);
        b->Present(OnePass({changed}));
        calls = TakeCalls();
        EXPECT_EQ(Named(calls, "textBlock").size(), c.newBlock ? 1u : 0u) << c.what << ": " << calls.dump();
        ASSERT_EQ(Named(calls, "text").size(), 1u) << c.what;
        if (!c.newBlock) EXPECT_EQ(Named(calls, "text")[0][1], 1) << c.what;
    }
    const size_t held = b->cacheStats().textBlocks;
    EXPECT_EQ(held, cases.size());

    // A block not drawn for a while is let go; a font that came late makes every block anew.
    for (int i = 0; i < 700; ++i) b->Present(OnePass({text, Quad({static_cast<float>(i % 2), 0}, {1, 1})}));
    calls = TakeCalls();
    EXPECT_EQ(Named(calls, "releaseText").size(), held - 1) << "all but the one still drawn";
    EXPECT_EQ(Named(calls, "textBlock").size(), 0u);
    DrawItem wide = text;
    wide.size.x = 30;
    b->Present(OnePass({text, wide}));
    EXPECT_EQ(Named(TakeCalls(), "textBlock")[0][2], "ab cd") << "25 px wide: one line";
    fake_font_arrives();
    engine::Input input;
    b->PollEvents(input);
    b->Present(OnePass({text, wide}));
    calls = TakeCalls();
    EXPECT_EQ(Named(calls, "releaseText").size(), 2u);
    const auto again = Named(calls, "textBlock");
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[1][2], "ab\ncd") << "wrapped with the new widths";
}

// Page events become input in order, however many arrived since the last frame.
TEST(WebBackend, PageEventsBecomeInput) {
    auto b = Start();
    engine::Input input;
    fake_push_event(4, 0, 10, 20);
    fake_push_event(4, 1, 30, 40);
    for (int i = 0; i < 70; ++i) fake_push_event(5, 0, 10 + static_cast<float>(i), 20);
    fake_push_event(6, 1, 30, 40);
    fake_push_event(8, 0, 0, 0);
    fake_canvas_size(320, 640);
    b->PollEvents(input);
    EXPECT_EQ(input.touchCount(), 2);
    EXPECT_FLOAT_EQ(input.GetTouch(0).position.x, 79);
    EXPECT_EQ(input.GetTouch(1).phase, engine::TouchPhase::Ended);
    EXPECT_TRUE(input.backKeyUp());
    EXPECT_EQ(b->screenWidth(), 320);
    EXPECT_EQ(b->screenHeight(), 640);

    input.EndFrame();
    fake_push_event(1, 0, 5, 6);
    b->PollEvents(input);
    EXPECT_TRUE(input.GetMouseButtonDown());
    EXPECT_FLOAT_EQ(input.mousePosition().y, 6);
}

TEST(WebBackend, LinksSoundsStorageAndClock) {
    engine::web::WebOptions fixed;
    fixed.fixedStep = true;
    auto b = Start(fixed);
    for (const char* refused : {"javascript:alert(1)", "https://example.com/a b", "file:///etc/passwd",
                                "https://example.com/\n", "https://example.com/'x'"})
        b->OpenURL(refused);
    b->OpenURL("https://example.com/x?y=1");
    b->PlayVoice({"click", "/data/sounds/click.wav"}, false, 2.0f);
    EXPECT_TRUE(b->IsVoicePlaying(7));
    EXPECT_FALSE(b->IsVoicePlaying(-1));
    b->PersistentDataChanged();
    const json expected = json::parse(R"([
        ["open", "https://example.com/x?y=1"],
        ["play", "/data/sounds/click.wav", 0, 1],
        ["sync", false]
    ])");
    EXPECT_EQ(TakeCalls(), expected);
    EXPECT_EQ(engine::log::Count(engine::LogLevel::Error), 5);

    for (int i = 0; i < 3; ++i) b->Present({});
    EXPECT_DOUBLE_EQ(b->WallClockMs(), 50.0) << "a fixed step: the clock follows the frames";
}

// The page's reduced-motion preference is read at each ask: a player may change it while playing.
TEST(WebBackend, ThePagesReducedMotionPreferenceIsReadEachTime) {
    auto b = Start();
    EXPECT_FALSE(b->PrefersReducedMotion());
    fake_reduce_motion(1);
    EXPECT_TRUE(b->PrefersReducedMotion());
    fake_reduce_motion(0);
    EXPECT_FALSE(b->PrefersReducedMotion());
}

// The address is outside input: it may name a packaged replay, never another file.
TEST(WebBackend, ReplayAddressesStayInsideThePackagedData) {
    struct Case {
        const char* value;
        const char* path;  // "" = refused
    };
    const Case cases[] = {
        {"quiz_level", "/data/replays/quiz_level.replay"},
        {"replays/wordblocks.replay", "/data/replays/wordblocks.replay"},
        {"", ""},
        {"../persistent/settings.db", ""},
        {"replays/../../persistent/x.replay", ""},
        {"/persistent/x.replay", ""},
        {"https://example.com/x.replay", ""},
        {"replays/quiz_level", ""},
        {"replays\\x.replay", ""},
        {"replays/two..dots.replay", "/data/replays/two..dots.replay"},  // refused before
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(engine::web::PackagedReplayPath(c.value, error), c.path) << c.value;
        EXPECT_EQ(error.empty(), *c.path != 0) << c.value;
    }
}

}  // namespace
