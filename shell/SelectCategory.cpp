#include "shell/SelectCategory.h"

#include <string>

#include "content/Texts_Changer.h"
#include "content/Word_Database.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Focus.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "content/SpokenTexts.h"
#include "shell/CategoryControlOther.h"
#include "shell/Pages.h"

namespace {

void SetLabel(engine::GameObject& item, const char* child, const std::string& text) {
    if (!Texts_Changer::SetText(item.transform().Find(child), text))
        engine::log::Error("SelectCategory: the list item has no label \"" + std::string(child) + "\"");
}

// A removed part must stop drawing and answering presses in this very frame, not only after it.
template <class T>
void Remove(engine::Engine& e, engine::GameObject* go) {
    if (T* c = go ? go->GetComponent<T>() : nullptr) {
        c->SetEnabled(false);
        e.Destroy(c);
    }
}

}  // namespace

void SelectCategory::BuildList() {
    engine::GameObject* dbs = Find("DATABASES");
    if (!dbs) {
        engine::log::Error("SelectCategory: no \"DATABASES\" to list");
        return;
    }
    engine::GameObject* container = Find("CATEGORY_SELECTION/Canvas/Mask/ScrollRect/Levels_Container");
    if (!container)
        engine::log::Error(
            "SelectCategory: no list container "
            "\"CATEGORY_SELECTION/Canvas/Mask/ScrollRect/Levels_Container\"");
    const int language = pages::Language(engine());
    for (const auto& child : dbs->children()) {
        const Word_Database* db = child->GetComponent<Word_Database>();
        if (!db) {
            engine::log::Error("SelectCategory: \"" + child->path() + "\" has no Word_Database");
            continue;
        }
        AddItem(*child, *db, container, language);
    }
}

void SelectCategory::ShowPicture(engine::GameObject& item, const std::string& category) {
    engine::GameObject* icon = item.transform().Find("Icon");
    auto* image = icon ? icon->GetComponent<engine::ui::Image>() : nullptr;
    if (categoryPictures.empty() || !image) return;
    if (auto sprite = engine().LoadSprite(categoryPictures + "#" + category)) {
        image->sprite = sprite;
    } else {
        engine::log::Error("SelectCategory: no picture \"" + category + "\" in " + categoryPictures);
        icon->SetActive(false);
    }
}

void SelectCategory::AddItem(engine::GameObject& record, const Word_Database& db,
                             engine::GameObject* container, int language) {
    engine::GameObject* item = Instantiate(categoryTemplate, {0, 0, 0}, {0, 0, 0});
    if (!item) return;
    SetLabel(*item, "QuestionsSolved", db.UiText(language, 17));
    if (container) item->transform().SetParent(container, true);
    item->transform().localScale = {1, 1, 1};
    const bool named = language >= 0 && language < static_cast<int>(db.nameOfCategory.size());
    if (!named)
        engine::log::Error("SelectCategory: \"" + record.name() + "\" has no name for language " +
                           std::to_string(language));
    const std::string title = named ? db.nameOfCategory[language].value_or("") : "";
    SetLabel(*item, "NameLevel", title);
    for (bool solved : db.solvedWords)
        if (solved) ++totalSolvedLevels;
    const int levels = static_cast<int>(db.words_List.size());
    SetLabel(*item, "NumberSolved", std::to_string(totalSolvedLevels) + "/" + std::to_string(levels));
    const int percent = pages::Percent(totalSolvedLevels, levels, "SelectCategory \"" + record.name() + "\"");
    SetLabel(*item, "PorcentBar/Porcent", std::to_string(percent) + "%");
    engine::GameObject* bar = item->transform().Find("PorcentBar");
    engine::GameObject* white = item->transform().Find("PorcentBar/WhiteBar");
    if (white) {
        const float x = static_cast<float>(percent) / 100.0f * kBarWidth;
        white->transform().localPosition = {x, 0, 0};
        // A copy not laid out yet takes its place from the anchored position, not from the transform.
        if (auto* rect = white->GetComponent<engine::ui::RectTransform>()) rect->anchoredPosition = {x, 0};
    } else
        engine::log::Error("SelectCategory: the list item has no \"PorcentBar/WhiteBar\"");
    item->SetName(record.name());
    ShowPicture(*item, record.name());
    const bool locked = CategoryControlOther::totalSolvedWords < db.howManyQuizSolvedNeedToUnlock;
    engine::ui::SetAccessibleLabel(
        *item, spoken::CategoryItem(language, title, totalSolvedLevels, levels, locked ? db.howManyQuizSolvedNeedToUnlock : 0),
        locked);
    if (locked) {
        if (auto* image = item->GetComponent<engine::ui::Image>()) image->color = {0, 0.5f, 0.65f, 1};
        SetLabel(*item, "PorcentBar/Porcent",
                 db.UiText(language, 18) + std::to_string(db.howManyQuizSolvedNeedToUnlock) +
                     db.UiText(language, 19));
        Remove<engine::ui::Button>(engine(), item);
        if (engine::GameObject* mark = item->transform().Find("Locked")) mark->SetActive(true);
        Remove<engine::ui::Mask>(engine(), bar);
        Remove<engine::ui::Image>(engine(), bar);
        Remove<engine::ui::Image>(engine(), white);
    }
    totalSolvedLevels = 0;
}
