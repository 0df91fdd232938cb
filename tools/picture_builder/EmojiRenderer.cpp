#include "tools/picture_builder/EmojiRenderer.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/Utf8.h"

namespace picture_builder {
namespace {

FT_Library Lib(void* p) {
    return static_cast<FT_Library>(p);
}
FT_Face Face(void* p) {
    return static_cast<FT_Face>(p);
}
hb_font_t* Font(void* p) {
    return static_cast<hb_font_t*>(p);
}

// Finds the file of a family; empty when fontconfig only offers a substitute.
std::string FindFontFile(const std::string& family, int& index) {
    std::string file;
    // A configuration of our own, destroyed below, so nothing of fontconfig stays allocated.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return file;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    if (match) {
        FcChar8* found = nullptr;
        FcChar8* path = nullptr;
        if (FcPatternGetString(match, FC_FAMILY, 0, &found) == FcResultMatch &&
            family == reinterpret_cast<const char*>(found) &&
            FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
            file = reinterpret_cast<const char*>(path);
            if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return file;
}

}  // namespace

EmojiRenderer::~EmojiRenderer() {
    if (font_) hb_font_destroy(Font(font_));
    if (face_) FT_Done_Face(Face(face_));
    if (library_) FT_Done_FreeType(Lib(library_));
}

bool EmojiRenderer::Open(const std::string& family) {
    int index = 0;
    const std::string file = FindFontFile(family, index);
    if (file.empty()) {
        engine::log::Error("picture_builder: font \"" + family + "\" not found by fontconfig");
        return false;
    }
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) {
        engine::log::Error("picture_builder: FreeType failed to start");
        return false;
    }
    library_ = lib;
    FT_Face face = nullptr;
    if (FT_New_Face(lib, file.c_str(), index, &face) != 0) {
        engine::log::Error("picture_builder: cannot open font file " + file);
        return false;
    }
    face_ = face;
    if (!FT_HAS_COLOR(face) || face->num_fixed_sizes <= 0) {
        engine::log::Error("picture_builder: " + file + " has no colour bitmap strikes");
        return false;
    }
    // A bitmap-only font renders only at its own strikes; take the largest and scale down.
    int best = 0;
    for (int i = 1; i < face->num_fixed_sizes; ++i) {
        if (face->available_sizes[i].height > face->available_sizes[best].height) best = i;
    }
    if (FT_Select_Size(face, best) != 0) {
        engine::log::Error("picture_builder: cannot select the bitmap strike of " + file);
        return false;
    }
    hb_font_t* font = hb_ft_font_create_referenced(face);
    hb_ft_font_set_load_flags(font, FT_LOAD_COLOR);
    font_ = font;
    return true;
}

bool EmojiRenderer::RenderGlyph(unsigned glyph, Image& out) {
    FT_Face face = Face(face_);
    if (FT_Load_Glyph(face, glyph, FT_LOAD_COLOR) != 0) return false;
    const FT_Bitmap& bm = face->glyph->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_BGRA || bm.width == 0 || bm.rows == 0) return false;
    out.width = static_cast<int>(bm.width);
    out.height = static_cast<int>(bm.rows);
    out.px.assign(static_cast<size_t>(out.width) * out.height * 4, 0.0f);
    for (int y = 0; y < out.height; ++y) {
        const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
        for (int x = 0; x < out.width; ++x) {
            float* d = &out.px[(static_cast<size_t>(y) * out.width + x) * 4];
            // FreeType hands colour bitmaps over premultiplied, in BGRA order.
            d[0] = row[x * 4 + 2] / 255.0f;
            d[1] = row[x * 4 + 1] / 255.0f;
            d[2] = row[x * 4 + 0] / 255.0f;
            d[3] = row[x * 4 + 3] / 255.0f;
        }
    }
    return true;
}

EmojiRenderer::Image EmojiRenderer::Resize(const Image& src, int width, int height) {
    // Area averaging, one axis at a time: every source pixel counts by how much of it a target covers.
    auto pass = [](const Image& in, int outW, int outH, bool horizontal) {
        Image res;
        res.width = outW;
        res.height = outH;
        res.px.assign(static_cast<size_t>(outW) * outH * 4, 0.0f);
        const int inLen = horizontal ? in.width : in.height;
        const int outLen = horizontal ? outW : outH;
        const double ratio = static_cast<double>(inLen) / outLen;
        for (int o = 0; o < outLen; ++o) {
            const double a = o * ratio, b = (o + 1) * ratio;
            const int first = static_cast<int>(std::floor(a));
            const int last = std::min(inLen - 1, static_cast<int>(std::ceil(b)) - 1);
            for (int s = first; s <= last; ++s) {
                const double w = (std::min(b, s + 1.0) - std::max(a, static_cast<double>(s))) / ratio;
                if (w <= 0) continue;
                const int lines = horizontal ? outH : outW;
                for (int l = 0; l < lines; ++l) {
                    const size_t si = horizontal ? (static_cast<size_t>(l) * in.width + s) * 4
                                                 : (static_cast<size_t>(s) * in.width + l) * 4;
                    const size_t di = horizontal ? (static_cast<size_t>(l) * outW + o) * 4
                                                 : (static_cast<size_t>(o) * outW + l) * 4;
                    for (int c = 0; c < 4; ++c) res.px[di + c] += static_cast<float>(in.px[si + c] * w);
                }
            }
        }
        return res;
    };
    const Image across = pass(src, width, src.height, true);
    return pass(across, width, height, false);
}

bool EmojiRenderer::RenderTile(const std::string& emojiUtf8, int tile, const std::string& where,
                               std::vector<uint8_t>& rgba) {
    if (!font_) {
        engine::log::Error(where + "no font is open");
        return false;
    }
    hb_buffer_t* buf = hb_buffer_create();
    hb_buffer_add_utf8(buf, emojiUtf8.c_str(), static_cast<int>(emojiUtf8.size()), 0,
                       static_cast<int>(emojiUtf8.size()));
    hb_buffer_guess_segment_properties(buf);
    hb_buffer_set_flags(buf, HB_BUFFER_FLAG_REMOVE_DEFAULT_IGNORABLES);
    hb_shape(Font(font_), buf, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);

    std::vector<Image> glyphs;
    bool ok = true;
    for (unsigned i = 0; i < count && ok; ++i) {
        if (info[i].codepoint == 0) {
            // Report the character the font lacks, read back from the cluster's first byte.
            std::vector<char32_t> cps;
            engine::utf8::Decode(std::string_view(emojiUtf8).substr(info[i].cluster), cps);
            engine::log::Error(where + "the font has no glyph for " +
                               (cps.empty() ? std::string("?") : engine::utf8::CodePointName(cps[0])));
            ok = false;
        } else if (pos[i].x_advance > 0) {
            Image img;
            if (!RenderGlyph(info[i].codepoint, img)) {
                engine::log::Error(where + "glyph " + std::to_string(info[i].codepoint) +
                                   " has no colour bitmap");
                ok = false;
            }
            glyphs.push_back(std::move(img));
        }
    }
    hb_buffer_destroy(buf);
    if (!ok) return false;
    if (glyphs.empty()) {
        engine::log::Error(where + "the sequence draws nothing");
        return false;
    }

    // Up to three emoji sit in one row; more are split over two, the longer row on top.
    const size_t n = glyphs.size();
    const size_t topCount = n <= 3 ? n : (n + 1) / 2;
    const int cell = glyphs[0].height;
    const int gap = cell / 12;
    struct Row {
        size_t begin, end;
        int width = 0, height = 0;
    };
    std::vector<Row> rows = {{0, topCount}};
    if (topCount < n) rows.push_back({topCount, n});
    int blockW = 0, blockH = 0;
    for (auto& r : rows) {
        for (size_t g = r.begin; g < r.end; ++g) {
            r.width += glyphs[g].width + (g > r.begin ? gap : 0);
            r.height = std::max(r.height, glyphs[g].height);
        }
        blockW = std::max(blockW, r.width);
        blockH += r.height;
    }
    blockH += gap * static_cast<int>(rows.size() - 1);

    Image block;
    block.width = blockW;
    block.height = blockH;
    block.px.assign(static_cast<size_t>(blockW) * blockH * 4, 0.0f);
    int y0 = 0;
    for (const auto& r : rows) {
        int x0 = (blockW - r.width) / 2;
        for (size_t g = r.begin; g < r.end; ++g) {
            const Image& img = glyphs[g];
            const int gy = y0 + (r.height - img.height) / 2;
            for (int y = 0; y < img.height; ++y) {
                for (int x = 0; x < img.width; ++x) {
                    const float* s = &img.px[(static_cast<size_t>(y) * img.width + x) * 4];
                    float* d = &block.px[(static_cast<size_t>(gy + y) * blockW + x0 + x) * 4];
                    for (int c = 0; c < 4; ++c) d[c] = s[c] + d[c] * (1.0f - s[3]);
                }
            }
            x0 += img.width + gap;
        }
        y0 += r.height + gap;
    }

    // A lone emoji should not fill the whole tile; a crowded one keeps a margin.
    const double room = tile * 0.9;
    const double scale = std::min({room / blockW, room / blockH, tile * 0.7 / cell});
    const int outW = std::max(1, static_cast<int>(std::lround(blockW * scale)));
    const int outH = std::max(1, static_cast<int>(std::lround(blockH * scale)));
    const Image small = Resize(block, outW, outH);

    rgba.assign(static_cast<size_t>(tile) * tile * 4, 0);
    const int ox = (tile - outW) / 2, oy = (tile - outH) / 2;
    for (int y = 0; y < outH; ++y) {
        for (int x = 0; x < outW; ++x) {
            const float* s = &small.px[(static_cast<size_t>(y) * outW + x) * 4];
            uint8_t* d = &rgba[(static_cast<size_t>(oy + y) * tile + ox + x) * 4];
            const float a = std::clamp(s[3], 0.0f, 1.0f);
            for (int c = 0; c < 3; ++c) {
                const float v = a > 0 ? std::clamp(s[c] / a, 0.0f, 1.0f) : 0.0f;
                d[c] = static_cast<uint8_t>(std::lround(v * 255.0f));
            }
            d[3] = static_cast<uint8_t>(std::lround(a * 255.0f));
        }
    }
    return true;
}

}  // namespace picture_builder
