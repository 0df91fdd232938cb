#include "wordblocks/LetterTile.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/Utf8.h"
#include "engine/ui/Graphic.h"

void LetterTile::SetSelected(bool selected) {
    Selected = selected;
    if (auto* img = backgroundImage.get()) {
        img->sprite = selected ? selectedSprite : normalSprite;
        img->color = selected ? backgroundSelectedColor : backgroundNormalColor;
    }
    if (auto* txt = letterText.get()) txt->color = selected ? letterSelectedColor : letterNormalColor;
}

void LetterTile::SetLetterText(char16_t letter) {
    if (auto* txt = letterText.get()) txt->text = engine::utf8::FromUtf16(std::u16string(1, letter));
}
