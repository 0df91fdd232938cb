#pragma once
#include <SDL.h>
#include <SDL_ttf.h>

#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Backend.h"
#include "engine/Math.h"
#include "engine/backends/sdl2/FontLookup.h"

namespace engine::sdl2 {

/// Text in two fonts: Noto Sans CJK TC for text, Noto Color Emoji (a bitmap font, rendered at its
/// native size and scaled) for emoji. Strings are split into runs per font, since SDL_ttf has no
/// fallback of its own. Measuring and drawing use the same runs, so both agree.
class TextRenderer {
  public:
    ~TextRenderer() { Close(); }
    /// Closes the fonts; done before SDL_ttf stops.
    void Close();
    /// Finds and opens the fonts; false and an error when the text font is missing (emoji are optional).
    bool Init(std::string& error);
    /// Width and height of a text without wrapping, lines split at "\n".
    Vector2 Measure(std::string_view text, float px);
    /// The lines drawn one under the other, each aligned in the widest; ARGB8888, caller frees it.
    /// nullptr when there is nothing to draw.
    SDL_Surface* Render(const std::vector<std::string>& lines, float px, SDL_Color color, TextAlign align);

  private:
    struct Run {
        std::string text;
        bool emoji;
    };
    // The text font at a pixel size; the pointer is the same for every size, set to the last one asked.
    TTF_Font* TextFont(int px);
    // The text font at whatever size it has (glyph coverage), opened when needed.
    TTF_Font* AnySizeTextFont();
    std::vector<Run> Runs(std::string_view line);
    float RunWidth(const Run& run, int px);
    float LineWidth(std::string_view line, int px);
    int LineHeight(int px);
    SDL_Surface* RenderRun(const Run& run, int px, SDL_Color color);

    FontFace text_;
    TTF_Font* face_ = nullptr;
    int faceSize_ = 0;
    TTF_Font* emoji_ = nullptr;
    float emojiAdvance_ = 136;  // width of one emoji at the font's native size
    std::unordered_map<std::string, float> widthCache_;
};

}  // namespace engine::sdl2
