#include "engine/ui/TextLayout.h"

#include "engine/Utf8.h"

#include <algorithm>
#include <cstddef>

namespace engine::ui {

bool IsEmojiModifier(char32_t cp) {
    return cp == 0x200D || cp == 0xFE0F || cp == 0x20E3 || (cp >= 0x1F3FB && cp <= 0x1F3FF) ||
           (cp >= 0xE0020 && cp <= 0xE007F);
}

bool IsEmoji(char32_t cp) {
    return (cp >= 0x1F000 && cp <= 0x1FAFF) || (cp >= 0x2600 && cp <= 0x27BF) ||
           (cp >= 0x2B00 && cp <= 0x2BFF) || (cp >= 0x1F1E6 && cp <= 0x1F1FF) || cp == 0x2764 ||
           cp == 0x203C || cp == 0x2049 || IsEmojiModifier(cp);
}

namespace {

// Characters that may break on either side without a space.
bool BreaksAlone(char32_t cp) {
    return cp >= 0x2E80 || IsEmoji(cp);
}

// Chinese line breaking: a comma, a stop or a closing bracket never starts a line, and an opening
// bracket never ends one.
bool NoLineStart(char32_t cp) {
    switch (cp) {
        case U'、': case U'。': case U'，': case U'．': case U'：': case U'；': case U'！': case U'？':
        case U'）': case U'」': case U'』': case U'】': case U'》': case U'〉': case U'〕': case U'…':
            return true;
        default:
            return false;
    }
}

bool NoLineEnd(char32_t cp) {
    switch (cp) {
        case U'（': case U'「': case U'『': case U'【': case U'《': case U'〈': case U'〔':
            return true;
        default:
            return false;
    }
}

char32_t FirstOf(std::string_view s) {
    size_t i = 0;
    return s.empty() ? 0 : utf8::Next(s, i);
}

}  // namespace

std::vector<std::string> WrapLines(std::string_view text, float maxWidth,
                                   const std::function<float(std::string_view)>& measure) {
    std::vector<std::string> lines;
    std::string line;
    std::vector<size_t> starts;  // where each token of `line` begins
    size_t i = 0;
    while (i <= text.size()) {
        if (i == text.size() || text[i] == '\n') {
            lines.push_back(line);
            line.clear();
            starts.clear();
            ++i;
            continue;
        }
        // One token: a space, a CJK character or emoji with its modifiers, or a run of other characters.
        const size_t start = i;
        size_t j = i;
        const char32_t cp = utf8::Next(text, j);
        if (cp == ' ') {
            i = j;
        } else if (BreaksAlone(cp)) {
            i = j;
            while (i < text.size()) {
                size_t k = i;
                const char32_t next = utf8::Next(text, k);
                if (!IsEmojiModifier(next) &&
                    !(cp >= 0x1F1E6 && cp <= 0x1F1FF && next >= 0x1F1E6 && next <= 0x1F1FF))
                    break;
                // A joiner also takes the picture after it.
                if (next == 0x200D && k < text.size()) utf8::Next(text, k);
                i = k;
            }
        } else {
            i = j;
            while (i < text.size() && text[i] != ' ' && text[i] != '\n') {
                size_t k = i;
                if (BreaksAlone(utf8::Next(text, k))) break;
                i = k;
            }
        }
        const std::string_view token = text.substr(start, i - start);
        // The line is measured whole: widths of pieces need not add up to the width of the line
        // (kerning, rounding per piece).
        if (maxWidth > 0 && !line.empty() && measure(line + std::string(token)) > maxWidth) {
            // Trailing spaces do not count at a break, and a space does not open a line.
            while (!line.empty() && line.back() == ' ') line.pop_back();
            while (!starts.empty() && starts.back() >= line.size()) starts.pop_back();
            // The break moves back over the tokens that may not end this line or start the next;
            // the first token stays, so every line holds at least one.
            size_t keep = starts.size();
            if (NoLineStart(FirstOf(token)) && keep > 1) --keep;
            while (keep > 1 && NoLineEnd(FirstOf(std::string_view(line).substr(starts[keep - 1])))) --keep;
            const size_t cut = keep < starts.size() ? starts[keep] : line.size();
            std::string carried = line.substr(cut);
            line.resize(cut);
            lines.push_back(line);
            for (size_t& s : starts) s -= std::min(s, cut);
            starts.erase(starts.begin(), starts.begin() + static_cast<std::ptrdiff_t>(keep));
            line = std::move(carried);
            if (token == " " && line.empty()) continue;
        }
        starts.push_back(line.size());
        line += token;
    }
    return lines;
}

}  // namespace engine::ui

namespace engine::ui {

float GrownTextSize(float base, float grown, const std::function<bool(float)>& fits) {
    if (!(grown > base) || fits(grown)) return grown;
    float lo = base, hi = grown;
    for (int i = 0; i < 4; ++i) {
        const float mid = (lo + hi) / 2;
        (fits(mid) ? lo : hi) = mid;
    }
    return lo;
}

bool TextFitsBox(std::string_view text, float fontPx, float boxW, float boxH, bool wrap,
                 const std::function<Vector2(std::string_view, float)>& measure) {
    const auto width = [&](std::string_view s) { return measure(s, fontPx).x; };
    const auto lines = WrapLines(text, wrap ? boxW : 0, width);
    float widest = 0;
    for (const auto& l : lines) widest = std::max(widest, width(l));
    const float lineHeight = measure("字", fontPx).y;
    const float block = static_cast<float>(lines.empty() ? 0 : lines.size() - 1) * lineHeight + fontPx;
    return widest <= boxW && block <= boxH;
}

}  // namespace engine::ui
