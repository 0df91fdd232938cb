#include "engine/ChangedRegion.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace engine {

namespace {

PixelRect Union(const PixelRect& a, const PixelRect& b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// The value's bits, with -0 as 0 so that equal floats hash the same.
size_t Bits(float v) {
    if (v == 0) v = 0;
    uint32_t u = 0;
    std::memcpy(&u, &v, sizeof u);
    return u;
}

void Mix(size_t& h, size_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
}

ChangedRegionFinder::Look LookOf(const DrawItem& i) {
    ChangedRegionFinder::Look l;
    l.kind = i.kind;
    l.size = i.size;
    l.rotation = i.rotation;
    l.color = i.color;
    l.texture = i.texture ? i.texture->id() : 0;
    l.textureVersion = i.textureVersion;
    if (i.texture) l.source = i.sourceRect;
    l.cornerRadius = i.cornerRadius;
    l.fontPixels = i.fontPixels;
    l.align = i.align;
    l.wrap = i.wrap;
    l.clipped = i.clipped;
    if (i.clipped) l.clip = i.clip;
    l.text = std::hash<std::string>()(i.text);
    l.textLength = i.text.size();
    return l;
}

// Hashes what Look compares, so that equal looks hash the same: two floats a step.
size_t HashOf(const ChangedRegionFinder::Look& l) {
    uint64_t h = static_cast<uint64_t>(l.kind) + 0x9e3779b97f4a7c15ull;
    const auto step = [&h](uint64_t v) { h = (h ^ v) * 0x100000001b3ull + (h >> 31); };
    const auto pair = [&](float a, float b) { step(static_cast<uint64_t>(Bits(a)) << 32 | Bits(b)); };
    pair(l.size.x, l.size.y);
    pair(l.rotation, l.cornerRadius);
    pair(l.color.r, l.color.g);
    pair(l.color.b, l.color.a);
    pair(l.fontPixels, l.source.x);
    pair(l.source.y, l.source.width);
    pair(l.source.height, l.clip.x);
    pair(l.clip.y, l.clip.width);
    pair(l.clip.height, 0);
    step(l.texture);
    step(l.textureVersion);
    step(static_cast<uint64_t>(l.align) * 4 + (l.wrap ? 2 : 0) + (l.clipped ? 1 : 0));
    step(l.text);
    step(l.textLength);
    return static_cast<size_t>(h);
}

bool SamePass(const ChangedRegionFinder::PassKept& a, const DrawPass& b) {
    return a.clear == b.clear && (!a.clear || a.clearColor == b.clearColor) && a.viewport == b.viewport;
}

PixelRect Intersect(const PixelRect& a, const PixelRect& b) {
    const PixelRect r{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
    return r.empty() ? PixelRect{} : r;
}

PixelRect Moved(const PixelRect& r, int dx, int dy) {
    return r.empty() ? r : PixelRect{r.x0 + dx, r.y0 + dy, r.x1 + dx, r.y1 + dy};
}

// A pass's viewport in whole pixels, cut to the screen, as ItemPixels rounds it.
PixelRect ViewportPixels(const Rect& viewport, int width, int height) {
    const float vx = std::round(viewport.x), vy = std::round(viewport.y);
    const float vw = std::round(viewport.width), vh = std::round(viewport.height);
    if (!(vw > 0 && vh > 0)) return {};
    const float x0 = std::max(0.0f, vx), y0 = std::max(0.0f, vy);
    const float x1 = std::min(static_cast<float>(width), vx + vw), y1 = std::min(static_cast<float>(height), vy + vh);
    if (!(x1 > x0 && y1 > y0)) return {};
    return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1), static_cast<int>(y1)};
}

// A mask in whole pixels, as ItemPixels cuts to it; `within` bounds it (a NaN leaves that bound).
PixelRect MaskPixels(const Rect& clip, const PixelRect& within) {
    float x0 = static_cast<float>(within.x0), y0 = static_cast<float>(within.y0);
    float x1 = static_cast<float>(within.x1), y1 = static_cast<float>(within.y1);
    x0 = std::max(x0, std::floor(clip.x));
    y0 = std::max(y0, std::floor(clip.y));
    x1 = std::min(x1, std::floor(clip.x) + std::ceil(clip.width));
    y1 = std::min(y1, std::floor(clip.y) + std::ceil(clip.height));
    if (!(x1 > x0 && y1 > y0)) return {};
    return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1), static_cast<int>(y1)};
}

// The pixel rows [y0, y1) (with rows = true; columns with false) where a plain quad paints the same
// in every row (column): inside its straight edges, its mask and its pass, with a pixel to spare for
// rounding. Empty for anything else (a picture, a text, a turned quad).
std::pair<int, int> PlainBand(const ChangedRegionFinder::Kept& k, const PixelRect& viewport, bool rows) {
    const auto& l = k.look;
    if (l.kind != DrawItem::Kind::Quad || l.texture || l.rotation != 0) return {0, 0};
    const float half = std::fabs(rows ? l.size.y : l.size.x) / 2;
    const float other = std::fabs(rows ? l.size.x : l.size.y) / 2;
    const float rr = std::min({l.cornerRadius, half, other});
    const float edge = rr >= 0.5f ? rr + 1 : 0.0f;
    const float c = rows ? k.center.y : k.center.x;
    float lo = std::ceil(c - half + edge), hi = std::floor(c + half - edge);
    lo = std::max(lo, static_cast<float>(rows ? viewport.y0 : viewport.x0));
    hi = std::min(hi, static_cast<float>(rows ? viewport.y1 : viewport.x1));
    if (l.clipped) {
        const float m = std::floor(rows ? l.clip.y : l.clip.x);
        lo = std::max(lo, m);
        hi = std::min(hi, m + std::ceil(rows ? l.clip.height : l.clip.width));
    }
    // Bounds far outside an int (or NaN) paint no band.
    if (!(hi > lo) || !(lo > -1e8f && hi < 1e8f)) return {0, 0};
    return {static_cast<int>(lo), static_cast<int>(hi)};
}

long long AreaOf(const std::vector<PixelRect>& rects) {
    long long area = 0;
    for (const PixelRect& r : rects) area += r.area();
    return area;
}

// Adds r, merging it with a rectangle it overlaps or where the merged one covers no more pixels than
// the two, so that no two overlap; then merges the pair that adds the fewest pixels while there are
// too many.
void AddRect(std::vector<PixelRect>& rects, PixelRect r, size_t most) {
    if (r.empty()) return;
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < rects.size(); ++i) {
            const PixelRect u = Union(rects[i], r);
            if (rects[i].Touches(r) || u.area() <= rects[i].area() + r.area()) {
                r = u;
                rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(i));
                merged = true;
                break;
            }
        }
    }
    rects.push_back(r);
    while (rects.size() > most) {
        size_t bi = 0, bj = 1;
        long long best = -1;
        for (size_t i = 0; i < rects.size(); ++i)
            for (size_t j = i + 1; j < rects.size(); ++j) {
                const long long extra = Union(rects[i], rects[j]).area() - rects[i].area() - rects[j].area();
                if (best < 0 || extra < best) {
                    best = extra;
                    bi = i;
                    bj = j;
                }
            }
        const PixelRect u = Union(rects[bi], rects[bj]);
        rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bj));
        rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bi));
        AddRect(rects, u, most);
    }
}

// Marks in keptOld / keptNew a common subsequence of the two runs of items (equal drawings in the same
// order): the longest one when the runs are short, a greedy one otherwise.
template <typename Same>
void MatchRuns(size_t n, size_t m, const Same& same, std::vector<char>& keptOld, std::vector<char>& keptNew,
               size_t oldStart, size_t newStart) {
    if (n == 0 || m == 0) return;
    if (n * m <= 65536) {
        // Longest common subsequence, from the ends: len[i][j] for the runs from i and from j on.
        std::vector<uint16_t> len((n + 1) * (m + 1), 0);
        const auto at = [&](size_t i, size_t j) -> uint16_t& { return len[i * (m + 1) + j]; };
        for (size_t i = n; i-- > 0;)
            for (size_t j = m; j-- > 0;)
                at(i, j) = same(i, j) ? static_cast<uint16_t>(at(i + 1, j + 1) + 1)
                                      : std::max(at(i + 1, j), at(i, j + 1));
        for (size_t i = 0, j = 0; i < n && j < m;) {
            if (same(i, j)) {
                keptOld[oldStart + i] = keptNew[newStart + j] = 1;
                ++i;
                ++j;
            } else if (at(i + 1, j) >= at(i, j + 1)) {
                ++i;
            } else {
                ++j;
            }
        }
        return;
    }
    // Each new item takes the next equal old item a little ahead, if there is one.
    constexpr size_t kAhead = 32;
    for (size_t i = 0, j = 0; j < m; ++j)
        for (size_t k = i; k < n && k < i + kAhead; ++k)
            if (same(k, j)) {
                keptOld[oldStart + k] = keptNew[newStart + j] = 1;
                i = k + 1;
                break;
            }
}

}  // namespace

bool ChangedRegion::Touches(const PixelRect& r) const {
    if (whole) return !r.empty();
    for (const PixelRect& x : rects)
        if (x.Touches(r)) return true;
    return false;
}

Rect QuadReach(const DrawItem& item) {
    float hw = std::fabs(item.size.x) / 2, hh = std::fabs(item.size.y) / 2;
    if (item.rotation != 0) hw = hh = std::sqrt(hw * hw + hh * hh);
    hw += 1;
    hh += 1;
    return {item.center.x - hw, item.center.y - hh, 2 * hw, 2 * hh};
}

PixelRect ItemPixels(const DrawItem& item, const DrawPass& pass, const Rect& reach, int screenWidth,
                     int screenHeight) {
    if (!(item.color.a > 0)) return {};
    const float vx = std::round(pass.viewport.x), vy = std::round(pass.viewport.y);
    const float vw = std::round(pass.viewport.width), vh = std::round(pass.viewport.height);
    if (!(vw > 0 && vh > 0)) return {};
    // Each bound first, so that a NaN leaves the bound (std::max and std::min keep their first argument).
    float x0 = std::max(0.0f, vx), y0 = std::max(0.0f, vy);
    float x1 = std::min(static_cast<float>(screenWidth), vx + vw);
    float y1 = std::min(static_cast<float>(screenHeight), vy + vh);
    if (item.clipped) {
        x0 = std::max(x0, std::floor(item.clip.x));
        y0 = std::max(y0, std::floor(item.clip.y));
        x1 = std::min(x1, std::floor(item.clip.x) + std::ceil(item.clip.width));
        y1 = std::min(y1, std::floor(item.clip.y) + std::ceil(item.clip.height));
    }
    x0 = std::max(x0, std::floor(reach.x));
    y0 = std::max(y0, std::floor(reach.y));
    x1 = std::min(x1, std::ceil(reach.x + reach.width));
    y1 = std::min(y1, std::ceil(reach.y + reach.height));
    if (!(x1 > x0 && y1 > y0)) return {};
    return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1), static_cast<int>(y1)};
}

ChangedRegion ChangedRegionFinder::Next(const DrawList& now, int width, int height, const Reach& reach,
                                        const Moves& moves) {
    // Filled in the buffers of the frame before last, so that a frame allocates nothing new.
    std::vector<std::vector<Kept>> pixels = std::move(spare_);
    pixels.resize(now.passes.size());
    std::vector<PixelRect> viewports(now.passes.size());
    for (size_t p = 0; p < now.passes.size(); ++p) {
        const DrawPass& pass = now.passes[p];
        viewports[p] = ViewportPixels(pass.viewport, width, height);
        pixels[p].resize(pass.items.size());
        for (size_t i = 0; i < pass.items.size(); ++i) {
            const DrawItem& item = pass.items[i];
            Kept& k = pixels[p][i];
            k.pixels = ItemPixels(item, pass, reach(item), width, height);
            if (k.pixels.empty()) continue;  // never compared
            k.look = LookOf(item);
            k.lookHash = HashOf(k.look);
            k.center = item.center;
            k.hash = k.lookHash;
            Mix(k.hash, Bits(item.center.x));
            Mix(k.hash, Bits(item.center.y));
        }
    }
    ChangedRegion region;
    bool whole = !known_ || width != width_ || height != height_ || now.passes.size() != lastPasses_.size();
    for (size_t p = 0; !whole && p < now.passes.size(); ++p) whole = !SamePass(lastPasses_[p], now.passes[p]);
    // Per pass: the items that paint something, old and new, and which of them stayed the same.
    struct Matched {
        std::vector<size_t> a, b;
        std::vector<char> keptOld, keptNew;
        // For a moved item: its index among the new (old) ones that paint; -1 for none.
        std::vector<long> movedTo, movedFrom;
    };
    std::vector<Matched> match(whole ? 0 : now.passes.size());
    for (size_t p = 0; p < match.size(); ++p) {
        Matched& mt = match[p];
        auto& a = mt.a;
        auto& b = mt.b;
        for (size_t i = 0; i < lastPixels_[p].size(); ++i)
            if (!lastPixels_[p][i].pixels.empty()) a.push_back(i);
        for (size_t i = 0; i < pixels[p].size(); ++i)
            if (!pixels[p][i].pixels.empty()) b.push_back(i);
        const auto& oldKept = lastPixels_[p];
        const auto& newKept = pixels[p];
        const auto same = [&](size_t i, size_t j) { return oldKept[a[i]].Same(newKept[b[j]]); };
        auto& keptOld = mt.keptOld;
        auto& keptNew = mt.keptNew;
        keptOld.assign(a.size(), 0);
        keptNew.assign(b.size(), 0);
        size_t head = 0;
        while (head < a.size() && head < b.size() && same(head, head)) keptOld[head] = keptNew[head] = 1, ++head;
        size_t tail = 0;
        while (tail < a.size() - head && tail < b.size() - head &&
               same(a.size() - 1 - tail, b.size() - 1 - tail)) {
            keptOld[a.size() - 1 - tail] = keptNew[b.size() - 1 - tail] = 1;
            ++tail;
        }
        const size_t n = a.size() - head - tail, m = b.size() - head - tail;
        MatchRuns(
            n, m, [&](size_t i, size_t j) { return same(head + i, head + j); }, keptOld, keptNew, head, head);
        mt.movedTo.assign(a.size(), -1);
        mt.movedFrom.assign(b.size(), -1);
    }
    // A scrolled list: items under one mask that moved by the same whole pixels, in the same order
    // among themselves and among the items that stayed. The offset that moves the most pixels wins.
    struct Shift {
        size_t pass = 0;
        PixelRect mask;
        int dx = 0, dy = 0;
        long long moved = 0;
    };
    Shift shift;
    struct Candidate {
        size_t i, j;
        PixelRect mask;
        int dx, dy;
    };
    std::vector<std::vector<Candidate>> candidates(match.size());
    for (size_t p = 0; p < match.size(); ++p) {
        const Matched& mt = match[p];
        const auto& oldKept = lastPixels_[p];
        const auto& newKept = pixels[p];
        // The old items that changed, by look, in their order.
        std::unordered_map<size_t, std::vector<size_t>> byLook;
        for (size_t i = 0; i < mt.a.size(); ++i)
            if (!mt.keptOld[i] && oldKept[mt.a[i]].look.clipped) byLook[oldKept[mt.a[i]].lookHash].push_back(i);
        if (byLook.empty()) continue;
        std::unordered_map<size_t, size_t> taken;  // look -> how many of its old items are taken
        for (size_t j = 0; j < mt.b.size(); ++j) {
            const Kept& k = newKept[mt.b[j]];
            if (mt.keptNew[j] || !k.look.clipped) continue;
            auto it = byLook.find(k.lookHash);
            if (it == byLook.end()) continue;
            size_t& next = taken[k.lookHash];
            while (next < it->second.size() && !(oldKept[mt.a[it->second[next]]].look == k.look)) ++next;
            if (next >= it->second.size()) continue;
            const size_t i = it->second[next++];
            const Vector2 was = oldKept[mt.a[i]].center;
            const float fx = k.center.x - was.x, fy = k.center.y - was.y;
            const float rx = std::round(fx), ry = std::round(fy);
            if (!(std::fabs(fx - rx) <= 1e-3f && std::fabs(fy - ry) <= 1e-3f) || (rx == 0 && ry == 0) ||
                std::fabs(rx) >= static_cast<float>(width) || std::fabs(ry) >= static_cast<float>(height))
                continue;
            const PixelRect mask = MaskPixels(k.look.clip, viewports[p]);
            if (!mask.empty()) candidates[p].push_back({i, j, mask, static_cast<int>(rx), static_cast<int>(ry)});
        }
        // Votes by mask and offset, in pixels moved.
        for (const Candidate& c : candidates[p]) {
            long long votes = 0;
            for (const Candidate& o : candidates[p])
                if (o.mask == c.mask && o.dx == c.dx && o.dy == c.dy) votes += newKept[mt.b[o.j]].pixels.area();
            if (votes > shift.moved) shift = {p, c.mask, c.dx, c.dy, votes};
        }
    }
    if (shift.moved > 0) {
        // The winners, kept in order: among themselves, and against the items that stayed.
        const size_t p = shift.pass;
        Matched& mt = match[p];
        std::vector<size_t> keptBeforeOld(mt.a.size() + 1, 0), keptBeforeNew(mt.b.size() + 1, 0);
        for (size_t i = 0; i < mt.a.size(); ++i) keptBeforeOld[i + 1] = keptBeforeOld[i] + (mt.keptOld[i] ? 1 : 0);
        for (size_t j = 0; j < mt.b.size(); ++j) keptBeforeNew[j + 1] = keptBeforeNew[j] + (mt.keptNew[j] ? 1 : 0);
        long lastOld = -1;
        for (const Candidate& c : candidates[p]) {
            if (!(c.mask == shift.mask && c.dx == shift.dx && c.dy == shift.dy)) continue;
            if (static_cast<long>(c.i) <= lastOld || keptBeforeOld[c.i] != keptBeforeNew[c.j]) continue;
            if (moves && !moves(now.passes[p].items[mt.b[c.j]], lastPixels_[p][mt.a[c.i]].center, c.dx, c.dy))
                continue;
            mt.movedTo[c.i] = static_cast<long>(c.j);
            mt.movedFrom[c.j] = static_cast<long>(c.i);
            lastOld = static_cast<long>(c.i);
        }
    }
    // The region as though nothing were copied.
    for (size_t p = 0; p < match.size(); ++p) {
        const Matched& mt = match[p];
        for (size_t i = 0; i < mt.a.size(); ++i)
            if (!mt.keptOld[i]) AddRect(region.rects, lastPixels_[p][mt.a[i]].pixels, kMaxRects);
        for (size_t j = 0; j < mt.b.size(); ++j)
            if (!mt.keptNew[j]) AddRect(region.rects, pixels[p][mt.b[j]].pixels, kMaxRects);
    }
    if (!whole && shift.moved > 0) {
        // The copy: the mask's pixels whose source lies in the mask too, where what stays under the
        // moved items is the same along the move (a plain background, inside its straight edges).
        const int dx = shift.dx, dy = shift.dy;
        PixelRect to = Intersect(shift.mask, Moved(shift.mask, dx, dy));
        const auto bandsOf = [&](const Kept& k, size_t p, bool rows) { return PlainBand(k, viewports[p], rows); };
        // A plain item across the whole copy (a list's panel) narrows it to its straight part.
        for (size_t p = 0; p < match.size() && !to.empty(); ++p) {
            const Matched& mt = match[p];
            for (size_t j = 0; j < mt.b.size() && !to.empty(); ++j) {
                if (!mt.keptNew[j]) continue;
                const Kept& k = pixels[p][mt.b[j]];
                if (!k.pixels.Touches(to)) continue;
                // Only where that leaves most of it: a thin line across is drawn again instead.
                const auto narrow = [&](const PixelRect& r) {
                    const PixelRect n = Intersect(to, r);
                    if (2 * n.area() >= to.area()) to = n;
                };
                if (dy != 0 && k.pixels.x0 <= to.x0 && k.pixels.x1 >= to.x1) {
                    const auto [lo, hi] = bandsOf(k, p, true);
                    narrow({to.x0, std::max(lo, lo + dy), to.x1, std::min(hi, hi + dy)});
                }
                if (dx != 0 && k.pixels.y0 <= to.y0 && k.pixels.y1 >= to.y1) {
                    const auto [lo, hi] = bandsOf(k, p, false);
                    narrow({std::max(lo, lo + dx), to.y0, std::min(hi, hi + dx), to.y1});
                }
            }
        }
        std::vector<PixelRect> rects;
        if (!to.empty()) {
            const PixelRect from = Moved(to, -dx, -dy);
            // Rows and columns the copy reads or writes: an item the same along the move over all of
            // them paints the same pixels before and after it.
            const PixelRect span{std::min(to.x0, from.x0), std::min(to.y0, from.y0), std::max(to.x1, from.x1),
                                 std::max(to.y1, from.y1)};
            const auto alongTheMove = [&](const Kept& k, size_t p) {
                if (dy != 0) {
                    const auto [lo, hi] = bandsOf(k, p, true);
                    if (!(lo <= span.y0 && hi >= span.y1)) return false;
                }
                if (dx != 0) {
                    const auto [lo, hi] = bandsOf(k, p, false);
                    if (!(lo <= span.x0 && hi >= span.x1)) return false;
                }
                return true;
            };
            // The copy carries the old pixels of what went or changed into `to`.
            const auto carried = [&](const PixelRect& old) {
                AddRect(rects, old, kMaxRects);
                AddRect(rects, Intersect(Moved(old, dx, dy), to), kMaxRects);
            };
            for (size_t p = 0; p < match.size(); ++p) {
                const Matched& mt = match[p];
                const PixelRect viewport = viewports[p];
                const bool clearsHere = lastPasses_[p].clear && viewport.Touches(span);
                if (clearsHere && !(viewport.y0 <= span.y0 && viewport.y1 >= span.y1 && viewport.x0 <= span.x0 &&
                                    viewport.x1 >= span.x1))
                    carried(Intersect(viewport, span));
                for (size_t i = 0; i < mt.a.size(); ++i) {
                    const Kept& k = lastPixels_[p][mt.a[i]];
                    if (mt.keptOld[i]) {
                        if ((k.pixels.Touches(span)) && !alongTheMove(k, p)) carried(Intersect(k.pixels, span));
                    } else if (mt.movedTo[i] < 0) {
                        carried(k.pixels);
                    }
                }
                for (size_t j = 0; j < mt.b.size(); ++j)
                    if (!mt.keptNew[j] && mt.movedFrom[j] < 0) AddRect(rects, pixels[p][mt.b[j]].pixels, kMaxRects);
            }
            // What of the mask the copy does not fill.
            const PixelRect& mk = shift.mask;
            for (const PixelRect& strip : {PixelRect{mk.x0, mk.y0, mk.x1, to.y0}, PixelRect{mk.x0, to.y1, mk.x1, mk.y1},
                                           PixelRect{mk.x0, to.y0, to.x0, to.y1}, PixelRect{to.x1, to.y0, mk.x1, to.y1}})
                AddRect(rects, Intersect(strip, mk), kMaxRects);
        }
        // Copied pixels cost about a quarter of drawn ones: the copy is taken where it draws less.
        const long long drawn = AreaOf(rects), plain = AreaOf(region.rects);
        const double screen = static_cast<double>(width) * static_cast<double>(height);
        const bool plainWhole = static_cast<double>(plain) > kWholeShare * screen;
        if (!to.empty() && static_cast<double>(drawn) <= kWholeShare * screen &&
            (plainWhole || drawn + to.area() / 4 < plain)) {
            region.rects = std::move(rects);
            region.shifted = to;
            region.dx = dx;
            region.dy = dy;
        }
    }
    if (!whole && region.shifted.empty()) {
        whole = static_cast<double>(AreaOf(region.rects)) >
                kWholeShare * static_cast<double>(width) * static_cast<double>(height);
    }
    if (whole) {
        region.whole = true;
        region.rects.clear();
        region.shifted = {};
        region.dx = region.dy = 0;
    }
    known_ = true;
    width_ = width;
    height_ = height;
    lastPasses_.resize(now.passes.size());
    for (size_t p = 0; p < now.passes.size(); ++p)
        lastPasses_[p] = {now.passes[p].clear, now.passes[p].clearColor, now.passes[p].viewport};
    spare_ = std::move(lastPixels_);
    lastPixels_ = std::move(pixels);
    return region;
}

void ChangedRegionFinder::Forget() {
    known_ = false;
}

PixelRect ChangedRegionFinder::PixelsOf(size_t pass, size_t item) const {
    if (pass >= lastPixels_.size() || item >= lastPixels_[pass].size()) return {};
    return lastPixels_[pass][item].pixels;
}

}  // namespace engine
