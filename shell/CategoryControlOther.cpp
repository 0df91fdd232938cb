#include "shell/CategoryControlOther.h"

#include <string>

#include "content/Texts_Changer.h"
#include "content/Word_Database.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "shell/Pages.h"

void CategoryControlOther::CountTotals() {
    totalSolvedWords = 0;
    totalWords = 0;
    engine::GameObject* cam = Find("Main Camera");
    cameraObj = cam ? cam->ref() : engine::Ref<engine::GameObject>();
    engine::GameObject* dbs = Find("DATABASES");
    if (!dbs) {
        engine::log::Error("CategoryControlOther: no \"DATABASES\" to count");
        return;
    }
    for (const auto& child : dbs->children()) {
        const Word_Database* db = child->GetComponent<Word_Database>();
        if (!db) {
            engine::log::Error("CategoryControlOther: \"" + child->path() + "\" has no Word_Database");
            continue;
        }
        for (bool solved : db->solvedWords) {
            if (solved) ++totalSolvedWords;
            ++totalWords;
        }
    }
    const char* kTotal = "CATEGORY_SELECTION/Canvas/TopBox/SolvedWords/TotalSolvedWords";
    const char* kPercent = "CATEGORY_SELECTION/Canvas/TopBox/TotalPorcent/TotalPorcent";
    if (!Texts_Changer::SetText(Find(kTotal),
                                std::to_string(totalSolvedWords) + "/" + std::to_string(totalWords)))
        engine::log::Error(std::string("CategoryControlOther: no label \"") + kTotal + "\"");
    const int percent = pages::Percent(totalSolvedWords, totalWords, "CategoryControlOther");
    if (!Texts_Changer::SetText(Find(kPercent), std::to_string(percent) + "%"))
        engine::log::Error(std::string("CategoryControlOther: no label \"") + kPercent + "\"");
}

void CategoryControlOther::NavigationTaps() {
    const std::string name = pages::ReleasedOnName(engine());
    float x = 0;
    if (name == "GoCategorySelection")
        x = pages::kCategoriesX;
    else if (name == "GoToMenu")
        x = pages::kMenuX;
    else
        return;
    if (engine::GameObject* cam = cameraObj.get())
        cam->transform().SetPosition({x, 0, -10});
    else
        engine::log::Error("CategoryControlOther: no \"Main Camera\" to move");
}
