#pragma once
#include <optional>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Texture.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui

/// One letter tile of the board or the word grid, handed out by the game manager's pool.
class LetterTile : public engine::Component {
  public:
    engine::Ref<engine::ui::Image> backgroundImage;
    engine::Ref<engine::ui::Text> letterText;
    engine::Color backgroundNormalColor{1, 1, 1, 1}, backgroundSelectedColor{1, 1, 1, 1};
    engine::Color letterNormalColor{0, 0, 0, 1}, letterSelectedColor{0, 0, 0, 1};
    std::optional<engine::Sprite> normalSprite, selectedSprite;

    /// The text that shows the letter.
    engine::ui::Text* LetterText() const { return letterText.get(); }
    /// Board cell: row x board size + column.
    int TileIndex = 0;
    bool Selected = false;
    bool Found = false;
    char16_t Letter = 0;

    /// Sets Selected and the look that goes with it.
    void SetSelected(bool selected);
    /// Shows one character (a UTF-16 unit) on the tile.
    void SetLetterText(char16_t letter);
};
