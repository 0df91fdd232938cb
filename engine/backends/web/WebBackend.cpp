#include "engine/backends/web/WebBackend.h"

#include <emscripten.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/ChangedRegion.h"
#include "engine/Checks.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Texture.h"
#include "engine/Utf8.h"
#include "engine/ui/TextLayout.h"

// The C++ half calls the page through these; the page's half is web_runtime.js (object WP).
// clang-format off
EM_JS(int, wp_js_init, (), {
    WP.init();
    return WP.canvas && WP.ctx ? 1 : 0;
});
EM_JS(void, wp_js_resize, (int* size), {
    WP.resize();
    HEAP32[size >> 2] = WP.canvas.width;
    HEAP32[(size >> 2) + 1] = WP.canvas.height;
    HEAPF32[(size >> 2) + 2] = WP.dpr;
});
EM_JS(int, wp_js_take_events, (float* out, int max), { return WP.takeEvents(out, max); });
EM_JS(int, wp_js_take_restored, (), { return WP.takeRestored() ? 1 : 0; });
EM_JS(int, wp_js_take_redraw, (), { return WP.takeRedraw() ? 1 : 0; });
EM_JS(int, wp_js_take_fonts_changed, (), { return WP.takeFontsChanged() ? 1 : 0; });
EM_JS(void, wp_js_schedule, (double seconds), { WP.schedule(seconds); });
EM_JS(void, wp_js_begin_frame, (int fillBlack), { WP.beginFrame(fillBlack); });
EM_JS(void, wp_js_begin_pass, (int clear, float r, float g, float b, float x, float y, float w, float h, int clip), {
    WP.beginPass(clear, r, g, b, x, y, w, h, clip);
});
EM_JS(void, wp_js_end_pass, (), { WP.endPass(); });
// What follows draws inside this rectangle only.
EM_JS(void, wp_js_begin_region, (int x0, int y0, int x1, int y1), { WP.beginRegion(x0, y0, x1, y1); });
EM_JS(void, wp_js_end_region, (), { WP.endRegion(); });
// The canvas's pixels of the rectangle moved back by (dx, dy) are copied onto it.
EM_JS(void, wp_js_shift_region, (int x0, int y0, int x1, int y1, int dx, int dy), {
    WP.shiftRegion(x0, y0, x1, y1, dx, dy);
});
EM_JS(void, wp_js_clip, (float x, float y, float w, float h), { WP.clipItem(x, y, w, h); });
EM_JS(void, wp_js_unclip, (), { WP.ctx.restore(); });
EM_JS(void, wp_js_fill_quad, (float cx, float cy, float w, float h, float rotation, float r, float g, float b,
                              float a, float radius), {
    WP.fillQuad(cx, cy, w, h, rotation, r, g, b, a, radius);
});
EM_JS(void, wp_js_upload, (int handle, int w, int h, const uint8_t* pixels), {
    WP.uploadImage(handle, w, h, pixels);
});
EM_JS(void, wp_js_release, (int handle), { WP.release(handle); });
EM_JS(void, wp_js_show_controls, (const char* json), { WP.showControls(UTF8ToString(json)); });
// x, y, width, height of each of n controls, the same as shown but for their places.
EM_JS(void, wp_js_place_controls, (const float* rects, int n), {
    WP.placeControls(HEAPF32.subarray(rects >> 2, (rects >> 2) + 4 * n), n);
});
EM_JS(void, wp_js_announce, (const char* text), { WP.announce(UTF8ToString(text)); });
EM_JS(void, wp_js_text_language, (const char* tag), { document.documentElement.lang = UTF8ToString(tag); });
EM_JS(void, wp_js_load_picture, (int handle, const char* source), { WP.loadPicture(handle, UTF8ToString(source)); });
EM_JS(void, wp_js_tint_picture, (int handle, int from, int x, int y, int w, int h, int r, int g, int b), {
    WP.tintPicture(handle, from, x, y, w, h, r, g, b);
});
EM_JS(void, wp_js_draw_image, (int handle, float sx, float sy, float sw, float sh, float cx, float cy, float w,
                               float h, float rotation, float a), {
    WP.drawImage(handle, sx, sy, sw, sh, cx, cy, w, h, rotation, a);
});
EM_JS(void, wp_js_text_block, (int handle, const char* text, int px, int align, int r, int g, int b), {
    WP.textBlock(handle, UTF8ToString(text), px, align, r, g, b);
});
EM_JS(void, wp_js_draw_text, (int handle, float cx, float cy, float boxW, float rotation, float a), {
    WP.drawText(handle, cx, cy, boxW, rotation, a);
});
EM_JS(void, wp_js_release_text, (int handle), { WP.releaseText(handle); });
EM_JS(double, wp_js_line_width, (const char* line, int px), { return WP.lineWidth(UTF8ToString(line), px); });
EM_JS(int, wp_js_line_height, (int px), { return WP.lineHeight(px); });
EM_JS(void, wp_js_vibrate, (int ms), { WP.vibrate(ms); });
EM_JS(int, wp_js_reduced_motion, (), { return WP.reducedMotion() ? 1 : 0; });
EM_JS(void, wp_js_frame_drawn, (const char* shots), { WP.frameDrawn(UTF8ToString(shots)); });
EM_JS(int, wp_js_play, (const char* path, int loop, float volume), {
    return WP.play(UTF8ToString(path), loop, volume);
});
EM_JS(void, wp_js_stop, (int voice), { WP.stop(voice); });
EM_JS(void, wp_js_set_volume, (int voice, float volume), { WP.setVolume(voice, volume); });
EM_JS(int, wp_js_is_playing, (int voice), { return WP.isPlaying(voice) ? 1 : 0; });
EM_JS(void, wp_js_open_url, (const char* url), { WP.openUrl(UTF8ToString(url)); });
EM_JS(int, wp_js_share_text, (const char* text), { return WP.shareText(UTF8ToString(text)) ? 1 : 0; });
// The answer in memory the caller frees, or 0 when the player cancelled.
EM_JS(char*, wp_js_ask_text, (const char* prompt), {
  var answer = WP.askText(UTF8ToString(prompt));
  return answer === null ? 0 : allocateUTF8(answer);
});
EM_JS(void, wp_js_persist, (), { WP.syncOut(false); });
EM_JS(void, wp_js_close, (), { WP.close(); });
// A parameter of the address's query, or of its fragment when `fragment` is 1.
EM_JS(char*, wp_js_parameter, (const char* name, int fragment), {
    var s = WP.parameter(UTF8ToString(name), fragment !== 0);
    var n = lengthBytesUTF8(s) + 1;
    var p = _malloc(n);
    if (p) stringToUTF8(s, p, n);
    return p;
});
EM_JS(void, wp_js_forget_fragment, (), { WP.forgetFragment(); });
EM_JS(int, wp_js_has_parameter, (const char* name), {
    try {
        return new URLSearchParams(location.search).has(UTF8ToString(name)) ? 1 : 0;
    } catch (e) {
        return 0;
    }
});
EM_JS(void, wp_js_flag, (const char* name, int value), { wpTest[UTF8ToString(name)] = !!value; });
// clang-format on

namespace engine::web {

namespace {

uint8_t To8(float v) {
    return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f));
}

// v in [0, hi]; 0 for NaN.
float Within(float v, float hi) {
    return v > 0 ? std::min(v, hi) : 0.0f;
}

// The whole pixel size a text is drawn and measured at: 1 to 1000 (1 for NaN).
int FontPx(float v) {
    return v >= 1 ? static_cast<int>(std::lround(std::min(v, 1000.0f))) : 1;
}

// A plain opaque rectangle over all of (x, y, w, h): nothing drawn before it shows.
bool PaintsOver(const DrawItem& item, float x, float y, float w, float h) {
    if (item.kind != DrawItem::Kind::Quad || item.texture || item.clipped || item.rotation != 0 ||
        item.cornerRadius >= 0.5f || !(item.color.a >= 1))
        return false;
    // Float sizes miss a canvas edge by a few millionths of a pixel; within a thousandth the edge
    // pixels come out the same.
    constexpr float e = 1e-3f;
    const float l = item.center.x - item.size.x / 2, t = item.center.y - item.size.y / 2;
    return l <= x + e && t <= y + e && l + item.size.x + e >= x + w && t + item.size.y + e >= y + h;
}

// A quad that has no pixel inside (x0, y0)-(x1, y1): a row of a list scrolled out of its mask. Texts
// are kept, as their glyphs may reach past the box they were measured in.
bool QuadOutside(const DrawItem& item, float x0, float y0, float x1, float y1) {
    if (item.kind != DrawItem::Kind::Quad) return false;
    float hw = std::fabs(item.size.x) / 2, hh = std::fabs(item.size.y) / 2;
    if (item.rotation != 0) hw = hh = std::sqrt(hw * hw + hh * hh);
    // A pixel of antialiased edge beyond the rectangle.
    hw += 1;
    hh += 1;
    return item.center.x + hw <= x0 || item.center.x - hw >= x1 || item.center.y + hh <= y0 ||
           item.center.y - hh >= y1;
}

struct Uploaded {
    int handle = 0;
    uint64_t version = 0;
    unsigned long long lastFrame = 0;
};

// A text's lines as the page holds them, by handle: wrapped and measured once, not every frame.
struct TextBlock {
    std::string text;
    int px = 0;
    int align = 0;
    float wrapWidth = 0;
    int rgb[3] = {0, 0, 0};
    // The widest line (whole pixels) and the lines, for the pixels the block can reach.
    float widest = 0;
    int lines = 0;
    int handle = 0;
    unsigned long long lastFrame = 0;
};

// A colour channel as the page's rgb() has it: rounded as Math.round rounds, within 0..255.
int Channel(float v) {
    const double c = std::floor(static_cast<double>(v) * 255.0 + 0.5);
    return c > 0 ? static_cast<int>(std::min(c, 255.0)) : 0;
}

uint64_t Mix(uint64_t h, uint64_t v) {
    return (h ^ v) * 0x100000001b3ull + (h >> 29);
}

// Frames a picture may go undrawn before the page lets it go; the most tinted copies kept.
constexpr unsigned long long kIdleFrames = 600;
constexpr size_t kMaxTinted = 512;
constexpr size_t kMaxTextBlocks = 4096;
constexpr int kEventBatch = 64;

std::function<std::string(std::string_view, std::string_view)>& QueryHandler() {
    static std::function<std::string(std::string_view, std::string_view)> handler;
    return handler;
}

std::function<StoredMerge(const std::string&)>& MergeHandler() {
    static std::function<StoredMerge(const std::string&)> handler;
    return handler;
}

std::function<void()>& WrittenHandler() {
    static std::function<void()> handler;
    return handler;
}

std::function<double()>& FrameFunction() {
    static std::function<double()> frame;
    return frame;
}

}  // namespace

struct WebBackend::Impl {
    WebOptions options;
    int width = 1, height = 1;
    float ratio = 1;
    unsigned long long frame = 0;
    int nextHandle = 1;
    std::unordered_map<uint64_t, Uploaded> textures;
    // Canvas 2D has no tint: a multiplied copy of the drawn rectangle is made once per colour.
    std::unordered_map<std::string, Uploaded> tinted;
    long long tintedMade = 0;
    // Keyed by a hash of what the block holds; a block whose fields differ under the same hash is
    // replaced.
    std::unordered_map<uint64_t, TextBlock> texts;
    long long textBlocksMade = 0;
    std::unordered_map<std::string, float> widths;
    std::unordered_map<int, int> lineHeights;
    std::vector<std::string> shots;
    // The canvas lost its picture (resized, restored) or a picture arrived: the next frame draws.
    bool redraw = true;
    // Counts the fonts that arrived after the first frame: texts measure anew after each.
    unsigned long long measureVersion = 0;
    long long presentsSkipped = 0;
    // Where each frame differs from the one the canvas shows; only that region is drawn again.
    ChangedRegionFinder changes;
    long long regionFrames = 0;
    // The controls the page's screen-reader layer shows.
    std::vector<AccessibleControl> controlsShown;
    bool controlsKnown = false;

    void Resize() {
        // Two sizes and the device pixel ratio, written by the page.
        int size[3] = {1, 1, 0};
        wp_js_resize(size);
        const int w = std::max(1, size[0]), h = std::max(1, size[1]);
        // Setting a canvas's size clears it.
        if (w != width || h != height) redraw = true;
        width = w;
        height = h;
        float r = 1;
        std::memcpy(&r, &size[2], sizeof r);
        ratio = r > 0 ? r : 1.0f;
    }

    float LineWidth(std::string_view line, int px) {
        std::string key = std::to_string(px);
        key += '|';
        key.append(line);
        if (auto it = widths.find(key); it != widths.end()) return it->second;
        const std::string text(line);
        const float w = static_cast<float>(wp_js_line_width(text.c_str(), px));
        if (widths.size() > 50000) widths.clear();
        widths.emplace(std::move(key), w);
        return w;
    }

    int LineHeight(int px) {
        auto it = lineHeights.find(px);
        if (it != lineHeights.end()) return it->second;
        return lineHeights[px] = wp_js_line_height(px);
    }

    static bool HasPixels(const Texture2D& tex) {
        return tex.width() > 0 && tex.height() > 0 &&
               tex.pixels().size() >=
                   static_cast<size_t>(tex.width()) * static_cast<size_t>(tex.height()) * 4;
    }

    int Upload(const Texture2D& tex) {
        Uploaded& u = textures[tex.id()];
        u.lastFrame = frame;
        if (u.handle && u.version == tex.version()) return u.handle;
        if (tex.loadedByBackend()) {
            // The page fetches and decodes it; until it is there the frame shows a placeholder.
            if (!u.handle) u.handle = nextHandle++;
            wp_js_load_picture(u.handle, tex.source().c_str());
            u.version = tex.version();
            return u.handle;
        }
        if (!HasPixels(tex)) {
            log::Error("Web: texture " + std::to_string(tex.id()) +
                       " has fewer pixels than its size; not drawn");
            if (u.handle) wp_js_release(u.handle);
            textures.erase(tex.id());
            return 0;
        }
        if (!u.handle) u.handle = nextHandle++;
        wp_js_upload(u.handle, tex.width(), tex.height(), tex.pixels().data());
        u.version = tex.version();
        return u.handle;
    }

    // The rectangle (whole texture when empty) multiplied by the colour, as an SDL colour mod does.
    int Tinted(const Texture2D& tex, const Rect& source, uint8_t r, uint8_t g, uint8_t b) {
        // The part of the rectangle inside the texture.
        int x0 = 0, y0 = 0, w = tex.width(), h = tex.height();
        if (source.width > 0 && source.height > 0) {
            // Kept inside the texture before any conversion, so no value (NaN, huge) overflows an int.
            const float l = Within(source.x, static_cast<float>(tex.width()));
            const float t = Within(source.y, static_cast<float>(tex.height()));
            const float right = Within(source.x + source.width, static_cast<float>(tex.width()));
            const float bottom = Within(source.y + source.height, static_cast<float>(tex.height()));
            x0 = static_cast<int>(l);
            y0 = static_cast<int>(t);
            w = right > l ? static_cast<int>(right) - x0 : 0;
            h = bottom > t ? static_cast<int>(bottom) - y0 : 0;
        }
        if (w <= 0 || h <= 0 || (!tex.loadedByBackend() && !HasPixels(tex))) return 0;
        std::string key = std::to_string(tex.id()) + "/" + std::to_string(tex.version()) + "/" +
                          std::to_string(x0) + "," + std::to_string(y0) + "," + std::to_string(w) + "," +
                          std::to_string(h) + "/" + std::to_string(r) + "," + std::to_string(g) + "," +
                          std::to_string(b);
        if (auto it = tinted.find(key); it != tinted.end()) {
            it->second.lastFrame = frame;
            return it->second.handle;
        }
        if (tex.loadedByBackend()) {
            const int from = Upload(tex);
            if (!from) return 0;
            Uploaded u;
            u.handle = nextHandle++;
            u.lastFrame = frame;
            wp_js_tint_picture(u.handle, from, x0, y0, w, h, r, g, b);
            ++tintedMade;
            tinted.emplace(std::move(key), u);
            return u.handle;
        }
        const uint8_t mod[3] = {r, g, b};
        std::vector<uint8_t> out(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        const auto& px = tex.pixels();
        for (int y = 0; y < h; ++y) {
            const size_t from = (static_cast<size_t>(y0 + y) * static_cast<size_t>(tex.width()) + x0) * 4;
            const size_t to = static_cast<size_t>(y) * static_cast<size_t>(w) * 4;
            for (size_t i = 0; i < static_cast<size_t>(w) * 4; ++i)
                out[to + i] = (i % 4 == 3) ? px[from + i]
                                           : static_cast<uint8_t>((px[from + i] * mod[i % 4] + 127) / 255);
        }
        Uploaded u;
        u.handle = nextHandle++;
        u.lastFrame = frame;
        wp_js_upload(u.handle, w, h, out.data());
        ++tintedMade;
        tinted.emplace(std::move(key), u);
        return u.handle;
    }

    // The text block an item draws, wrapped, measured and sent to the page when new; each frame's
    // reach and drawing of the item share it.
    TextBlock& Block(const DrawItem& item) {
        const int px = FontPx(item.fontPixels);
        const int align = static_cast<int>(item.align);
        // NaN or negative wraps nowhere, as WrapLines takes it.
        const float wrapWidth = item.wrap && item.size.x > 0 ? item.size.x : 0;
        const int rgb[3] = {Channel(item.color.r), Channel(item.color.g), Channel(item.color.b)};
        uint32_t wrapBits = 0;
        std::memcpy(&wrapBits, &wrapWidth, sizeof wrapBits);
        uint64_t key = std::hash<std::string_view>()(item.text);
        key = Mix(key, static_cast<uint64_t>(px) << 8 | static_cast<uint64_t>(align));
        key = Mix(key, wrapBits);
        key = Mix(key, static_cast<uint64_t>(rgb[0]) << 16 | static_cast<uint64_t>(rgb[1]) << 8 |
                           static_cast<uint64_t>(rgb[2]));
        TextBlock& t = texts[key];
        if (t.handle && t.px == px && t.align == align && t.wrapWidth == wrapWidth &&
            std::equal(rgb, rgb + 3, t.rgb) && t.text == item.text) {
            t.lastFrame = frame;
            return t;
        }
        if (t.handle) wp_js_release_text(t.handle);
        const auto lines = ui::WrapLines(item.text, wrapWidth, [&](std::string_view s) { return LineWidth(s, px); });
        std::string joined;
        float widest = 0;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (i) joined += '\n';
            joined += lines[i];
            widest = std::max(widest, LineWidth(lines[i], px));
        }
        t.text = item.text;
        t.px = px;
        t.align = align;
        t.wrapWidth = wrapWidth;
        std::copy(rgb, rgb + 3, t.rgb);
        t.widest = std::ceil(widest);
        t.lines = static_cast<int>(lines.size());
        t.handle = nextHandle++;
        t.lastFrame = frame;
        ++textBlocksMade;
        wp_js_text_block(t.handle, joined.c_str(), px, align, rgb[0], rgb[1], rgb[2]);
        return t;
    }

    void DrawText(const DrawItem& item) {
        if (item.text.empty() || item.fontPixels < 0.5f) return;
        wp_js_draw_text(Block(item).handle, item.center.x, item.center.y, item.size.x, item.rotation,
                        Clamp01(item.color.a));
    }

    void ForgetTexts() {
        for (const auto& [key, t] : texts) wp_js_release_text(t.handle);
        texts.clear();
    }

    // The pixels a text can paint: its block of lines placed as the page places it (see WP.drawText),
    // with the page's margin of half an em for glyphs that reach past their advance, turned about
    // its centre.
    Rect TextReach(const DrawItem& item) {
        if (item.text.empty() || item.fontPixels < 0.5f) return {};
        const TextBlock& t = Block(item);
        const int px = t.px;
        const float widest = t.widest;
        const float blockH = static_cast<float>(LineHeight(px)) * static_cast<float>(t.lines);
        const float left = item.center.x - item.size.x / 2;
        const float x0 = item.align == TextAlign::Left     ? left
                         : item.align == TextAlign::Center ? item.center.x - widest / 2
                                                           : left + item.size.x - widest;
        const float y0 = item.center.y - blockH / 2;
        // The page's margin, and a pixel more for rounding.
        const float pad = std::ceil(static_cast<float>(px) / 2) + 1;
        Rect r{std::floor(x0) - pad, std::floor(y0) - pad, widest + 2 * pad + 1, blockH + 2 * pad + 1};
        if (item.rotation != 0) {
            const float dx = std::max(std::fabs(r.x - item.center.x), std::fabs(r.x + r.width - item.center.x));
            const float dy = std::max(std::fabs(r.y - item.center.y), std::fabs(r.y + r.height - item.center.y));
            const float d = std::sqrt(dx * dx + dy * dy);
            r = {item.center.x - d, item.center.y - d, 2 * d, 2 * d};
        }
        return r;
    }

    Rect Reach(const DrawItem& item) {
        return item.kind == DrawItem::Kind::Text ? TextReach(item) : QuadReach(item);
    }

    // Whether the page draws the item (dx, dy) whole pixels from where it drew it at `was`: texts and
    // rounded shapes stand on whole pixels with their place within a pixel rounded to a quarter (see
    // WP.drawText, WP.fillQuad), so both must round alike. The page's arithmetic is in doubles.
    bool MovesByWholePixels(const DrawItem& item, Vector2 was, int dx, int dy) {
        // Where the page puts it: the whole pixel below, and the place within it to a quarter
        // (Math.round: the nearest, halves up).
        const auto snapped = [](double v) {
            const double f = (v - std::floor(v)) * 4;
            const double q = std::floor(f);
            return std::floor(v) + (f - q >= 0.5 ? q + 1 : q) / 4;
        };
        const auto alike = [&](double before, double after, int d) { return snapped(after) == snapped(before) + d; };
        const double w = item.size.x, h = item.size.y;
        if (item.kind == DrawItem::Kind::Text) {
            if (item.text.empty() || item.fontPixels < 0.5f) return true;
            const TextBlock& t = Block(item);
            const double widest = t.widest;
            const double blockH = static_cast<double>(LineHeight(t.px)) * t.lines;
            const auto corner = [&](double cx) {
                const double left = cx - w / 2;
                return item.align == TextAlign::Left     ? left
                       : item.align == TextAlign::Center ? cx - widest / 2
                                                         : left + w - widest;
            };
            return alike(corner(was.x), corner(item.center.x), dx) &&
                   alike(static_cast<double>(was.y) - blockH / 2, static_cast<double>(item.center.y) - blockH / 2, dy);
        }
        if (item.texture || item.rotation != 0 || !(std::min({static_cast<double>(item.cornerRadius), w / 2, h / 2}) >= 0.5))
            return true;
        return alike(was.x - w / 2, item.center.x - w / 2, dx) && alike(was.y - h / 2, item.center.y - h / 2, dy);
    }

    // An item that stays on the canvas without being drawn keeps its picture uploaded (a text keeps its
    // block through its reach, which every frame takes).
    void KeepPicture(const DrawItem& item) {
        if (!item.texture) return;
        const Texture2D* picture = item.texture.get();
        if (const Texture2D::Region* region = picture->region()) picture = region->texture.get();
        if (!picture) return;
        if (auto it = textures.find(picture->id()); it != textures.end()) it->second.lastFrame = frame;
    }

    void DrawQuad(const DrawItem& item) {
        const float a = Clamp01(item.color.a);
        if (!item.texture) {
            wp_js_fill_quad(item.center.x, item.center.y, item.size.x, item.size.y, item.rotation,
                            Clamp01(item.color.r), Clamp01(item.color.g), Clamp01(item.color.b), a,
                            item.cornerRadius);
            return;
        }
        const Texture2D* picture = item.texture.get();
        Rect s = item.sourceRect;
        // A copy of a rectangle of a picture the page loads is drawn from that picture.
        if (const Texture2D::Region* region = picture->region()) {
            if (s.width <= 0 || s.height <= 0)
                s = {0, 0, static_cast<float>(picture->width()), static_cast<float>(picture->height())};
            s.x += static_cast<float>(region->x);
            s.y += static_cast<float>(region->y);
            picture = region->texture.get();
        }
        const Texture2D& tex = *picture;
        const uint8_t r = To8(item.color.r), g = To8(item.color.g), b = To8(item.color.b);
        if (r == 255 && g == 255 && b == 255) {
            const int handle = Upload(tex);
            if (handle)
                wp_js_draw_image(handle, s.x, s.y, s.width, s.height, item.center.x, item.center.y,
                                 item.size.x, item.size.y, item.rotation, a);
            return;
        }
        const int handle = Tinted(tex, s, r, g, b);
        if (handle)
            wp_js_draw_image(handle, 0, 0, 0, 0, item.center.x, item.center.y, item.size.x, item.size.y,
                             item.rotation, a);
    }

    // Lets go of the least recently drawn entries of a cache while it holds more than `most`.
    template <typename Map, typename Release>
    static void KeepAtMost(Map& map, size_t most, Release release) {
        while (map.size() > most) {
            auto oldest = map.begin();
            for (auto it = map.begin(); it != map.end(); ++it)
                if (it->second.lastFrame < oldest->second.lastFrame) oldest = it;
            release(oldest->second.handle);
            map.erase(oldest);
        }
    }

    void Evict() {
        KeepAtMost(tinted, kMaxTinted, wp_js_release);
        const auto idle = [this](auto& map, auto release) {
            for (auto it = map.begin(); it != map.end();)
                if (frame - it->second.lastFrame > kIdleFrames) {
                    release(it->second.handle);
                    it = map.erase(it);
                } else {
                    ++it;
                }
        };
        idle(tinted, wp_js_release);
        idle(textures, wp_js_release);
        idle(texts, wp_js_release_text);
        // Many texts in view at once (a long list scrolled through): the least recently drawn go.
        KeepAtMost(texts, kMaxTextBlocks, wp_js_release_text);
    }
};

WebBackend::WebBackend() : impl_(std::make_unique<Impl>()) {}
WebBackend::~WebBackend() = default;

std::unique_ptr<WebBackend> WebBackend::Create(const WebOptions& options, std::string& error) {
    if (!wp_js_init()) {
        error = "the page has no canvas with a 2D context to draw on";
        return nullptr;
    }
    std::unique_ptr<WebBackend> b(new WebBackend());
    b->impl_->options = options;
    b->impl_->Resize();
    return b;
}

void WebBackend::PollEvents(Input& input) {
    Impl& m = *impl_;
    m.Resize();
    if (wp_js_take_restored()) {
        // The page dropped its pictures with the drawing memory: all are uploaded again when drawn.
        m.textures.clear();
        m.tinted.clear();
        m.redraw = true;
    }
    if (wp_js_take_redraw()) m.redraw = true;
    if (wp_js_take_fonts_changed()) {
        m.widths.clear();
        m.lineHeights.clear();
        m.ForgetTexts();
        ++m.measureVersion;
        m.redraw = true;
    }
    float batch[kEventBatch * 4];
    int n = 0;
    do {
        n = wp_js_take_events(batch, kEventBatch);
        for (int i = 0; i < n; ++i) {
            const float* e = batch + i * 4;
            const int id = static_cast<int>(e[1]);
            const Vector2 p{e[2], e[3]};
            switch (static_cast<int>(e[0])) {
                case 1:
                    input.PointerDown(p);
                    break;
                case 2:
                    input.PointerMove(p);
                    break;
                case 3:
                    input.PointerUp(p);
                    break;
                case 4:
                    input.TouchDown(id, p);
                    break;
                case 5:
                    input.TouchMove(id, p);
                    break;
                case 6:
                    input.TouchUp(id, p);
                    break;
                case 7:
                    input.TouchCancel(id);
                    break;
                case 8:
                    input.BackKeyReleased();
                    break;
                case 9:
                    if (id >= 0 && id <= static_cast<int>(Key::Backspace))
                        input.KeyDown(static_cast<Key>(id), p.x != 0);
                    break;
                case 11:
                    input.ControlActivated(id);
                    break;
                case 10:
                    if (id > 0 && id <= 0x10FFFF) {
                        std::string text;
                        utf8::Append(text, static_cast<char32_t>(id));
                        input.TextTyped(text);
                    }
                    break;
                default:
                    break;
            }
        }
    } while (n == kEventBatch);
}

int WebBackend::screenWidth() const {
    return impl_->width;
}
int WebBackend::screenHeight() const {
    return impl_->height;
}
void WebBackend::Vibrate(int milliseconds) {
    wp_js_vibrate(milliseconds);
}
bool WebBackend::PrefersReducedMotion() const {
    return wp_js_reduced_motion() != 0;
}

float WebBackend::pixelRatio() const {
    return impl_->ratio;
}

void WebBackend::Present(const DrawList& list) {
    Impl& m = *impl_;
    ++m.frame;
    // The canvas still shows this picture: an idle page draws nothing.
    if (list.sameAsLast && !m.redraw && m.shots.empty()) {
        ++m.presentsSkipped;
        return;
    }
    // The canvas lost its picture, or a screenshot takes all of it: drawn whole.
    if (m.redraw || !m.shots.empty()) m.changes.Forget();
    m.redraw = false;
    const ChangedRegion region = m.changes.Next(
        list, m.width, m.height, [&m](const DrawItem& item) { return m.Reach(item); },
        [&m](const DrawItem& item, Vector2 was, int dx, int dy) { return m.MovesByWholePixels(item, was, dx, dy); });
    if (region.empty()) {
        // What changed shows nothing (an invisible item, one outside its mask).
        for (const DrawPass& pass : list.passes)
            for (const DrawItem& item : pass.items) m.KeepPicture(item);
        ++m.presentsSkipped;
        m.Evict();
        return;
    }
    // Less to draw, the same pixels: no black under a first pass that paints the whole canvas, no
    // clear under a first item that paints its whole pass, no clip for a pass as large as the canvas,
    // and one clip for a run of items under the same mask. A region is drawn a rectangle at a time
    // (one rectangle clips to exactly the pixels a whole frame draws there; a clip of several blends
    // a level off in Chromium): clipped to it, what a whole frame draws there, the items that paint
    // inside it.
    const float cw = static_cast<float>(m.width), ch = static_cast<float>(m.height);
    const auto bottomOf = [](const DrawPass& pass) -> const DrawItem* {
        for (const DrawItem& item : pass.items)
            if (item.color.a > 0) return &item;
        return nullptr;
    };
    // A pass that paints the whole canvas opaque (its clear, or its first item) hides every pass
    // before it: those are not drawn.
    size_t from = 0;
    for (size_t p = 0; p < list.passes.size(); ++p) {
        const DrawPass& pass = list.passes[p];
        const float vx = std::round(pass.viewport.x), vy = std::round(pass.viewport.y);
        const float vw = std::round(pass.viewport.width), vh = std::round(pass.viewport.height);
        if (!(vx <= 0 && vy <= 0 && vx + vw >= cw && vy + vh >= ch)) continue;
        const DrawItem* bottom = bottomOf(pass);
        if (pass.clear || (bottom && PaintsOver(*bottom, vx, vy, vw, vh))) from = p;
    }
    const auto draw = [&](const PixelRect* only) {
        const auto inside = [only](const PixelRect& r) { return !only || only->Touches(r); };
        bool first = true;
        for (size_t p = from; p < list.passes.size(); ++p) {
            const DrawPass& pass = list.passes[p];
            const float vx = std::round(pass.viewport.x), vy = std::round(pass.viewport.y);
            const float vw = std::round(pass.viewport.width), vh = std::round(pass.viewport.height);
            if (vw <= 0 || vh <= 0) continue;
            const DrawItem* bottom = bottomOf(pass);
            const bool covered = bottom && PaintsOver(*bottom, vx, vy, vw, vh);
            const bool whole = vx <= 0 && vy <= 0 && vx + vw >= cw && vy + vh >= ch;
            if (first) {
                wp_js_begin_frame(whole && (pass.clear || covered) ? 0 : 1);
                first = false;
            }
            const PixelRect passPixels{static_cast<int>(std::max(0.0f, vx)), static_cast<int>(std::max(0.0f, vy)),
                                       static_cast<int>(std::min(cw, vx + vw)),
                                       static_cast<int>(std::min(ch, vy + vh))};
            if (!inside(passPixels)) {
                for (const DrawItem& item : pass.items) m.KeepPicture(item);
                continue;
            }
            wp_js_begin_pass(pass.clear && !covered ? 1 : 0, Clamp01(pass.clearColor.r),
                             Clamp01(pass.clearColor.g), Clamp01(pass.clearColor.b), vx, vy, vw, vh, whole ? 0 : 1);
            bool masked = false;
            float mask[4] = {0, 0, 0, 0};
            for (size_t i = 0; i < pass.items.size(); ++i) {
                const DrawItem& item = pass.items[i];
                if (item.color.a <= 0) continue;
                if (!inside(m.changes.PixelsOf(p, i))) {
                    m.KeepPicture(item);
                    continue;
                }
                if (item.clipped) {
                    const float x0 = std::max(vx, std::floor(item.clip.x));
                    const float y0 = std::max(vy, std::floor(item.clip.y));
                    const float x1 = std::min(vx + vw, std::floor(item.clip.x) + std::ceil(item.clip.width));
                    const float y1 = std::min(vy + vh, std::floor(item.clip.y) + std::ceil(item.clip.height));
                    if (x1 <= x0 || y1 <= y0 || QuadOutside(item, x0, y0, x1, y1)) continue;
                    const float rect[4] = {x0, y0, x1 - x0, y1 - y0};
                    if (!masked || !std::equal(rect, rect + 4, mask)) {
                        if (masked) wp_js_unclip();
                        wp_js_clip(rect[0], rect[1], rect[2], rect[3]);
                        std::copy(rect, rect + 4, mask);
                        masked = true;
                    }
                } else {
                    if (QuadOutside(item, vx, vy, vx + vw, vy + vh)) continue;
                    if (masked) {
                        wp_js_unclip();
                        masked = false;
                    }
                }
                if (item.kind == DrawItem::Kind::Text)
                    m.DrawText(item);
                else
                    m.DrawQuad(item);
            }
            if (masked) wp_js_unclip();
            wp_js_end_pass();
        }
        if (first) wp_js_begin_frame(1);
    };
    if (region.whole) {
        draw(nullptr);
    } else {
        // A scrolled list's pixels first, copied to where they moved; then what the copy does not hold.
        if (!region.shifted.empty()) {
            const PixelRect& to = region.shifted;
            wp_js_shift_region(to.x0, to.y0, to.x1, to.y1, region.dx, region.dy);
            for (const DrawPass& pass : list.passes)
                for (const DrawItem& item : pass.items) m.KeepPicture(item);
        }
        for (const PixelRect& r : region.rects) {
            wp_js_begin_region(r.x0, r.y0, r.x1, r.y1);
            draw(&r);
            wp_js_end_region();
        }
        ++m.regionFrames;
    }
    std::string shots;
    for (const auto& s : m.shots) {
        if (!shots.empty()) shots += '\n';
        shots += s;
    }
    m.shots.clear();
    wp_js_frame_drawn(shots.c_str());
    m.Evict();
}

Vector2 WebBackend::MeasureText(std::string_view text, float fontPixels) {
    const int px = FontPx(fontPixels);
    return ui::MeasureLines(text, static_cast<float>(impl_->LineHeight(px)),
                                         [&](std::string_view line) { return impl_->LineWidth(line, px); });
}

unsigned long long WebBackend::measureVersion() const {
    return impl_->measureVersion;
}

int WebBackend::PlayVoice(const AudioClip& clip, bool loop, float volume) {
    return wp_js_play(clip.path.c_str(), loop ? 1 : 0, Clamp01(volume));
}
void WebBackend::StopVoice(int voice) {
    wp_js_stop(voice);
}
void WebBackend::SetVoiceVolume(int voice, float volume) {
    wp_js_set_volume(voice, Clamp01(volume));
}
bool WebBackend::LoadsPictures() const {
    return true;
}

void WebBackend::ShowControls(const std::vector<AccessibleControl>& controls) {
    Impl& m = *impl_;
    // Only their places changed (a list scrolled): the page moves its elements, nothing more.
    const bool samePlaces = m.controlsKnown && controls.size() == m.controlsShown.size() &&
                            std::equal(controls.begin(), controls.end(), m.controlsShown.begin(),
                                       [](const AccessibleControl& a, const AccessibleControl& b) {
                                           return a.name == b.name && a.role == b.role;
                                       });
    m.controlsShown = controls;
    m.controlsKnown = true;
    if (samePlaces) {
        std::vector<float> rects;
        rects.reserve(controls.size() * 4);
        for (const auto& c : controls) rects.insert(rects.end(), {c.rect.x, c.rect.y, c.rect.width, c.rect.height});
        wp_js_place_controls(rects.data(), static_cast<int>(controls.size()));
        return;
    }
    auto list = nlohmann::json::array();
    for (const auto& c : controls)
        list.push_back({c.name, c.rect.x, c.rect.y, c.rect.width, c.rect.height, static_cast<int>(c.role)});
    wp_js_show_controls(list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
}

void WebBackend::Announce(std::string_view text) { wp_js_announce(std::string(text).c_str()); }

void WebBackend::SetTextLanguage(std::string_view tag) { wp_js_text_language(std::string(tag).c_str()); }

bool WebBackend::IsVoicePlaying(int voice) {
    return voice > 0 && wp_js_is_playing(voice) != 0;
}

void WebBackend::OpenURL(std::string_view url) {
    if (const std::string refusal = UrlRefusal(url); !refusal.empty()) {
        log::Error(refusal);
        return;
    }
    const std::string u(url);
    wp_js_open_url(u.c_str());
}

bool WebBackend::ShareText(std::string_view text) { return wp_js_share_text(std::string(text).c_str()) != 0; }

std::optional<std::string> WebBackend::AskText(std::string_view prompt) {
    char* answer = wp_js_ask_text(std::string(prompt).c_str());
    if (!answer) return std::nullopt;
    std::string out(answer);
    free(answer);
    return out;
}

double WebBackend::WallClockMs() {
    if (impl_->options.fixedStep) return static_cast<double>(impl_->frame) * 1000.0 / 60.0;
    return emscripten_get_now();
}

void WebBackend::PersistentDataChanged() {
    wp_js_persist();
}

void WebBackend::RequestScreenshot(const std::string& name) {
    impl_->shots.push_back(name);
}

WebBackend::CacheStats WebBackend::cacheStats() const {
    return {impl_->textures.size(), impl_->tinted.size(), impl_->tintedMade, impl_->presentsSkipped,
            impl_->regionFrames, impl_->texts.size(), impl_->textBlocksMade};
}

void RunMainLoop(std::function<double()> frame) {
    FrameFunction() = std::move(frame);
    wp_js_schedule(0);
}

void ShowClosedScreen() {
    wp_js_close();
}

namespace {

std::string AddressParameter(std::string_view name, bool fragment) {
    const std::string n(name);
    char* p = wp_js_parameter(n.c_str(), fragment ? 1 : 0);
    if (!p) return {};
    std::string value(p);
    std::free(p);
    return value;
}

}  // namespace

std::string PageParameter(std::string_view name) { return AddressParameter(name, false); }

std::string PageFragmentParameter(std::string_view name) { return AddressParameter(name, true); }

bool PageHasParameter(std::string_view name) { return wp_js_has_parameter(std::string(name).c_str()) != 0; }

void ForgetPageFragment() { wp_js_forget_fragment(); }

std::string PackagedReplayPath(std::string_view value, std::string& error) {
    const auto plain = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
    };
    const std::string v(value);
    if (!v.empty() && std::all_of(v.begin(), v.end(), plain))
        return std::string(kDataDir) + "/replays/" + v + ".replay";
    const bool inside = IsSafeRelativePath(v) && v.ends_with(".replay");
    if (inside) return std::string(kDataDir) + "/" + v;
    error = "replay=" + v + " is neither a replay name nor a .replay path inside the data folder";
    return {};
}

void PublishFlag(std::string_view name, bool value) {
    const std::string n(name);
    wp_js_flag(n.c_str(), value ? 1 : 0);
}

void SetQueryHandler(std::function<std::string(std::string_view, std::string_view)> handler) {
    QueryHandler() = std::move(handler);
}

void SetStoredMergeHandler(std::function<StoredMerge(const std::string& storedDir)> merge,
                           std::function<void()> written) {
    MergeHandler() = std::move(merge);
    WrittenHandler() = std::move(written);
}

}  // namespace engine::web

// One frame, called by the page's loop; the answer is the seconds until the next one is due (infinity:
// at the next event), or -1 when the loop ends.
extern "C" EMSCRIPTEN_KEEPALIVE double wp_web_frame() {
    auto& frame = engine::web::FrameFunction();
    if (!frame) return -1;
    const double next = frame();
    if (next < 0) frame = nullptr;
    return next;
}

// Without a handler (the game has not started, or has closed) the folder is written out as it is.
extern "C" EMSCRIPTEN_KEEPALIVE int wp_web_merge_stored(const char* dir) {
    auto& handler = engine::web::MergeHandler();
    if (!handler || !dir) return static_cast<int>(engine::web::StoredMerge::Changed);
    return static_cast<int>(handler(dir));
}

extern "C" EMSCRIPTEN_KEEPALIVE void wp_web_stored_written() {
    if (auto& handler = engine::web::WrittenHandler()) handler();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* wp_web_query(const char* what, const char* arg) {
    static std::string answer;
    auto& handler = engine::web::QueryHandler();
    answer = handler && what ? handler(what, arg ? arg : "") : std::string();
    return answer.c_str();
}
