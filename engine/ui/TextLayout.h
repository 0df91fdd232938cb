#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::ui {

/// Splits a text into lines no wider than maxWidth (a word wider than that keeps a line of its own).
/// Breaks at "\n", at spaces, and around CJK characters and emoji, which need no spaces. `measure`
/// gives the width of a piece of text; maxWidth <= 0 breaks only at "\n".
std::vector<std::string> WrapLines(std::string_view text, float maxWidth,
                                   const std::function<float(std::string_view)>& measure);


/// Code points drawn from the colour emoji font rather than the text font.
bool IsEmoji(char32_t cp);

/// Code points that join the previous one into one picture (joiners, variation selectors, skin tones).
bool IsEmojiModifier(char32_t cp);

}  // namespace engine::ui
