#include "engine/backends/sdl2/SdlText.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/Utf8.h"
#include "engine/ui/TextLayout.h"

namespace engine::sdl2 {

std::vector<FontFace> FindFonts(const std::vector<std::string>& families) {
    std::vector<FontFace> found(families.size());
    // A configuration of our own, destroyed below: the library's shared one is never finalised, so
    // it would stay allocated until exit (and leak checkers report it).
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return found;
    for (size_t i = 0; i < families.size(); ++i) {
        FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(families[i].c_str()));
        if (!pattern) continue;
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(config, pattern, &result);
        if (match) {
            FontFace& out = found[i];
            FcChar8* file = nullptr;
            FcChar8* fam = nullptr;
            int index = 0;
            if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
                out.file = reinterpret_cast<char*>(file);
            if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) out.index = index;
            if (FcPatternGetString(match, FC_FAMILY, 0, &fam) == FcResultMatch)
                out.family = reinterpret_cast<char*>(fam);
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    FcConfigDestroy(config);
    return found;
}

FontFace FindFont(const std::string& family) {
    return FindFonts({family}).front();
}

void TextRenderer::Close() {
    if (face_) TTF_CloseFont(face_);
    face_ = nullptr;
    faceSize_ = 0;
    if (emoji_) TTF_CloseFont(emoji_);
    emoji_ = nullptr;
}

bool TextRenderer::Init(std::string& error) {
    const std::vector<FontFace> faces = FindFonts({"Noto Sans CJK TC", "Noto Color Emoji"});
    text_ = faces[0];
    if (text_.file.empty() || text_.family.find("Noto Sans CJK") == std::string::npos) {
        error = "the font \"Noto Sans CJK TC\" was not found (Debian package fonts-noto-cjk); found \"" +
                text_.family + "\" instead";
        if (text_.file.empty()) return false;
        log::Warning(error);
    }
    if (!TextFont(32)) {
        error = "the font file " + text_.file + " cannot be opened: " + TTF_GetError();
        return false;
    }
    const FontFace& emoji = faces[1];
    if (emoji.family.find("Emoji") == std::string::npos) {
        log::Warning(
            "The font \"Noto Color Emoji\" was not found (Debian package fonts-noto-color-emoji); emoji "
            "are drawn with the text font");
    } else {
        // A bitmap-only font: its one strike is chosen by index 0, whatever the size.
        emoji_ = TTF_OpenFontIndex(emoji.file.c_str(), 0, emoji.index);
        if (!emoji_) {
            log::Warning("The emoji font " + emoji.file + " cannot be opened: " + TTF_GetError());
        } else {
            int w = 0, h = 0;
            if (TTF_SizeUTF8(emoji_, "\xF0\x9F\x98\x80", &w, &h) == 0 && w > 0)
                emojiAdvance_ = static_cast<float>(w);
        }
    }
    return true;
}

TTF_Font* TextRenderer::TextFont(int px) {
    px = std::clamp(px, 1, 1000);
    if (!face_) {
        face_ = TTF_OpenFontIndex(text_.file.c_str(), px, text_.index);
        if (!face_) return nullptr;
        TTF_SetFontHinting(face_, TTF_HINTING_LIGHT);
        faceSize_ = px;
    }
    // One face for every size: a face of the CJK font is costly to open and to keep (a few MB each).
    // Resizing empties its glyph cache, which the drawn texts' own cache makes up for.
    if (faceSize_ != px) {
        if (TTF_SetFontSize(face_, px) != 0) {
            log::Error("The text font cannot be set to " + std::to_string(px) + " pixels: " + TTF_GetError());
            return nullptr;
        }
        faceSize_ = px;
    }
    return face_;
}

TTF_Font* TextRenderer::AnySizeTextFont() {
    return face_ ? face_ : TextFont(32);
}

std::vector<TextRenderer::Run> TextRenderer::Runs(std::string_view line) {
    std::vector<Run> runs;
    TTF_Font* font = AnySizeTextFont();  // which glyphs a font has does not depend on the size
    size_t i = 0;
    bool prevEmoji = false;
    while (i < line.size()) {
        const size_t start = i;
        const char32_t cp = utf8::Next(line, i);
        bool emoji = false;
        if (emoji_) {
            if (ui::IsEmojiModifier(cp))
                emoji = prevEmoji;  // joiners and selectors stay with the picture they modify
            else
                emoji = ui::IsEmoji(cp) ||
                        (font && !TTF_GlyphIsProvided32(font, cp) && TTF_GlyphIsProvided32(emoji_, cp));
        }
        if (runs.empty() || runs.back().emoji != emoji) runs.push_back({"", emoji});
        runs.back().text.append(line.substr(start, i - start));
        prevEmoji = emoji;
    }
    return runs;
}

float TextRenderer::RunWidth(const Run& run, int px) {
    TTF_Font* f = run.emoji ? emoji_ : TextFont(px);
    if (!f) return 0;
    int w = 0, h = 0;
    if (TTF_SizeUTF8(f, run.text.c_str(), &w, &h) != 0) return 0;
    return run.emoji ? static_cast<float>(w) * static_cast<float>(px) / emojiAdvance_ : static_cast<float>(w);
}

float TextRenderer::LineWidth(std::string_view line, int px) {
    std::string key = std::to_string(px);
    key += '|';
    key.append(line);
    if (auto it = widthCache_.find(key); it != widthCache_.end()) return it->second;
    float w = 0;
    for (const Run& r : Runs(line)) w += RunWidth(r, px);
    if (widthCache_.size() > 50000) widthCache_.clear();
    widthCache_.emplace(std::move(key), w);
    return w;
}

int TextRenderer::LineHeight(int px) {
    TTF_Font* f = TextFont(px);
    return f ? TTF_FontLineSkip(f) : px;
}

Vector2 TextRenderer::Measure(std::string_view text, float fontPixels) {
    const int px = std::max(1, static_cast<int>(std::lround(fontPixels)));
    return ui::MeasureLines(text, static_cast<float>(LineHeight(px)),
                                         [&](std::string_view line) { return LineWidth(line, px); });
}

SDL_Surface* TextRenderer::RenderRun(const Run& run, int px, SDL_Color color) {
    TTF_Font* f = run.emoji ? emoji_ : TextFont(px);
    if (!f || run.text.empty()) return nullptr;
    SDL_Surface* raw =
        TTF_RenderUTF8_Blended(f, run.text.c_str(), run.emoji ? SDL_Color{255, 255, 255, 255} : color);
    if (!raw) return nullptr;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    if (!s || !run.emoji) return s;
    // Emoji come at the strike's size: scale them to the text, one em wide.
    const float k = static_cast<float>(px) / emojiAdvance_;
    const int w = std::max(1, static_cast<int>(std::lround(static_cast<float>(s->w) * k)));
    const int h = std::max(1, static_cast<int>(std::lround(static_cast<float>(s->h) * k)));
    SDL_Surface* scaled = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (scaled && SDL_SoftStretchLinear(s, nullptr, scaled, nullptr) != 0)
        SDL_BlitScaled(s, nullptr, scaled, nullptr);
    SDL_FreeSurface(s);
    return scaled;
}

SDL_Surface* TextRenderer::Render(const std::vector<std::string>& lines, float fontPixels, SDL_Color color,
                                  TextAlign align) {
    const int px = std::max(1, static_cast<int>(std::lround(fontPixels)));
    const int lineH = LineHeight(px);
    std::vector<float> widths;
    float widest = 0;
    for (const auto& l : lines) {
        widths.push_back(LineWidth(l, px));
        widest = std::max(widest, widths.back());
    }
    const int w = static_cast<int>(std::ceil(widest));
    const int h = lineH * static_cast<int>(lines.size());
    if (w <= 0 || h <= 0) return nullptr;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    SDL_FillRect(out, nullptr, SDL_MapRGBA(out->format, color.r, color.g, color.b, 0));
    for (size_t li = 0; li < lines.size(); ++li) {
        const float slack = widest - widths[li];
        float x = align == TextAlign::Left ? 0 : align == TextAlign::Center ? slack / 2 : slack;
        const int y = lineH * static_cast<int>(li);
        for (const Run& r : Runs(lines[li])) {
            const float advance = RunWidth(r, px);
            if (SDL_Surface* s = RenderRun(r, px, color)) {
                // Runs do not overlap, so a plain copy keeps the glyphs' alpha as it is.
                SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
                SDL_Rect dst{static_cast<int>(std::lround(x)), y + (lineH - s->h) / 2, s->w, s->h};
                SDL_BlitSurface(s, nullptr, out, &dst);
                SDL_FreeSurface(s);
            }
            x += advance;
        }
    }
    return out;
}

}  // namespace engine::sdl2
