#include "shell/LevelShare.h"

#include "BuildSettings.h"
#include "content/PlayerPrefsArray.h"
#include "content/ShareLevel.h"
#include "content/Texts_Changer.h"
#include "content/Word_Database.h"
#include "engine/Checks.h"
#include "engine/Files.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Physics2D.h"
#include "engine/Rendering.h"
#include "engine/SettingsStore.h"
#include "shell/DailyPuzzle.h"
#include "shell/Drawn.h"
#include "shell/Pages.h"
#include "shell/RefreshQuizSelectionLevels.h"

namespace {

Word_Database* RecordOf(engine::Engine& e, const std::string& category) {
    engine::GameObject* dbs = e.Find("DATABASES");
    engine::GameObject* record = dbs ? dbs->transform().Find(category) : nullptr;
    return record ? record->GetComponent<Word_Database>() : nullptr;
}

std::optional<std::string> AnswerOf(const Word_Database& db, int level, int language) {
    const auto* answers = db.AnswersOf(language);
    if (!answers || level < 0 || level >= static_cast<int>(answers->size())) return std::nullopt;
    return (*answers)[static_cast<size_t>(level)];
}

// Percent-encodes every byte but the unreserved ones, so that a subject, a body or a form field
// holds no space, line break or quote.
std::string Encoded(std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        const bool plain = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
                           c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            out += c;
        } else {
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 15];
        }
    }
    return out;
}

bool Spanish(int language) { return language != 0; }

}  // namespace

std::string LevelShare::TextOf(engine::Engine& e, const std::string& category, int level, int language) {
    const Word_Database* db = RecordOf(e, category);
    if (!db) {
        engine::log::Error("LevelShare: no category record \"DATABASES/" + category + "\" to share");
        return {};
    }
    const auto answer = AnswerOf(*db, level, language);
    if (!answer) {
        engine::log::Error("LevelShare: category \"" + category + "\" has no answer for level " +
                           std::to_string(level) + " in language " + std::to_string(language));
        return {};
    }
    const std::string source = "quiz/pictures/src/" + category + ".txt";
    const engine::FileRead read = engine::IsSafeRelativePath(source)
                                      ? engine::ReadWholeFile(e.dataDir() + "/" + source)
                                      : engine::FileRead{};
    const std::string emoji = read.bytes ? share::ReadPictureSource(*read.bytes).Of(level, language) : "";
    if (emoji.empty()) {
        engine::log::Error("LevelShare: no emoji for level " + std::to_string(level) + " in " + source +
                           (read.error.empty() ? "" : " (" + read.error + ")"));
        return {};
    }
    return share::LevelText(emoji, *answer, language, build::kGameUrl, category, level);
}

std::string LevelShare::ReportLink(std::string_view category, int level, std::string_view answer, int language,
                                   std::string_view version, std::string_view mail, std::string_view form) {
    const std::string levelText = std::to_string(level), languageText = std::to_string(language);
    if (!form.empty()) {
        std::string url(form);
        url += url.find('?') == std::string::npos ? "?" : "&";
        url += "category=" + Encoded(category) + "&level=" + levelText + "&answer=" + Encoded(answer) +
               "&version=" + Encoded(version) + "&language=" + languageText;
        return url;
    }
    const bool es = Spanish(language);
    const std::string subject =
        std::string(es ? "Reportar un error: " : "回報錯誤：") + std::string(category) + "/" + levelText;
    const std::string body =
        std::string(es ? "¿Qué está mal?\n\n\nCategoría: " : "哪裡有誤？\n\n\n分類：") + std::string(category) +
        (es ? "\nNivel: " : "\n關卡：") + levelText + (es ? "\nRespuesta: " : "\n答案：") + std::string(answer) +
        (es ? "\nVersión: " : "\n版本：") + std::string(version) + (es ? "\nIdioma: " : "\n語言：") + languageText +
        "\n";
    return "mailto:" + std::string(mail) + "?subject=" + Encoded(subject) + "&body=" + Encoded(body);
}

bool LevelShare::IsOpen(engine::Engine& e, const Word_Database& db, int level) {
    int solved = 0;
    if (engine::GameObject* dbs = e.Find("DATABASES"))
        for (const auto& child : dbs->children())
            if (const auto* other = child->GetComponent<Word_Database>())
                for (bool s : other->solvedWords) solved += s ? 1 : 0;
    if (solved < db.howManyQuizSolvedNeedToUnlock) return false;
    const auto solvedAt = [&db](int i) {
        return i >= 0 && i < static_cast<int>(db.solvedWords.size()) && db.solvedWords[static_cast<size_t>(i)];
    };
    return level == 0 || solvedAt(level) || solvedAt(level - 1);
}

LevelShare::Opened LevelShare::OpenLink(engine::Engine& e, std::string_view value) {
    const auto refuse = [&](const std::string& why) {
        engine::log::Error("LevelShare: the shared link's level \"" + std::string(value) + "\" is refused: " + why +
                           "; the menu opens");
        Say(e, "找不到分享的題目", "No se encontró el nivel compartido");
        return Opened::Refused;
    };
    std::string why;
    const auto link = share::ParseLevelParameter(value, &why);
    if (!link) return refuse(why);
    Word_Database* db = RecordOf(e, link->category);
    if (!db) return refuse("the game has no category \"" + link->category + "\"");
    const int levels = static_cast<int>(db->words_List.size());
    if (link->level >= levels)
        return refuse("category \"" + link->category + "\" has " + std::to_string(levels) + " levels");

    DailyPuzzle::End();
    const bool open = IsOpen(e, *db, link->level);
    if (open) {
        End();
        RefreshQuizSelectionLevels::selectedCategory = link->category;
        e.settings().SetString("SelectedCategory", link->category);
    } else {
        challenge.Begin(link->category, link->level);
    }
    RefreshQuizSelectionLevels::levelSelected = link->level;
    pages::MoveCameraAndReload(e, pages::kQuizX, "LevelShare");
    return open ? Opened::Level : Opened::Challenge;
}

void LevelShare::End() {
    challenge.End();
}

std::vector<bool> LevelShare::ChallengesSolved(engine::Engine& e, const std::string& category) {
    return PlayerPrefsArray::GetBoolArray(e.settings(), kChallengeKey + category);
}

void LevelShare::RecordChallengeSolve(engine::Engine& e, const Word_Database& db, int level) {
    const std::string category = db.gameObject()->name();
    std::vector<bool> solved = ChallengesSolved(e, category);
    const size_t levels = db.words_List.size();
    if (level < 0 || static_cast<size_t>(level) >= levels) {
        engine::log::Error("LevelShare: category \"" + category + "\" has no level " + std::to_string(level) +
                           " to keep a challenge of");
        return;
    }
    if (solved.size() < levels) solved.resize(levels, false);
    solved[static_cast<size_t>(level)] = true;
    PlayerPrefsArray::SetBoolArray(e.settings(), kChallengeKey + category, solved);
}

void LevelShare::LabelRewardPanel(engine::GameObject* panel, int language) {
    if (!panel) return;
    const bool es = Spanish(language);
    Texts_Changer::SetText(panel->transform().Find("Canvas/ButtonShare/Text"), es ? "Compartir" : "分享這題");
    Texts_Changer::SetText(panel->transform().Find("Canvas/ButtonReport/Text"),
                           es ? "Reportar un error" : "回報錯誤");
}

void LevelShare::Say(engine::Engine& e, const char* chinese, const char* spanish) {
    // Below the reward panel, over the page's bottom row, which a note leaves tappable.
    float x = 0;
    if (engine::GameObject* cam = e.Find("Main Camera")) x = cam->transform().position().x;
    engine::GameObject* note = drawn::Box(e, nullptr, "ShareNote", {x, -4.3f, -7.5f}, {5.2f, 0.7f},
                                          drawn::Hex("#1B1B1FE6"), 40, 0.3f);
    drawn::Label(e, note, "Text", {0, 0, -0.01f}, pages::Language(e) == 0 ? chinese : spanish, 0.26f,
                 drawn::Hex("#FFFFFF"), 41);
    e.Destroy(note, 5.0f);
}

void LevelShare::Awake() {
    challenge.EndAwayFromQuiz(engine());
}

void LevelShare::Start() {
    const bool es = Spanish(pages::Language(engine()));
    engine::GameObject* caption = Find("GAME/ButtonShare/Text");
    Texts_Changer::SetText(caption, es ? "Compartir" : "分享");
    // "Compartir" would reach the button's edges at the hint captions' size.
    if (auto* mesh = es && caption ? caption->GetComponent<engine::TextMesh>() : nullptr) mesh->characterSize = 0.17f;
    engine::GameObject* title = Find("SHARE/ChallengeTitle");
    if (!title) return;
    title->SetActive(static_cast<bool>(challenge));
    if (challenge) Texts_Changer::SetText(title, es ? "Reto de un amigo" : "好友挑戰");
}

void LevelShare::Update() {
    // The reward panel appears under the finger that taps the last letter: only a press that began on
    // the button presses it, and not one of the frame the panel came in (a slow frame can take the
    // letter's press and the panel together).
    const unsigned long long tree[2] = {engine().hierarchyVersion(), engine().pathsVersion()};
    bool panelShown = panelShown_;
    if (tree[0] != panelSoughtAt_[0] || tree[1] != panelSoughtAt_[1]) {
        panelShown = Find("Congratulations(Clone)") != nullptr;
        panelSoughtAt_[0] = tree[0];
        panelSoughtAt_[1] = tree[1];
    }
    const bool panelCameIn = panelShown && !panelShown_;
    panelShown_ = panelShown;
    if (engine().input().GetMouseButtonDown()) {
        const engine::RaycastHit2D hit = pages::PointerHit(engine());
        pressedName_ = hit && !panelCameIn ? hit.gameObject()->name() : "";
    }
    const std::string name = pages::ReleasedOnName(engine());
    if (name.empty() || name != pressedName_) return;
    if (name == "ButtonShare") Share();
    if (name == "ButtonReport") Report();
}

void LevelShare::Share() {
    const std::string& category = RefreshQuizSelectionLevels::selectedCategory;
    const int level = RefreshQuizSelectionLevels::levelSelected;
    std::string text;
    if (category.empty() || level < 0)
        engine::log::Error("LevelShare: no level is chosen to share");
    else
        text = TextOf(engine(), category, level, pages::Language(engine()));
    if (text.empty() || !engine().backend().ShareText(text)) {
        Say(engine(), "無法分享這題", "No se pudo compartir este nivel");
        return;
    }
    Say(engine(), "已分享這題（不含答案）", "Nivel compartido (sin la respuesta)");
}

void LevelShare::Report() {
    const std::string& category = RefreshQuizSelectionLevels::selectedCategory;
    const int level = RefreshQuizSelectionLevels::levelSelected;
    const int language = pages::Language(engine());
    const Word_Database* db = category.empty() ? nullptr : RecordOf(engine(), category);
    const auto answer = db ? AnswerOf(*db, level, language) : std::nullopt;
    if (!answer) {
        engine::log::Error("LevelShare: no level with an answer to report (\"" + category + "\" level " +
                           std::to_string(level) + ")");
        return;
    }
    engine().OpenURL(ReportLink(category, level, *answer, language, build::kBuildVersion, build::kReportMail,
                                build::kReportFormUrl));
}
