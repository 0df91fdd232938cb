#pragma once
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "content/ContentTypes.h"
#include "content/PlayerPrefsArray.h"
#include "content/Texts_Changer.h"
#include "content/Word_Database.h"
#include "engine/Camera.h"
#include "engine/ClassValues.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Physics2D.h"
#include "engine/SettingsStore.h"
#include "engine/Utf8.h"
#include "engine/testing/Harness.h"
#include "engine/ui/Ui.h"
#include "quiz/Game_Controller.h"
#include "quiz/QuizTypes.h"
#include "shell/AdmobBanner.h"
#include "shell/CategoryControlOther.h"
#include "shell/Music.h"
#include "shell/RefreshQuizSelectionLevels.h"
#include "shell/ShellTypes.h"
#include "shell/ViewportFit.h"
#include "wordblocks/WordBlocksTypes.h"

/// A headless run with every game type registered. Class-level values cross tests, so each run
/// puts them back to their start values.
struct ShellRun {
    engine::testing::Harness h;

    explicit ShellRun(int width = 720, int height = 1152) : h(MakeOptions(width, height)) {
        engine::ui::RegisterTypes(h.registry());
        engine::ui::Install(h.engine());
        RegisterContentTypes(h.registry());
        RegisterQuizTypes(h.registry());
        RegisterShellTypes(h.registry());
        // The menu leads to word blocks: its scene must load for real.
        RegisterWordBlocksTypes(h.registry());
        engine::class_values::ResetAll();
        Game_Controller::Seed(7);
    }
    static engine::testing::Harness::Options MakeOptions(int width, int height) {
        engine::testing::Harness::Options o;
        o.width = width;
        o.height = height;
        return o;
    }
    engine::Engine& e() { return h.engine(); }
    engine::SettingsStore& store() { return h.engine().settings(); }
    engine::GameObject* Find(const std::string& path) { return h.engine().Find(path); }
    std::string Text(const std::string& path) { return Texts_Changer::GetText(Find(path)); }
    /// How many levels a loaded category has: the shipped content grows by appended levels, so tests
    /// count them rather than fix a number; -1 when the category is not loaded.
    int LevelsOf(const std::string& category) {
        engine::GameObject* go = Find("DATABASES/" + category);
        const auto* db = go ? go->GetComponent<Word_Database>() : nullptr;
        return db ? static_cast<int>(db->words_List.size()) : -1;
    }
    float CameraX() {
        engine::GameObject* cam = Find("Main Camera");
        return cam ? cam->transform().position().x : 1e9f;
    }
    /// Stores the solved flags of a category as a finished first run left them.
    void StoreSolved(const std::string& category, const std::vector<bool>& flags) {
        store().SetInt("firstTimeToPlay" + category, 1);
        PlayerPrefsArray::SetBoolArray(store(), "completedWords" + category, flags);
    }
    /// Loads the shipped quiz scene with the camera wherever the scene puts it; runs its first frame.
    bool LoadShipped() {
        if (!h.LoadSceneFile(h.engine().dataDir() + "/scenes/Quiz.json")) return false;
        h.Step();
        return true;
    }
    void Tap(const std::string& path) {
        engine::GameObject* go = Find(path);
        ASSERT_NE(go, nullptr) << path;
        const auto p = go->transform().position();
        h.Tap({p.x, p.y});
    }
    int ErrorLines() { return engine::log::Count(engine::LogLevel::Error); }
    Game_Controller* gc() {
        engine::GameObject* go = Find("Game_Controller");
        return go ? go->GetComponent<Game_Controller>() : nullptr;
    }
    /// Spells the open level's answer on the letter buttons, each from the first enabled one with it.
    void SpellAnswer() {
        Game_Controller* c = gc();
        ASSERT_NE(c, nullptr);
        for (const std::string& unit : engine::utf8::SplitUtf16Units(c->word)) {
            if (unit == " " || unit == "/") continue;
            engine::GameObject* button = nullptr;
            for (auto& r : c->instanciedButtons) {
                engine::GameObject* b = r.get();
                auto* col = b ? b->GetComponent<engine::Collider2D>() : nullptr;
                if (col && col->enabled() && Texts_Changer::GetText(b->transform().Find("Letter")) == unit) {
                    button = b;
                    break;
                }
            }
            ASSERT_NE(button, nullptr) << unit;
            const auto p = button->transform().position();
            h.Tap({p.x, p.y});
        }
        ASSERT_TRUE(c->win);
    }
};

/// A category record for a scene written by a test: `levels` answers, a name per language 0 and 1.
inline nlohmann::json Record(const std::string& name, int levels, int threshold = 0) {
    nlohmann::json words = nlohmann::json::array(), images = nlohmann::json::array();
    for (int i = 0; i < levels; ++i) {
        words.push_back("W" + std::to_string(i));
        images.push_back(nullptr);
    }
    return {{"name", name},
            {"components",
             {{{"type", "Word_Database"},
               {"words_List", words},
               {"image", images},
               {"nameOfCategory", {name + "-zh", name + "-es"}},
               {"languagesName", {"A", "B", "C"}},
               {"howManyQuizSolvedNeedToUnlock", threshold}}}}};
}

/// The category and level pages as the code looks them up, with small templates.
inline std::string PagesScene(const std::vector<nlohmann::json>& records, float cameraX) {
    using nlohmann::json;
    const auto label = [](const std::string& name) {
        return json{{"name", name}, {"components", {{{"type", "RectTransform"}}, {{"type", "Text"}}}}};
    };
    const auto stat = [&](const std::string& name, const std::string& value) {
        return json{{"name", name},
                    {"components", {{{"type", "RectTransform"}}}},
                    {"children", {label("Text"), label(value)}}};
    };
    const auto page = [&](const std::string& root, float x, bool title) {
        json top = {
            {"name", "TopBox"},
            {"components", {{{"type", "RectTransform"}}}},
            {"children", {stat("SolvedWords", "TotalSolvedWords"), stat("TotalPorcent", "TotalPorcent")}}};
        top["children"].push_back(label(title ? "Title" : "Text"));
        json container = {{"name", "Levels_Container"},
                          {"components", {{{"type", "RectTransform"}}, {{"type", "VerticalLayoutGroup"}}}}};
        json mask = {{"name", "Mask"},
                     {"components", {{{"type", "RectTransform"}}}},
                     {"children",
                      {{{"name", "ScrollRect"},
                        {"components", {{{"type", "RectTransform"}}}},
                        {"children", {container}}}}}};
        json canvas = {
            {"name", "Canvas"},
            {"components", {{{"type", "RectTransform"}}, {{"type", "Canvas"}, {"renderMode", "WorldSpace"}}}},
            {"children", {top, mask}}};
        return json{{"name", root}, {"position", {x, 0, 0}}, {"children", {canvas}}};
    };
    json bar = {{"name", "PorcentBar"},
                {"components", {{{"type", "RectTransform"}}, {{"type", "Image"}}, {{"type", "Mask"}}}},
                {"children",
                 {{{"name", "WhiteBar"}, {"components", {{{"type", "RectTransform"}}, {{"type", "Image"}}}}},
                  label("Porcent")}}};
    json categoryItem = {
        {"components",
         {{{"type", "RectTransform"}},
          {{"type", "Image"}},
          {{"type", "Button"},
           {"onClick",
            {{{"target", "."},
              {"type", "RefreshQuizSelectionLevels"},
              {"operation", "selectedThisObjectName"}}}}},
          {{"type", "RefreshQuizSelectionLevels"}}}},
        {"children",
         {label("QuestionsSolved"),
          label("NameLevel"),
          label("NumberSolved"),
          bar,
          {{"name", "Locked"}, {"active", false}, {"components", {{{"type", "RectTransform"}}}}}}}};
    json levelItem = {
        {"components",
         {{{"type", "RectTransform"}}, {{"type", "Image"}}, {{"type", "RefreshQuizSelectionLevels"}}}},
        {"children",
         {{{"name", "Image"}, {"components", {{{"type", "RectTransform"}}, {{"type", "Image"}}}}},
          {{"name", "SolvedQuiz"}, {"active", false}, {"components", {{{"type", "RectTransform"}}}}}}}};
    json dbs = {{"name", "DATABASES"}, {"children", records}};
    json scene = {
        {"objects",
         {{{"name", "Main Camera"}, {"position", {cameraX, 0, -10}}, {"components", {{{"type", "Camera"}}}}},
          dbs,
          page("CATEGORY_SELECTION", -22, false),
          page("QUIZ_SELECTION", -11, true),
          {{"name", "Controller"},
           {"components",
            {{{"type", "CategoryControlOther"}},
             {{"type", "SelectCategory"}, {"categoryTemplate", {{"$template", "CategoryItem"}}}}}}},
          {{"name", "Quiz_Selection_Controller"},
           {"components",
            {{{"type", "RefreshQuizSelectionLevels"},
              {"levelImageTemplate", {{"$template", "LevelItem"}}}}}}}}},
        {"templates", {{"CategoryItem", categoryItem}, {"LevelItem", levelItem}}}};
    return scene.dump();
}
