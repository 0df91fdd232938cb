#include "shell/RefreshQuizSelectionLevels.h"

#include <charconv>
#include <vector>

#include "content/Texts_Changer.h"
#include "content/Word_Database.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"
#include "engine/ui/Focus.h"
#include "engine/ui/Graphic.h"
#include "content/SpokenTexts.h"
#include "shell/Pages.h"

namespace {
constexpr const char* kContainer = "QUIZ_SELECTION/Canvas/Mask/ScrollRect/Levels_Container";

void SetLabel(engine::Engine& e, const std::string& path, const std::string& text) {
    if (!Texts_Changer::SetText(e.Find(path), text))
        engine::log::Error("RefreshQuizSelectionLevels: no label \"" + path + "\"");
}
}  // namespace

void RefreshQuizSelectionLevels::Start() {
    engine::GameObject* cam = Find("Main Camera");
    if (cam && cam->transform().position().x == pages::kLevelsX &&
        engine().settings().HasKey("SelectedCategory") && gameObject()->name() == "Quiz_Selection_Controller")
        refreshQuizLevels();
}

void RefreshQuizSelectionLevels::refreshQuizLevels() {
    selectedCategory = engine().settings().GetString("SelectedCategory");
    engine::GameObject* container = Find(kContainer);
    if (!container) {
        engine::log::Error(std::string("RefreshQuizSelectionLevels: no grid container \"") + kContainer +
                           "\"");
        return;
    }
    std::vector<engine::GameObject*> old;
    for (const auto& c : container->children()) old.push_back(c.get());
    for (auto* c : old) engine().DestroyImmediate(c);

    engine::GameObject* dbs = Find("DATABASES");
    engine::GameObject* record = dbs ? dbs->transform().Find(selectedCategory) : nullptr;
    Word_Database* db = record ? record->GetComponent<Word_Database>() : nullptr;
    if (!db) {
        engine::log::Error("RefreshQuizSelectionLevels: no category \"" + selectedCategory +
                           "\" under \"DATABASES\"");
        return;
    }
    Words_Database_Selected = db->refAs<Word_Database>();
    const int language = pages::Language(engine());
    const bool named = language >= 0 && language < static_cast<int>(db->nameOfCategory.size());
    const std::string title = named ? db->nameOfCategory[language].value_or("") : "";
    SetLabel(engine(), "QUIZ_SELECTION/Canvas/TopBox/Title", title);

    // The template set on the controller object serves every instance that builds the grid.
    engine::TemplateRef itemTemplate = levelImageTemplate;
    if (engine::GameObject* controller = Find("Quiz_Selection_Controller"))
        if (auto* c = controller->GetComponent<RefreshQuizSelectionLevels>(); c && c->levelImageTemplate)
            itemTemplate = c->levelImageTemplate;
    solvedWords = 0;
    totalWords = 0;
    const auto solvedAt = [db](int i) {
        return i >= 0 && i < static_cast<int>(db->solvedWords.size()) && db->solvedWords[i];
    };
    for (int i = 0; i < static_cast<int>(db->words_List.size()); ++i) {
        engine::GameObject* item = Instantiate(itemTemplate, {pages::kLevelsX, 0, 0}, {0, 0, 0});
        if (!item) break;
        item->transform().SetParent(container, true);
        item->transform().localScale = {1, 1, 1};
        engine::GameObject* picture = item->transform().Find("Image");
        auto* image = picture ? picture->GetComponent<engine::ui::Image>() : nullptr;
        if (!image)
            engine::log::Error("RefreshQuizSelectionLevels: the level item has no picture \"Image\"");
        else if (i < static_cast<int>(db->image.size()))
            image->sprite = db->PictureOf(i, language);
        if (i > 0 && !solvedAt(i - 1)) item->SetActive(false);
        if (solvedAt(i)) {
            if (engine::GameObject* mark = item->transform().Find("SolvedQuiz")) mark->SetActive(true);
            if (auto* tint = item->GetComponent<engine::ui::Image>()) tint->color = {0, 1, 0, 1};
            ++solvedWords;
        }
        ++totalWords;
        item->SetName(std::to_string(i));
        engine::ui::SetAccessibleLabel(*item, spoken::LevelItem(language, i + 1, solvedAt(i)));
    }
    pages::MoveCamera(engine(), pages::kLevelsX, "RefreshQuizSelectionLevels");
    SetLabel(engine(), "QUIZ_SELECTION/Canvas/TopBox/SolvedWords/TotalSolvedWords",
             std::to_string(solvedWords) + "/" + std::to_string(totalWords));
    SetLabel(engine(), "QUIZ_SELECTION/Canvas/TopBox/TotalPorcent/TotalPorcent",
             std::to_string(pages::Percent(solvedWords, totalWords, "RefreshQuizSelectionLevels")) + "%");
    engine().Announce(spoken::CategoryOpened(language, title, solvedWords, totalWords));
}

void RefreshQuizSelectionLevels::selectedThisObjectName() {
    selectedCategory = gameObject()->name();
    engine().settings().SetString("SelectedCategory", selectedCategory);
}

void RefreshQuizSelectionLevels::setLevelSelected() {
    const std::string& name = gameObject()->name();
    int level = 0;
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), level);
    if (ec != std::errc() || end != name.data() + name.size()) {
        engine::log::Error("RefreshQuizSelectionLevels: the level item \"" + name +
                           "\" is not named by a number");
        return;
    }
    levelSelected = level;
    engine().ReloadScene();
    pages::MoveCamera(engine(), pages::kQuizX, "RefreshQuizSelectionLevels");
}
