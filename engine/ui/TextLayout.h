#pragma once
#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace engine::ui {

/// Splits a text into lines no wider than maxWidth (a word wider than that keeps a line of its own).
/// Breaks at "\n", at spaces, and around CJK characters and emoji, which need no spaces. `measure`
/// gives the width of a piece of text; maxWidth <= 0 breaks only at "\n".
std::vector<std::string> WrapLines(std::string_view text, float maxWidth,
                                   const std::function<float(std::string_view)>& measure);

/// The size of a text broken at "\n": the width of its widest line (by lineWidth) and lineHeight for
/// each line. Shared by the backends, which differ only in how they measure one line.
template <class LineWidth>
Vector2 MeasureLines(std::string_view text, float lineHeight, LineWidth&& lineWidth) {
    float widest = 0;
    int lines = 0;
    for (size_t start = 0;;) {
        const size_t nl = text.find('\n', start);
        // Past the last break, nl - start reaches beyond the end, which substr takes as "to the end".
        widest = std::max(widest, static_cast<float>(lineWidth(text.substr(start, nl - start))));
        ++lines;
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return {widest, static_cast<float>(lines) * lineHeight};
}

/// The pixel size a text is drawn at when the player's text size grows it from `base` to `grown`:
/// `grown` when `fits` says it fits its box, else the largest size between that fits (found to a
/// sixteenth of the span), never less than `base`, which was the author's size.
float GrownTextSize(float base, float grown, const std::function<bool(float)>& fits);

/// Whether a text at a pixel size fits a box of boxW x boxH pixels: its lines (wrapped at boxW when
/// `wrap`) no wider than the box, and no taller, the last line counted by its em rather than its line
/// gap. `measure` gives the width and height of a piece of text at a pixel size.
bool TextFitsBox(std::string_view text, float fontPx, float boxW, float boxH, bool wrap,
                 const std::function<Vector2(std::string_view, float)>& measure);

/// Code points drawn from the colour emoji font rather than the text font.
bool IsEmoji(char32_t cp);

/// Code points that join the previous one into one picture (joiners, variation selectors, skin tones).
bool IsEmojiModifier(char32_t cp);

}  // namespace engine::ui
