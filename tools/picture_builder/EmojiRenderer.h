#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace picture_builder {

/// Renders emoji sequences with a bitmap colour font into square RGBA tiles.
class EmojiRenderer {
  public:
    EmojiRenderer() = default;
    ~EmojiRenderer();
    EmojiRenderer(const EmojiRenderer&) = delete;
    EmojiRenderer& operator=(const EmojiRenderer&) = delete;

    /// Finds the font of a family with fontconfig and opens its largest strike; false and an error line
    /// when it is missing or has no colour bitmaps.
    bool Open(const std::string& family);

    /// Draws the sequence centred on a transparent tile×tile square, in one row up to three emoji and in
    /// two rows above that. rgba gets straight-alpha RGBA8 rows, top row first. `where` prefixes errors.
    bool RenderTile(const std::string& emojiUtf8, int tile, const std::string& where,
                    std::vector<uint8_t>& rgba);

  private:
    struct Image {
        int width = 0, height = 0;
        std::vector<float> px;  ///< premultiplied RGBA, 0..1
    };
    bool RenderGlyph(unsigned glyph, Image& out);
    static Image Resize(const Image& src, int width, int height);

    void* library_ = nullptr;  // FT_Library
    void* face_ = nullptr;     // FT_Face
    void* font_ = nullptr;     // hb_font_t*
};

}  // namespace picture_builder
