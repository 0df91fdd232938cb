#include "engine/backends/sdl2/SdlPainter.h"

#include <algorithm>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/Log.h"
#include "engine/ui/TextLayout.h"

namespace engine::sdl2 {

namespace {

Uint8 To8(float v) {
    return static_cast<Uint8>(std::lround(Clamp01(v) * 255.0f));
}

// SDL turns float rectangles into pixels by truncation; so do we, with out-of-range values bounded.
int Trunc(float v) {
    if (!(v > -1e8f)) return -100000000;
    if (v > 1e8f) return 100000000;
    return static_cast<int>(v);
}

int Round(float v) {
    if (!(v > -1e8f)) return -100000000;
    if (v > 1e8f) return 100000000;
    return static_cast<int>(std::lround(v));
}

// The pixel column (or row) an edge starts, as SDL's software triangles place their edges.
int PixelEdge(float v) {
    if (!(v > -1e8f)) return -100000000;
    if (v > 1e8f) return 100000000;
    return static_cast<int>(std::floor(v));
}

bool Empty(const SDL_Rect& r) {
    return r.w <= 0 || r.h <= 0;
}

SDL_Rect Intersect(const SDL_Rect& a, const SDL_Rect& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

bool Overlaps(const SDL_Rect& a, const SDL_Rect& b) {
    return !Empty(Intersect(a, b));
}

bool Contains(const SDL_Rect& outer, const SDL_Rect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

unsigned Mul(unsigned a, unsigned b) {
    return a * b / 255;
}

// What SDL's blended fill leaves on an opaque colour.
SDL_Color BlendOver(SDL_Color under, SDL_Color c) {
    const unsigned inv = 255u - c.a;
    return {static_cast<Uint8>(Mul(inv, under.r) + Mul(c.r, c.a)),
            static_cast<Uint8>(Mul(inv, under.g) + Mul(c.g, c.a)),
            static_cast<Uint8>(Mul(inv, under.b) + Mul(c.b, c.a)), 255};
}

SDL_Color ColorOf(const Color& c) {
    return {To8(c.r), To8(c.g), To8(c.b), To8(c.a)};
}

SDL_Rect ViewportOf(const DrawPass& pass) {
    return {Round(pass.viewport.x), Round(pass.viewport.y), Round(pass.viewport.width),
            Round(pass.viewport.height)};
}

SDL_Rect ClipOf(const DrawItem& item) {
    return {static_cast<int>(std::floor(std::clamp(item.clip.x, -1e8f, 1e8f))),
            static_cast<int>(std::floor(std::clamp(item.clip.y, -1e8f, 1e8f))),
            static_cast<int>(std::ceil(std::clamp(item.clip.width, 0.0f, 1e8f))),
            static_cast<int>(std::ceil(std::clamp(item.clip.height, 0.0f, 1e8f)))};
}

// The pixels a plain unturned fill of the item covers, as SDL fills them.
SDL_Rect FillRect(const DrawItem& item) {
    return {Trunc(item.center.x - item.size.x / 2), Trunc(item.center.y - item.size.y / 2),
            std::max(1, Trunc(item.size.x)), std::max(1, Trunc(item.size.y))};
}

// The pieces of r around inner (up to four; an inner that misses r leaves r whole).
struct Pieces {
    SDL_Rect rects[4];
    int count = 0;
    const SDL_Rect* begin() const { return rects; }
    const SDL_Rect* end() const { return rects + count; }
};

Pieces Around(const SDL_Rect& r, const SDL_Rect& inner) {
    Pieces out;
    const SDL_Rect in = Intersect(r, inner);
    if (Empty(in)) {
        out.rects[out.count++] = r;
        return out;
    }
    const SDL_Rect pieces[4] = {{r.x, r.y, r.w, in.y - r.y},
                                {r.x, in.y + in.h, r.w, r.y + r.h - in.y - in.h},
                                {r.x, in.y, in.x - r.x, in.h},
                                {in.x + in.w, in.y, r.x + r.w - in.x - in.w, in.h}};
    for (const SDL_Rect& p : pieces)
        if (!Empty(p)) out.rects[out.count++] = p;
    return out;
}

float Radius(const DrawItem& item) {
    return std::min({item.cornerRadius, item.size.x / 2, item.size.y / 2});
}

bool PlainOpaque(const DrawItem& item) {
    return item.kind == DrawItem::Kind::Quad && !item.texture && item.rotation == 0 &&
           To8(item.color.a) == 255 && Radius(item) < 0.5f;
}

// The pixels an item paints with one opaque colour, whatever was there: a plain unturned opaque fill
// inside its clip; empty for anything else.
SDL_Rect CoverOf(const DrawItem& item, const SDL_Rect& view) {
    if (!PlainOpaque(item)) return {0, 0, 0, 0};
    SDL_Rect r = Intersect(FillRect(item), view);
    if (item.clipped) r = Intersect(r, ClipOf(item));
    return r;
}

// A box that holds whatever the item draws: texts may run past their box by their own width, a
// turned item anywhere within its half-diagonal.
SDL_Rect Bounds(const DrawItem& item) {
    float w = item.size.x, h = item.size.y;
    if (item.kind == DrawItem::Kind::Text) {
        float chars = 0;
        for (unsigned char ch : item.text) chars += (ch & 0xC0) != 0x80 ? 1.0f : 0.0f;
        w = std::max(w, chars * item.fontPixels * 1.5f);
        h = std::max(h, item.fontPixels * 1.5f);
    }
    if (item.rotation != 0) w = h = std::sqrt(w * w + h * h);
    return {Trunc(item.center.x - w / 2) - 2, Trunc(item.center.y - h / 2) - 2, Trunc(w) + 4, Trunc(h) + 4};
}

// Straight-alpha "over": src (its alpha scaled by alpha/255) onto dst at (x, y); both ARGB8888.
void CompositeOver(SDL_Surface* dst, const SDL_Surface* src, int x, int y, unsigned alpha) {
    for (int sy = 0; sy < src->h; ++sy) {
        const int dy = y + sy;
        if (dy < 0 || dy >= dst->h) continue;
        const auto* s =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(src->pixels) + sy * src->pitch);
        auto* d = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) + dy * dst->pitch);
        for (int sx = 0; sx < src->w; ++sx) {
            const int dx = x + sx;
            if (dx < 0 || dx >= dst->w) continue;
            const Uint32 sp = s[sx];
            const unsigned sa = Mul(sp >> 24, alpha);
            if (sa == 0) continue;
            const Uint32 dp = d[dx];
            const unsigned da = dp >> 24;
            const unsigned outA = sa + Mul(da, 255 - sa);
            const unsigned den = outA * 255;
            Uint32 out = outA << 24;
            for (int shift = 0; shift <= 16; shift += 8) {
                const unsigned sc = (sp >> shift) & 0xFF, dc = (dp >> shift) & 0xFF;
                const unsigned num = sc * sa * 255 + dc * da * (255 - sa);
                out |= ((num + den / 2) / den) << shift;
            }
            d[dx] = out;
        }
    }
}

// The smallest rectangle holding every pixel with some alpha.
SDL_Rect InkBox(const SDL_Surface* s) {
    int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
    for (int y = 0; y < s->h; ++y) {
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x)
            if (row[x] >> 24) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    }
    return x1 < 0 ? SDL_Rect{0, 0, 0, 0} : SDL_Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// One pixel of straight-alpha src over an opaque one: (s * a + d * (255 - a)) / 255 per channel.
Uint32 BlendPixel(Uint32 sp, Uint32 dp) {
    const Uint32 a = sp >> 24, ia = 255 - a;
    Uint32 out = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        const Uint32 v = ((sp >> shift) & 0xFF) * a + ((dp >> shift) & 0xFF) * ia + 128;
        out |= ((v + (v >> 8)) >> 8) << shift;
    }
    return out;
}

// Straight-alpha src (ARGB8888) over an opaque 32-bit target at dst, inside clip; four pixels at a
// time where SSE2 is there.
void BlendInto(SDL_Surface* target, const SDL_Surface* src, const SDL_Rect& dst, const SDL_Rect& clip) {
    const SDL_Rect r = Intersect(Intersect(dst, clip), SDL_Rect{0, 0, target->w, target->h});
    if (Empty(r)) return;
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return;
    for (int y = r.y; y < r.y + r.h; ++y) {
        const auto* s = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(src->pixels) +
                                                        (y - dst.y) * src->pitch) +
                        (r.x - dst.x);
        auto* d = reinterpret_cast<Uint32*>(static_cast<Uint8*>(target->pixels) + y * target->pitch) + r.x;
        int x = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255), half = _mm_set1_epi16(128);
        const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
        for (; x + 4 <= r.w; x += 4) {
            const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
            const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
            const __m128i a32 = _mm_srli_epi32(sv, 24);
            const __m128i a16 = _mm_packs_epi32(a32, a32);    // a0 a1 a2 a3 a0 a1 a2 a3
            const __m128i a2 = _mm_unpacklo_epi16(a16, a16);  // a0 a0 a1 a1 a2 a2 a3 a3
            const __m128i alo = _mm_unpacklo_epi32(a2, a2), ahi = _mm_unpackhi_epi32(a2, a2);
            const auto mix = [&](__m128i sc, __m128i dc, __m128i a) {
                const __m128i v = _mm_add_epi16(
                    _mm_add_epi16(_mm_mullo_epi16(sc, a), _mm_mullo_epi16(dc, _mm_sub_epi16(full, a))), half);
                return _mm_srli_epi16(_mm_add_epi16(v, _mm_srli_epi16(v, 8)), 8);
            };
            const __m128i lo = mix(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(dv, zero), alo);
            const __m128i hi = mix(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(dv, zero), ahi);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x),
                             _mm_or_si128(_mm_packus_epi16(lo, hi), opaque));
        }
#endif
        for (; x < r.w; ++x) d[x] = BlendPixel(s[x], d[x]);
    }
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
}

std::string TextKey(const DrawItem& item) {
    const SDL_Color c = ColorOf(item.color);
    return std::to_string(std::lround(item.fontPixels)) + "|" +
           std::to_string(item.wrap ? std::lround(item.size.x) : 0) + "|" +
           std::to_string(static_cast<int>(item.align)) + "|" + std::to_string(c.r) + "," +
           std::to_string(c.g) + "," + std::to_string(c.b) + "|" + item.text;
}

// Left edge of a text texture of width w in the item's box.
float TextLeft(const DrawItem& item, float w) {
    const float left = item.center.x - item.size.x / 2;
    return item.align == TextAlign::Left     ? left
           : item.align == TextAlign::Center ? item.center.x - w / 2
                                             : left + item.size.x - w;
}

SDL_Texture* MakeTexture(SDL_Renderer* renderer, SDL_Surface* s, const char* what) {
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, s);
    if (!t) {
        log::Error(std::string("SDL: ") + what + " texture of " + std::to_string(s->w) + "x" +
                   std::to_string(s->h) + " cannot be made: " + SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return t;
}

// Frames a cached texture may go undrawn before it is released.
constexpr unsigned long long kIdleFrames = 600;
constexpr size_t kMaxTexts = 1024;
constexpr size_t kMaxPictures = 256;
// Records looked at, at most, to tell what lies under a region.
constexpr int kSearchBudget = 512;
// Corners of a larger radius are drawn as triangles rather than kept as a picture (4 MB at most).
constexpr int kMaxCornerRadius = 512;
// Pictures larger than this are scaled as they are drawn rather than kept scaled.
constexpr long long kMaxScaledPixels = 4LL * 1024 * 1024;

template <class Map, class Free>
void EvictIdle(Map& map, unsigned long long frame, size_t bound, Free free) {
    for (auto it = map.begin(); it != map.end();)
        if (frame - it->second.lastFrame > kIdleFrames) {
            free(it->second);
            it = map.erase(it);
        } else {
            ++it;
        }
    // A value that changes every frame (a counter) leaves an entry per frame behind: keep the newest.
    if (map.size() <= bound) return;
    std::vector<unsigned long long> ages;
    ages.reserve(map.size());
    for (const auto& [k, v] : map) ages.push_back(v.lastFrame);
    std::nth_element(ages.begin(), ages.begin() + static_cast<long>(map.size() - bound), ages.end());
    const unsigned long long cut = ages[map.size() - bound];
    for (auto it = map.begin(); it != map.end() && map.size() > bound;)
        if (it->second.lastFrame < cut) {
            free(it->second);
            it = map.erase(it);
        } else {
            ++it;
        }
}

}  // namespace

Painter::Painter(SDL_Renderer* renderer, TextRenderer* text, bool software)
    : renderer_(renderer), text_(text), software_(software) {}

Painter::~Painter() {
    ClearTexts();
    for (auto& [k, c] : corners_) SDL_DestroyTexture(c.texture);
    for (auto& [k, c] : pictures_) SDL_DestroyTexture(c.texture);
    for (auto& [k, t] : textures_) SDL_DestroyTexture(t.texture);
}

void Painter::ClearTexts() {
    for (auto& [k, t] : texts_) {
        SDL_DestroyTexture(t.texture);
        SDL_FreeSurface(t.pixels);
    }
    texts_.clear();
    for (auto& [k, s] : textSurfaces_) SDL_FreeSurface(s.surface);
    textSurfaces_.clear();
}

Painter::Stats Painter::stats() const {
    Stats s = stats_;
    s.textEntries = texts_.size();
    return s;
}

void Painter::Draw(const DrawList& list, int width, int height, SDL_Surface* target) {
    ++frame_;
    // Only a 32-bit target of the same channel layout as the text pixels is written straight.
    target_ = target && (target->format->format == SDL_PIXELFORMAT_ARGB8888 ||
                         target->format->format == SDL_PIXELFORMAT_RGB888)
                  ? target
                  : nullptr;
    drawn_.clear();
    const SDL_Rect screen{0, 0, width, height};
    // What the last opaque fill (or clearing pass) covering the whole screen hides is not drawn at all.
    size_t startPass = 0, startItem = 0;
    bool covered = false, clearHidden = false;
    for (size_t p = 0; p < list.passes.size(); ++p) {
        const DrawPass& pass = list.passes[p];
        if (!Contains(ViewportOf(pass), screen)) continue;
        if (pass.clear) {
            startPass = p;
            startItem = 0;
            covered = true;
            clearHidden = false;
        }
        for (size_t i = 0; i < pass.items.size(); ++i)
            if (Contains(CoverOf(pass.items[i], screen), screen)) {
                startPass = p;
                startItem = i;
                covered = true;
                clearHidden = true;
            }
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    if (!covered) PlainRect(screen, SDL_Color{0, 0, 0, 255}, screen);
    std::vector<bool> done;
    for (size_t p = startPass; p < list.passes.size(); ++p) {
        const DrawPass& pass = list.passes[p];
        const SDL_Rect vp = ViewportOf(pass);
        if (Empty(vp)) continue;
        const SDL_Rect view = Intersect(vp, screen);
        if (Empty(view)) continue;
        if (pass.clear && !(clearHidden && p == startPass)) {
            SDL_Color c = ColorOf(pass.clearColor);
            c.a = 255;
            // The part a later opaque fill paints over anyway is left out.
            SDL_Rect hidden{0, 0, 0, 0};
            for (size_t q = p; q < list.passes.size(); ++q) {
                const SDL_Rect qview = Intersect(ViewportOf(list.passes[q]), screen);
                for (const DrawItem& item : list.passes[q].items) {
                    const SDL_Rect r = Intersect(Intersect(CoverOf(item, qview), qview), view);
                    if (static_cast<long long>(r.w) * r.h > static_cast<long long>(hidden.w) * hidden.h)
                        hidden = r;
                }
            }
            SDL_RenderSetClipRect(renderer_, &view);
            for (const SDL_Rect& piece : Around(view, hidden)) PlainRect(piece, c, view);
            drawn_.push_back({view, true, c});
        }
        done.assign(pass.items.size(), false);
        for (size_t i = covered && p == startPass ? startItem : 0; i < pass.items.size(); ++i) {
            if (done[i]) continue;
            const DrawItem& item = pass.items[i];
            SDL_Rect clip = view;
            if (item.clipped) {
                clip = Intersect(view, ClipOf(item));
                if (Empty(clip)) continue;
            }
            SDL_RenderSetClipRect(renderer_, &clip);
            DrawItemAt(pass.items, i, clip, done);
        }
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
}

void Painter::DrawItemAt(const std::vector<DrawItem>& items, size_t index, const SDL_Rect& clip,
                         std::vector<bool>& done) {
    const DrawItem& item = items[index];
    if (To8(item.color.a) == 0) return;
    if (item.kind == DrawItem::Kind::Text) {
        if (!text_ || item.text.empty() || item.fontPixels < 0.5f) return;
        DrawText(item, item.rotation == 0 ? ShadowPartner(items, index, done) : nullptr, clip);
        return;
    }
    if (item.texture) {
        DrawPicture(item, clip);
        return;
    }
    if (item.rotation != 0) {
        FillTurned(item);
        Record(Bounds(item), clip, false);
        return;
    }
    Fill(item, clip);
}

void Painter::Record(const SDL_Rect& r, const SDL_Rect& clip, bool plain, SDL_Color c) {
    const SDL_Rect in = Intersect(r, clip);
    if (!Empty(in)) drawn_.push_back({in, plain, c});
}

bool Painter::PlainUnder(const SDL_Rect& r, SDL_Color& under) const {
    bool found = false;
    int budget = kSearchBudget;
    return !Empty(r) && PlainCover(r, drawn_.size(), under, found, budget);
}

bool Painter::PlainCover(const SDL_Rect& r, size_t below, SDL_Color& color, bool& found, int& budget) const {
    for (size_t k = below; k-- > 0;) {
        // Every record looked at counts: a long search is given up as "not plain".
        if (--budget < 0) return false;
        const Drawn& d = drawn_[k];
        const SDL_Rect both = Intersect(d.rect, r);
        if (Empty(both)) continue;
        if (!d.plain) return false;
        if (found && (d.color.r != color.r || d.color.g != color.g || d.color.b != color.b)) return false;
        color = d.color;
        found = true;
        // The rest of r lies outside d: it must be plain (in the same colour) further down.
        for (const SDL_Rect& piece : Around(r, both))
            if (!PlainCover(piece, k, color, found, budget)) return false;
        return true;
    }
    return false;
}

void Painter::PlainRect(const SDL_Rect& r, SDL_Color c, const SDL_Rect& clip) {
    const SDL_Rect in = Intersect(r, clip);
    if (Empty(in)) return;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
    SDL_RenderFillRect(renderer_, &in);
    drawn_.push_back({in, true, c});
}

void Painter::Fill(const DrawItem& item, const SDL_Rect& clip) {
    if (Radius(item) >= 0.5f) {
        FillRounded(item, clip);
        return;
    }
    const SDL_Color c = ColorOf(item.color);
    if (c.a == 255)
        PlainRect(FillRect(item), c, clip);
    else
        TranslucentRect(FillRect(item), c, clip);
}

void Painter::SplitOverPlain(const SDL_Rect& r, size_t below, SDL_Color c, int& budget,
                             std::vector<std::pair<SDL_Rect, SDL_Color>>& plain,
                             std::vector<SDL_Rect>& blended) const {
    for (size_t k = below; k-- > 0;) {
        const Drawn& d = drawn_[k];
        if (--budget < 0) break;
        const SDL_Rect both = Intersect(d.rect, r);
        if (Empty(both)) continue;
        if (d.plain)
            plain.push_back({both, BlendOver(d.color, c)});
        else
            blended.push_back(both);
        // The rest of r, around what d covers: above, below, left, right.
        const SDL_Rect rest[4] = {{r.x, r.y, r.w, both.y - r.y},
                                  {r.x, both.y + both.h, r.w, r.y + r.h - both.y - both.h},
                                  {r.x, both.y, both.x - r.x, both.h},
                                  {both.x + both.w, both.y, r.x + r.w - both.x - both.w, both.h}};
        for (const SDL_Rect& piece : rest)
            if (!Empty(piece)) SplitOverPlain(piece, k, c, budget, plain, blended);
        return;
    }
    blended.push_back(r);
}

void Painter::TranslucentRect(const SDL_Rect& r, SDL_Color c, const SDL_Rect& clip) {
    const SDL_Rect in = Intersect(r, clip);
    if (Empty(in)) return;
    std::vector<std::pair<SDL_Rect, SDL_Color>> plain;
    std::vector<SDL_Rect> blended;
    int budget = kSearchBudget;
    SplitOverPlain(in, drawn_.size(), c, budget, plain, blended);
    for (const auto& [part, color] : plain) PlainRect(part, color, clip);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    for (const SDL_Rect& part : blended) {
        SDL_RenderFillRect(renderer_, &part);
        Record(part, clip, false);
    }
}

void Painter::FillRounded(const DrawItem& item, const SDL_Rect& clip) {
    const float hw = item.size.x / 2, hh = item.size.y / 2;
    const int x0 = PixelEdge(item.center.x - hw), x1 = PixelEdge(item.center.x + hw);
    const int y0 = PixelEdge(item.center.y - hh), y1 = PixelEdge(item.center.y + hh);
    const int w = x1 - x0, h = y1 - y0;
    if (w <= 0 || h <= 0) return;
    const int r = std::min({Round(Radius(item)), w / 2, h / 2});
    if (r > kMaxCornerRadius) {
        FillTurned(item);
        Record({x0, y0, w, h}, clip, false);
        return;
    }
    const SDL_Color c = ColorOf(item.color);
    const SDL_Rect bands[3] = {
        {x0, y0 + r, w, h - 2 * r}, {x0 + r, y0, w - 2 * r, r}, {x0 + r, y1 - r, w - 2 * r, r}};
    for (const SDL_Rect& b : bands) {
        if (c.a == 255)
            PlainRect(b, c, clip);
        else
            TranslucentRect(b, c, clip);
    }
    if (r <= 0) return;
    const SDL_Rect src[4] = {{0, 0, r, r}, {r, 0, r, r}, {0, r, r, r}, {r, r, r, r}};
    const SDL_Rect dst[4] = {{x0, y0, r, r}, {x1 - r, y0, r, r}, {x0, y1 - r, r, r}, {x1 - r, y1 - r, r, r}};
    for (int i = 0; i < 4; ++i) {
        if (!Overlaps(dst[i], clip)) continue;
        // On one plain colour a translucent corner is the opaque colour it makes there, edged in alpha.
        SDL_Color paint = c, under;
        if (c.a < 255 && PlainUnder(Intersect(dst[i], clip), under)) paint = BlendOver(under, c);
        const Cached* k = Corners(r, paint);
        if (!k->texture) continue;
        SDL_SetTextureBlendMode(k->texture, SDL_BLENDMODE_BLEND);
        SDL_RenderCopy(renderer_, k->texture, &src[i], &dst[i]);
        Record(dst[i], clip, false);
        // The square of the quarter disc next to its centre is wholly covered: one plain colour.
        const int inner = static_cast<int>(static_cast<float>(r) * 0.7071f) - 1;
        if (paint.a == 255 && inner > 0) {
            const int cx = i % 2 == 0 ? x0 + r - inner : x1 - r, cy = i < 2 ? y0 + r - inner : y1 - r;
            Record({cx, cy, inner, inner}, clip, true, paint);
        }
    }
}

const Painter::Cached* Painter::Corners(int radius, SDL_Color color) {
    const uint64_t key = (static_cast<uint64_t>(radius) << 32) | (static_cast<uint64_t>(color.r) << 24) |
                         (static_cast<uint64_t>(color.g) << 16) | (static_cast<uint64_t>(color.b) << 8) |
                         color.a;
    if (auto it = corners_.find(key); it != corners_.end()) {
        it->second.lastFrame = frame_;
        return &it->second;
    }
    // A disc of the radius, its edge covered in proportion (4 x 4 samples a pixel); each quarter is a corner.
    const int size = 2 * radius;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888);
    Cached entry;
    entry.lastFrame = frame_;
    if (s) {
        const float r2 = static_cast<float>(radius) * static_cast<float>(radius);
        for (int y = 0; y < size; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < size; ++x) {
                int inside = 0;
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx) {
                        const float dx = static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / 4 -
                                         static_cast<float>(radius);
                        const float dy = static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / 4 -
                                         static_cast<float>(radius);
                        inside += dx * dx + dy * dy <= r2 ? 1 : 0;
                    }
                const unsigned a = (color.a * static_cast<unsigned>(inside) + 8) / 16;
                row[x] = (a << 24) | (static_cast<Uint32>(color.r) << 16) |
                         (static_cast<Uint32>(color.g) << 8) | color.b;
            }
        }
        entry.texture = MakeTexture(renderer_, s, "corner");
        entry.width = entry.height = size;
        SDL_FreeSurface(s);
    }
    return &corners_.emplace(key, entry).first->second;
}

void Painter::FillTurned(const DrawItem& item) {
    const SDL_Color c = ColorOf(item.color);
    const float hw = item.size.x / 2, hh = item.size.y / 2;
    const float r = std::max(0.0f, Radius(item));
    // A fan around the centre: the outline with its corners rounded, turned by the rotation.
    std::vector<SDL_Vertex> v;
    const float rad = item.rotation * kDegToRad;
    const float cs = std::cos(rad), sn = std::sin(rad);
    const auto add = [&](float x, float y) {
        v.push_back({{item.center.x + x * cs - y * sn, item.center.y + x * sn + y * cs}, c, {0, 0}});
    };
    add(0, 0);
    const int seg = r < 0.5f ? 0 : std::clamp(static_cast<int>(std::min(r, 64.0f) / 2), 3, 16);
    const float cx[4] = {hw - r, -hw + r, -hw + r, hw - r}, cy[4] = {hh - r, hh - r, -hh + r, -hh + r};
    for (int k = 0; k < 4; ++k)
        for (int s = 0; s <= seg; ++s) {
            const float a =
                (static_cast<float>(k) + (seg ? static_cast<float>(s) / static_cast<float>(seg) : 0)) *
                3.14159265f / 2;
            add(cx[k] + r * std::cos(a), cy[k] + r * std::sin(a));
        }
    std::vector<int> idx;
    const int n = static_cast<int>(v.size()) - 1;
    for (int i = 1; i <= n; ++i) {
        idx.push_back(0);
        idx.push_back(i);
        idx.push_back(i == n ? 1 : i + 1);
    }
    SDL_SetRenderDrawBlendMode(renderer_, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(renderer_, nullptr, v.data(), static_cast<int>(v.size()), idx.data(),
                       static_cast<int>(idx.size()));
}

const DrawItem* Painter::ShadowPartner(const std::vector<DrawItem>& items, size_t index,
                                       std::vector<bool>& done) {
    const DrawItem& s = items[index];
    const float reach = std::max(2.0f, s.fontPixels * 0.2f);
    SDL_Rect zone = Bounds(s);
    const int r = Trunc(reach) + 1;
    zone = {zone.x - r, zone.y - r, zone.w + 2 * r, zone.h + 2 * r};
    for (size_t j = index + 1; j < items.size(); ++j) {
        const DrawItem& t = items[j];
        if (done[j]) continue;
        const bool partner =
            t.kind == DrawItem::Kind::Text && t.rotation == 0 && t.text == s.text &&
            t.fontPixels == s.fontPixels && t.align == s.align && t.wrap == s.wrap && t.size.x == s.size.x &&
            t.size.y == s.size.y && t.clipped == s.clipped &&
            (!s.clipped || (t.clip.x == s.clip.x && t.clip.y == s.clip.y && t.clip.width == s.clip.width &&
                            t.clip.height == s.clip.height)) &&
            std::fabs(t.center.x - s.center.x) <= reach && std::fabs(t.center.y - s.center.y) <= reach &&
            To8(t.color.a) > 0;
        if (partner) {
            done[j] = true;
            return &t;
        }
        // Whatever is drawn over the shadow's place in between must stay between the two.
        if (Overlaps(Bounds(t), zone)) return nullptr;
    }
    return nullptr;
}

SDL_Surface* Painter::TextSurface(const DrawItem& item) {
    std::string key = TextKey(item);
    if (auto it = textSurfaces_.find(key); it != textSurfaces_.end()) {
        it->second.lastFrame = frame_;
        return it->second.surface;
    }
    const float px = item.fontPixels;
    const float wrapWidth = item.wrap ? item.size.x : 0;
    const auto lines =
        ui::WrapLines(item.text, wrapWidth, [&](std::string_view s) { return text_->Measure(s, px).x; });
    const SDL_Color c = ColorOf(item.color);
    ++stats_.textsMade;
    Surface entry;
    entry.surface = text_->Render(lines, px, SDL_Color{c.r, c.g, c.b, 255}, item.align);
    entry.lastFrame = frame_;
    return textSurfaces_.emplace(std::move(key), entry).first->second.surface;
}

const Painter::Cached* Painter::TextTexture(const DrawItem& item, const DrawItem* over, int dx, int dy,
                                            const SDL_Color* under) {
    std::string key = TextKey(item) + "|a" + std::to_string(To8(item.color.a));
    if (over)
        key += "#" + std::to_string(dx) + "," + std::to_string(dy) + "|a" +
               std::to_string(To8(over->color.a)) + "|" + TextKey(*over);
    if (under)
        key += "|on" + std::to_string(under->r) + "," + std::to_string(under->g) + "," +
               std::to_string(under->b);
    if (auto it = texts_.find(key); it != texts_.end()) {
        it->second.lastFrame = frame_;
        return &it->second;
    }
    made_ = true;
    Cached entry;
    entry.lastFrame = frame_;
    SDL_Surface* base = TextSurface(item);
    SDL_Surface* top = over ? TextSurface(*over) : nullptr;
    if (base && (!over || top)) {
        // The shadow at (0, 0) or pushed right / down when the text lies left / above it.
        const int bx = over ? std::max(0, -dx) : 0, by = over ? std::max(0, -dy) : 0;
        const int w = over ? std::max(bx + base->w, bx + dx + top->w) : base->w;
        const int h = over ? std::max(by + base->h, by + dy + top->h) : base->h;
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (s) {
            SDL_FillRect(s, nullptr, 0);
            CompositeOver(s, base, bx, by, To8(item.color.a));
            if (over) CompositeOver(s, top, bx + dx, by + dy, To8(over->color.a));
            // Only the part with ink is kept: the blit then touches no empty line space.
            const SDL_Rect ink = InkBox(s);
            if (!Empty(ink)) {
                SDL_Surface* cut =
                    SDL_CreateRGBSurfaceWithFormat(0, ink.w, ink.h, 32, SDL_PIXELFORMAT_ARGB8888);
                if (cut && under) {
                    // Laid on the plain colour under it, the text is an opaque copy.
                    SDL_FillRect(cut, nullptr, SDL_MapRGBA(cut->format, under->r, under->g, under->b, 255));
                    CompositeOver(cut, s, -ink.x, -ink.y, 255);
                    entry.opaque = true;
                } else if (cut) {
                    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
                    SDL_BlitSurface(s, &ink, cut, nullptr);
                }
                if (cut) {
                    entry.texture = MakeTexture(renderer_, cut, "text");
                    entry.offsetX = ink.x - bx;
                    entry.offsetY = ink.y - by;
                    entry.width = ink.w;
                    entry.height = ink.h;
                    if (software_ && !entry.opaque)
                        entry.pixels = cut;
                    else
                        SDL_FreeSurface(cut);
                }
            }
            SDL_FreeSurface(s);
        }
    }
    return &texts_.emplace(std::move(key), entry).first->second;
}

void Painter::DrawText(const DrawItem& item, const DrawItem* over, const SDL_Rect& clip) {
    SDL_Surface* base = TextSurface(item);
    if (!base) {
        if (over) DrawText(*over, nullptr, clip);
        return;
    }
    const float bw = static_cast<float>(base->w), bh = static_cast<float>(base->h);
    const int x = Trunc(TextLeft(item, bw)), y = Trunc(item.center.y - bh / 2);
    int dx = 0, dy = 0;
    if (over) {
        SDL_Surface* top = TextSurface(*over);
        if (!top) {
            over = nullptr;
        } else {
            const float tw = static_cast<float>(top->w), th = static_cast<float>(top->h);
            dx = Trunc(TextLeft(*over, tw)) - x;
            dy = Trunc(over->center.y - th / 2) - y;
        }
    }
    made_ = false;
    const Cached* t = TextTexture(item, over, dx, dy, nullptr);
    if (!t || !t->texture) return;
    if (item.rotation == 0) {
        const SDL_Rect dst{x + t->offsetX, y + t->offsetY, t->width, t->height};
        SDL_Color under;
        if (PlainUnder(Intersect(dst, clip), under)) {
            const Cached* laid = TextTexture(item, over, dx, dy, &under);
            if (laid->texture && laid->width == t->width && laid->height == t->height) t = laid;
        }
        if (!made_) ++stats_.textsReused;
        if (target_ && t->pixels && !t->opaque) {
            // SDL's blit of translucent pixels is the slowest step of a software frame.
            SDL_RenderFlush(renderer_);
            BlendInto(target_, t->pixels, dst, clip);
        } else {
            SDL_SetTextureBlendMode(t->texture, t->opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_RenderCopy(renderer_, t->texture, nullptr, &dst);
        }
        Record(dst, clip, false);
        return;
    }
    if (!made_) ++stats_.textsReused;
    SDL_SetTextureBlendMode(t->texture, SDL_BLENDMODE_BLEND);
    // The turning copy is much slower on the software renderer; few items are turned.
    const SDL_FRect dst{TextLeft(item, bw) + static_cast<float>(t->offsetX),
                        item.center.y - bh / 2 + static_cast<float>(t->offsetY), static_cast<float>(t->width),
                        static_cast<float>(t->height)};
    const SDL_FPoint pivot{item.center.x - dst.x, item.center.y - dst.y};
    SDL_RenderCopyExF(renderer_, t->texture, nullptr, &dst, item.rotation, &pivot, SDL_FLIP_NONE);
    Record(Bounds(item), clip, false);
}

SDL_Texture* Painter::Upload(const Texture2D& tex) {
    GpuTexture& g = textures_[tex.id()];
    g.lastFrame = frame_;
    if (g.texture && g.version == tex.version()) return g.texture;
    if (tex.pixels().size() < static_cast<size_t>(tex.width()) * static_cast<size_t>(tex.height()) * 4) {
        log::Error("SDL: texture " + std::to_string(tex.id()) + " has fewer pixels than its size; not drawn");
        if (g.texture) SDL_DestroyTexture(g.texture);
        textures_.erase(tex.id());
        return nullptr;
    }
    if (!g.texture) {
        g.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                      tex.width(), tex.height());
        if (!g.texture) {
            log::Error("SDL: texture of " + std::to_string(tex.width()) + "x" + std::to_string(tex.height()) +
                       " cannot be made: " + SDL_GetError());
            textures_.erase(tex.id());
            return nullptr;
        }
        SDL_SetTextureScaleMode(g.texture, SDL_ScaleModeLinear);
    }
    SDL_UpdateTexture(g.texture, nullptr, tex.pixels().data(), tex.width() * 4);
    g.version = tex.version();
    return g.texture;
}

const Painter::Cached* Painter::ScaledPicture(const DrawItem& item, int w, int h, const SDL_Color* under) {
    const Texture2D& tex = *item.texture;
    const int tw = tex.width(), th = tex.height();
    SDL_Rect src{Trunc(item.sourceRect.x), Trunc(item.sourceRect.y), Trunc(item.sourceRect.width),
                 Trunc(item.sourceRect.height)};
    if (src.w <= 0 || src.h <= 0) src = {0, 0, tw, th};
    src = Intersect(src, {0, 0, tw, th});
    const SDL_Color c = ColorOf(item.color);
    std::string key = std::to_string(tex.id()) + "|" + std::to_string(tex.version()) + "|" +
                      std::to_string(src.x) + "," + std::to_string(src.y) + "," + std::to_string(src.w) +
                      "," + std::to_string(src.h) + "|" + std::to_string(w) + "x" + std::to_string(h) + "|" +
                      std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
                      std::to_string(c.a);
    if (under)
        key += "|on" + std::to_string(under->r) + "," + std::to_string(under->g) + "," +
               std::to_string(under->b);
    if (auto it = pictures_.find(key); it != pictures_.end()) {
        it->second.lastFrame = frame_;
        return &it->second;
    }
    Cached entry;
    entry.lastFrame = frame_;
    if (Empty(src) || tex.pixels().size() < static_cast<size_t>(tw) * static_cast<size_t>(th) * 4) {
        log::Error("SDL: texture " + std::to_string(tex.id()) + " has fewer pixels than its size; not drawn");
        return &pictures_.emplace(std::move(key), entry).first->second;
    }
    ++stats_.picturesScaled;
    // SDL only reads through this surface.
    SDL_Surface* whole = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(tex.pixels().data()), tw, th,
                                                            32, tw * 4, SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* part = SDL_CreateRGBSurfaceWithFormat(0, src.w, src.h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* scaled = nullptr;
    if (whole && part) {
        SDL_SetSurfaceBlendMode(whole, SDL_BLENDMODE_NONE);
        SDL_BlitSurface(whole, &src, part, nullptr);
        if (src.w == w && src.h == h) {
            scaled = part;
            part = nullptr;
        } else {
            scaled = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
            if (scaled && SDL_SoftStretchLinear(part, nullptr, scaled, nullptr) != 0) {
                SDL_FreeSurface(scaled);
                scaled = nullptr;
            }
        }
    }
    if (scaled) {
        // The tint and the alpha baked in, as the blit's colour and alpha modulation would apply them.
        bool opaque = true;
        for (int y = 0; y < scaled->h; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(scaled->pixels) + y * scaled->pitch);
            for (int x = 0; x < scaled->w; ++x) {
                const Uint32 p = row[x];
                const unsigned a = Mul(p >> 24, c.a);
                const unsigned r = Mul((p >> 16) & 0xFF, c.r), g = Mul((p >> 8) & 0xFF, c.g),
                               b = Mul(p & 0xFF, c.b);
                opaque = opaque && a == 255;
                row[x] = (a << 24) | (r << 16) | (g << 8) | b;
            }
        }
        if (under && !opaque) {
            // Laid on the plain colour under it, the picture is an opaque copy.
            SDL_Surface* laid = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
            if (laid) {
                SDL_FillRect(laid, nullptr, SDL_MapRGBA(laid->format, under->r, under->g, under->b, 255));
                CompositeOver(laid, scaled, 0, 0, 255);
                SDL_FreeSurface(scaled);
                scaled = laid;
                opaque = true;
            }
        }
        entry.texture = MakeTexture(renderer_, scaled, "picture");
        entry.width = w;
        entry.height = h;
        entry.opaque = opaque;
        SDL_FreeSurface(scaled);
    }
    if (part) SDL_FreeSurface(part);
    if (whole) SDL_FreeSurface(whole);
    return &pictures_.emplace(std::move(key), entry).first->second;
}

void Painter::DrawPicture(const DrawItem& item, const SDL_Rect& clip) {
    const int w = std::max(1, Trunc(item.size.x)), h = std::max(1, Trunc(item.size.y));
    const SDL_Rect dst{Trunc(item.center.x - item.size.x / 2), Trunc(item.center.y - item.size.y / 2), w, h};
    if (software_ && item.rotation == 0 && static_cast<long long>(w) * h <= kMaxScaledPixels) {
        SDL_Color under;
        const bool plain = PlainUnder(Intersect(dst, clip), under);
        const Cached* pic = ScaledPicture(item, w, h, plain ? &under : nullptr);
        if (!pic->texture) return;
        SDL_SetTextureBlendMode(pic->texture, pic->opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_RenderCopy(renderer_, pic->texture, nullptr, &dst);
        Record(dst, clip, false);
        return;
    }
    SDL_Texture* tex = Upload(*item.texture);
    if (!tex) return;
    const SDL_Rect src{Trunc(item.sourceRect.x), Trunc(item.sourceRect.y), Trunc(item.sourceRect.width),
                       Trunc(item.sourceRect.height)};
    const SDL_FRect fdst{item.center.x - item.size.x / 2, item.center.y - item.size.y / 2, item.size.x,
                         item.size.y};
    const SDL_Color c = ColorOf(item.color);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(tex, c.a);
    const bool whole = src.w <= 0 || src.h <= 0;
    if (item.rotation == 0)
        SDL_RenderCopyF(renderer_, tex, whole ? nullptr : &src, &fdst);
    else
        SDL_RenderCopyExF(renderer_, tex, whole ? nullptr : &src, &fdst, item.rotation, nullptr,
                          SDL_FLIP_NONE);
    Record(Bounds(item), clip, false);
}

void Painter::Evict() {
    const auto freeTexture = [](auto& c) { SDL_DestroyTexture(c.texture); };
    EvictIdle(texts_, frame_, kMaxTexts, [](Cached& c) {
        SDL_DestroyTexture(c.texture);
        SDL_FreeSurface(c.pixels);
    });
    EvictIdle(textSurfaces_, frame_, kMaxTexts, [](Surface& s) { SDL_FreeSurface(s.surface); });
    EvictIdle(pictures_, frame_, kMaxPictures, freeTexture);
    EvictIdle(corners_, frame_, kMaxPictures, freeTexture);
    EvictIdle(textures_, frame_, kMaxPictures, freeTexture);
}

}  // namespace engine::sdl2
