#include "wordblocks/CategoryListItem.h"

#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"

void CategoryListItem::Initialize(const std::string& categoryName, const std::string& description,
                                  const std::optional<engine::Sprite>& icon, OnItemClicked onItemClicked) {
    categoryName_ = categoryName;
    description_ = description;
    onItemClicked_ = std::move(onItemClicked);
    if (auto* t = categoryText.get()) t->text = categoryName;
    // Without a picture the icon keeps its plain tinted square.
    if (auto* img = iconImage.get(); img && icon) img->sprite = icon;
}

void CategoryListItem::UpdateDescriptionText(int numberOfLevels, int totalCompletedLevels) {
    if (auto* t = infoText.get())
        t->text = description_ + "關卡進度: " + std::to_string(totalCompletedLevels) + "/" +
                  std::to_string(numberOfLevels);
    completed_ = numberOfLevels == totalCompletedLevels;
    if (auto* img = completedImage.get()) img->gameObject()->SetActive(completed_);
}

void CategoryListItem::OnClick() {
    if (onItemClicked_) onItemClicked_(categoryName_, completed_);
}
