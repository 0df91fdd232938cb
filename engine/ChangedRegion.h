#pragma once
#include <functional>
#include <vector>

#include "engine/Backend.h"
#include "engine/Math.h"

namespace engine {

/// A rectangle of whole screen pixels, top-left origin, x1 and y1 past its last column and row.
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    long long area() const { return empty() ? 0 : static_cast<long long>(x1 - x0) * (y1 - y0); }
    /// The two share a pixel.
    bool Touches(const PixelRect& o) const {
        return !empty() && !o.empty() && x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
    }
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

/// Where a frame's pixels may differ from the frame drawn before it.
struct ChangedRegion {
    /// Everything is drawn again: the passes or the screen changed, or the changes cover most of it.
    bool whole = false;
    /// Rectangles, no two overlapping, that together hold every pixel that may differ (none: the same
    /// picture).
    std::vector<PixelRect> rects;
    /// Before the rectangles are drawn, the screen's pixels of `shifted` moved back by (dx, dy) are
    /// copied onto `shifted` (a list scrolled under its mask by whole pixels); none when empty.
    PixelRect shifted;
    int dx = 0, dy = 0;
    bool empty() const { return !whole && rects.empty() && shifted.empty(); }
    /// Some rectangle of the region overlaps r (always, for a whole region).
    bool Touches(const PixelRect& r) const;
};

/// The pixels an item can paint before its mask and pass cut it: its rectangle, turned, and a pixel
/// of antialiased edge around it (a text's glyphs may reach further: see ChangedRegionFinder::Reach).
Rect QuadReach(const DrawItem& item);

/// Compares each frame's draw list with the one given before it and says where their pixels differ:
/// the old and the new place of every item that changed, appeared or went, and of items whose order
/// among the others changed. An item the same in both frames and kept in the same order among the
/// unchanged ones paints the same pixels, so only the region needs drawing again. When the items
/// under one mask all moved by the same whole pixels over a plain background (a scrolled list), and
/// copying the screen's pixels by that offset leaves less to draw, the region says so: the copy, and
/// what it cannot hold (the strip uncovered, what changed besides).
class ChangedRegionFinder {
  public:
    /// Screen rectangle an item may paint, before its mask and pass cut it.
    using Reach = std::function<Rect(const DrawItem&)>;
    /// Whether `now` paints exactly the pixels it painted at `wasCenter`, moved by whole pixels (dx,
    /// dy): asked only of an item alike in all but its centre, which moved by (dx, dy) within a
    /// thousandth of a pixel (a backend that rounds places says whether they round the same way).
    using Moves = std::function<bool(const DrawItem& now, Vector2 wasCenter, int dx, int dy)>;
    /// A region over more than this share of the screen is drawn whole.
    static constexpr double kWholeShare = 0.6;
    /// At most this many rectangles: more are merged (the nearest first).
    static constexpr size_t kMaxRects = 6;

    /// The region where `now`, drawn on a screen of width x height pixels, differs from the list given
    /// last, whole for the first. Keeps what it compares of `now` (where each item paints, its look
    /// and place) for the next call. Without `moves`, a move within a thousandth of whole pixels
    /// counts as one.
    ChangedRegion Next(const DrawList& now, int width, int height, const Reach& reach, const Moves& moves = {});
    /// The next call is whole (the screen lost its picture).
    void Forget();
    /// Where item i of pass p of the list given last paints, cut to its mask, its pass and the
    /// screen; empty for an invisible item or one outside all of them.
    PixelRect PixelsOf(size_t pass, size_t item) const;

    /// What an item's pixels depend on but its centre (a text by its hash and length).
    struct Look {
        DrawItem::Kind kind = DrawItem::Kind::Quad;
        Vector2 size;
        float rotation = 0;
        Color color;
        uint64_t texture = 0, textureVersion = 0;
        Rect source;
        float cornerRadius = 0, fontPixels = 0;
        TextAlign align = TextAlign::Center;
        bool wrap = false, clipped = false;
        Rect clip;
        size_t text = 0, textLength = 0;
        friend bool operator==(const Look&, const Look&) = default;
    };
    /// What is kept of an item drawn.
    struct Kept {
        PixelRect pixels;
        size_t hash = 0;      // of the look and the centre
        size_t lookHash = 0;  // of the look
        Vector2 center;
        Look look;
        bool Same(const Kept& o) const { return hash == o.hash && center == o.center && look == o.look; }
    };
    struct PassKept {
        bool clear = true;
        Color clearColor;
        Rect viewport;
    };

  private:
    bool known_ = false;
    int width_ = 0, height_ = 0;
    std::vector<PassKept> lastPasses_;
    std::vector<std::vector<Kept>> lastPixels_, spare_;
};

/// Where an item paints in its pass, in whole pixels: its reach cut to its mask (whole pixels, as a
/// backend clips to it), to the pass's viewport (rounded) and to the screen.
PixelRect ItemPixels(const DrawItem& item, const DrawPass& pass, const Rect& reach, int screenWidth,
                     int screenHeight);

}  // namespace engine
