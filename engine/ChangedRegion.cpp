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

// Hashes what SameDrawing compares, so that equal drawings hash the same.
size_t HashOf(const DrawItem& i) {
    size_t h = static_cast<size_t>(i.kind);
    for (float v : {i.center.x, i.center.y, i.size.x, i.size.y, i.rotation, i.color.r, i.color.g, i.color.b,
                    i.color.a, i.cornerRadius, i.fontPixels})
        Mix(h, Bits(v));
    Mix(h, std::hash<const void*>()(i.texture.get()));
    Mix(h, static_cast<size_t>(i.textureVersion));
    if (i.texture)
        for (float v : {i.sourceRect.x, i.sourceRect.y, i.sourceRect.width, i.sourceRect.height}) Mix(h, Bits(v));
    Mix(h, static_cast<size_t>(i.align) * 2 + (i.wrap ? 1 : 0));
    Mix(h, i.clipped ? 1 : 0);
    if (i.clipped)
        for (float v : {i.clip.x, i.clip.y, i.clip.width, i.clip.height}) Mix(h, Bits(v));
    Mix(h, std::hash<std::string>()(i.text));
    return h;
}

bool SamePass(const DrawPass& a, const DrawPass& b) {
    return a.clear == b.clear && (!a.clear || a.clearColor == b.clearColor) && a.viewport == b.viewport;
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

ChangedRegion ChangedRegionFinder::Next(const DrawList& now, int width, int height, const Reach& reach) {
    std::vector<std::vector<Kept>> pixels(now.passes.size());
    for (size_t p = 0; p < now.passes.size(); ++p) {
        const DrawPass& pass = now.passes[p];
        pixels[p].resize(pass.items.size());
        for (size_t i = 0; i < pass.items.size(); ++i) {
            const DrawItem& item = pass.items[i];
            Kept& k = pixels[p][i];
            k.pixels = ItemPixels(item, pass, reach(item), width, height);
            if (!k.pixels.empty()) k.hash = HashOf(item);
        }
    }
    ChangedRegion region;
    bool whole = !known_ || width != width_ || height != height_ || now.passes.size() != last_.passes.size();
    for (size_t p = 0; !whole && p < now.passes.size(); ++p) whole = !SamePass(now.passes[p], last_.passes[p]);
    for (size_t p = 0; !whole && p < now.passes.size(); ++p) {
        // The items that paint something, old and new.
        std::vector<size_t> a, b;
        for (size_t i = 0; i < lastPixels_[p].size(); ++i)
            if (!lastPixels_[p][i].pixels.empty()) a.push_back(i);
        for (size_t i = 0; i < pixels[p].size(); ++i)
            if (!pixels[p][i].pixels.empty()) b.push_back(i);
        const auto& oldItems = last_.passes[p].items;
        const auto& newItems = now.passes[p].items;
        const auto& oldKept = lastPixels_[p];
        const auto& newKept = pixels[p];
        const auto same = [&](size_t i, size_t j) {
            return oldKept[a[i]].hash == newKept[b[j]].hash && oldItems[a[i]].SameDrawing(newItems[b[j]]);
        };
        std::vector<char> keptOld(a.size(), 0), keptNew(b.size(), 0);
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
        for (size_t i = 0; i < a.size(); ++i)
            if (!keptOld[i]) AddRect(region.rects, oldKept[a[i]].pixels, kMaxRects);
        for (size_t j = 0; j < b.size(); ++j)
            if (!keptNew[j]) AddRect(region.rects, newKept[b[j]].pixels, kMaxRects);
    }
    if (!whole) {
        long long area = 0;
        for (const PixelRect& r : region.rects) area += r.area();
        whole = static_cast<double>(area) >
                kWholeShare * static_cast<double>(width) * static_cast<double>(height);
    }
    if (whole) {
        region.whole = true;
        region.rects.clear();
    }
    known_ = true;
    width_ = width;
    height_ = height;
    last_ = now;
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
