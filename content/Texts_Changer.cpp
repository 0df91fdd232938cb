#include "content/Texts_Changer.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Rendering.h"
#include "engine/SettingsStore.h"
#include "engine/ui/Focus.h"
#if __has_include("engine/ui/Graphic.h")
#include "engine/ui/Graphic.h"
#define TEXTS_CHANGER_UI 1
#endif

engine::Ref<Word_Database> Texts_Changer::wordsDB;
std::optional<std::string> Texts_Changer::windowOkText;
std::optional<std::string> Texts_Changer::windowNoText;

namespace {

struct Caption {
    const char* path;
    int text;
};

constexpr Caption kCaptions[] = {
    {"MENU/buttonPlay/PlayText", 2},
    {"MENU/buttonPlay/PlayTextShadow", 2},
    {"MENU/buttonRate/PlayText", 25},
    {"MENU/buttonRate/PlayTextShadow", 25},
    {"MENU/buttonMore/PlayText", 26},
    {"MENU/buttonMore/PlayTextShadow", 26},
    {"MENU/Canvas/TopBox/Text", 16},
    {nullptr, 6},  // the confirmation window's "TextOk"
    {nullptr, 7},  // the confirmation window's "TextNo"
    {"CATEGORY_SELECTION/Canvas/TopBox/Text", 10},
    {"CATEGORY_SELECTION/Canvas/TopBox/SolvedWords/Text", 11},
    {"CATEGORY_SELECTION/Canvas/TopBox/TotalPorcent/Text", 12},
    {"QUIZ_SELECTION/Canvas/TopBox/SolvedWords/Text", 14},
    {"QUIZ_SELECTION/Canvas/TopBox/TotalPorcent/Text", 15},
};

// Captions of the shipped scene that the text table has no entry for. They follow the language
// too: Spanish in language 1, Traditional Chinese in every other. A scene without one of these
// objects simply does not show it.
struct OwnCaption {
    const char* path;
    const char* chinese;
    const char* spanish;
};

constexpr OwnCaption kOwnCaptions[] = {
    {"MENU/Banner/Caption", "看圖猜劇名", "Adivina el drama"},
    {"MENU/buttonVexaro/PlayText", "字塊遊戲", "Bloques de letras"},
    {"MENU/buttonVexaro/PlayTextShadow", "字塊遊戲", "Bloques de letras"},
    {"GAME/HelpSolveWord/Label", "答", "ABC"},
    {"GAME/HelpSolveWord/Price", "全部", "todo"},
    {"GAME/HelpAddLetter/Label", "字", "A"},
    {"GAME/HelpAddLetter/Price", "一個", "una letra"},
};

// Names for screen readers of controls drawn as a sign alone; read as text where `text` (they do
// nothing when tapped).
struct SpokenName {
    const char* path;
    const char* chinese;
    const char* spanish;
    bool text = false;
};

constexpr SpokenName kSpokenNames[] = {
    {"DAILY/buttonStats", "統計", "Estadísticas"},
    {"CATEGORY_SELECTION/GoToMenu", "返回", "Volver"},
    {"QUIZ_SELECTION/Canvas/TopBox/BackButton", "返回", "Volver"},
    {"QUIZ_SELECTION/Canvas/TopBox/MenuButton", "主選單", "Menú"},
    {"GAME/Image", "題目圖片", "Imagen del acertijo", true},
    {"STATS/StatsBack", "返回", "Volver"},
};

}  // namespace

bool Texts_Changer::SetText(engine::GameObject* go, std::string_view text) {
    if (!go) return false;
    if (auto* mesh = go->GetComponent<engine::TextMesh>()) {
        mesh->text = std::string(text);
        return true;
    }
#ifdef TEXTS_CHANGER_UI
    if (auto* ui = go->GetComponent<engine::ui::Text>()) {
        ui->text = std::string(text);
        return true;
    }
#endif
    return false;
}

std::string Texts_Changer::GetText(const engine::GameObject* go) {
    if (!go) return "";
    if (auto* mesh = go->GetComponent<engine::TextMesh>()) return mesh->text;
#ifdef TEXTS_CHANGER_UI
    if (auto* ui = go->GetComponent<engine::ui::Text>()) return ui->text;
#endif
    return "";
}

void Texts_Changer::Awake() {
    engine::GameObject* db = Find("Words_Database");
    Word_Database* record = db ? db->GetComponent<Word_Database>() : nullptr;
    wordsDB = record ? record->refAs<Word_Database>() : engine::Ref<Word_Database>();
    if (!record) {
        engine::log::Error("Texts_Changer: no Word_Database on the object \"Words_Database\"");
        return;
    }
    Refresh_Language();
}

void Texts_Changer::Refresh_Language() {
    Word_Database* db = wordsDB.get();
    if (!db) {
        engine::log::Error("Texts_Changer: Refresh_Language without the record \"Words_Database\"");
        return;
    }
    engine::Engine& e = db->engine();
    const int language = e.settings().GetInt("numberLanguae", 0);
    const bool known = language >= 0 && language < Word_Database::kLanguages;
    if (!known) engine::log::Error("Texts_Changer: language " + std::to_string(language) + " does not exist");
    // The interface has Spanish texts and, for every other language, Chinese ones.
    e.backend().SetTextLanguage(language == 1 ? "es" : "zh-Hant");
    for (const Caption& c : kCaptions) {
        const std::string text = known ? db->UiText(language, c.text) : std::string();
        if (!c.path) {
            (c.text == 6 ? windowOkText : windowNoText) = text;
            continue;
        }
        engine::GameObject* go = e.Find(c.path);
        if (!go) {
            engine::log::Error(std::string("Texts_Changer: no object \"") + c.path + "\"");
        } else if (!SetText(go, text)) {
            engine::log::Error(std::string("Texts_Changer: the object \"") + c.path + "\" has no text");
        }
    }
    for (const OwnCaption& c : kOwnCaptions) {
        engine::GameObject* go = e.Find(c.path);
        if (go && !SetText(go, language == 1 ? c.spanish : c.chinese))
            engine::log::Error(std::string("Texts_Changer: the object \"") + c.path + "\" has no text");
    }
    for (const SpokenName& n : kSpokenNames)
        if (engine::GameObject* go = e.Find(n.path))
            engine::ui::SetAccessibleLabel(*go, language == 1 ? n.spanish : n.chinese, false, n.text);
}
