#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "boardgen/Utilities.h"
#include "content/ContentTypes.h"
#include "engine/Ads.h"
#include "engine/ClassValues.h"
#include "engine/Log.h"
#include "engine/testing/Harness.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Ui.h"
#include "quiz/QuizTypes.h"
#include "shell/ShellTypes.h"
#include "wordblocks/CategoryListItem.h"
#include "wordblocks/GameManager.h"
#include "wordblocks/LetterBoard.h"
#include "wordblocks/LetterTile.h"
#include "wordblocks/ScreenUIManager.h"
#include "wordblocks/WordBlocksTypes.h"
#include "wordblocks/WordGrid.h"

/// The shipped "Main" scene on a headless engine, with a fresh save folder per test.
class WordBlocksRun {
  public:
    /// `persistentDir` "" keeps the harness's folder of this process.
    explicit WordBlocksRun(const std::string& persistentDir = "", int width = 720, int height = 1152)
        : h(Options(persistentDir, width, height)) {
        engine::ui::RegisterTypes(h.registry());
        RegisterWordBlocksTypes(h.registry());
        // Leaving word blocks loads the quiz scene: its types are registered so that it loads.
        RegisterContentTypes(h.registry());
        RegisterQuizTypes(h.registry());
        RegisterShellTypes(h.registry());
        engine::ui::Install(h.engine());
        engine::class_values::ResetAll();
        std::filesystem::create_directories(h.engine().persistentDataDir());
        for (const auto& e : std::filesystem::directory_iterator(h.engine().persistentDataDir()))
            std::filesystem::remove_all(e.path());
    }
    bool Load() {
        if (!h.LoadSceneFile(engine::testing::RepoDataDir() + "/scenes/Main.json")) return false;
        h.Step();
        return true;
    }
    /// The shipped scene with the game manager's categories replaced (board files of the shipped
    /// content: Animals_0..7, Food_0..7, ...).
    bool LoadWithCategories(const nlohmann::json& categories) {
        std::ifstream in(engine::testing::RepoDataDir() + "/scenes/Main.json");
        nlohmann::json scene = nlohmann::json::parse(in);
        for (auto& root : scene["objects"])
            if (root["name"] == "Canvas")
                for (auto& child : root["children"])
                    if (child["name"] == "Managers")
                        for (auto& c : child["components"])
                            if (c["type"] == "GameManager") {
                                c.erase("$include");
                                c["categoryInfos"] = categories;
                            }
        if (!h.LoadSceneText(scene.dump(), "Main")) return false;
        h.Step();
        return true;
    }
    std::string SavePath() { return h.engine().persistentDataDir() + "/save.dat"; }
    void WriteSave(const std::string& text) { std::ofstream(SavePath(), std::ios::binary) << text; }
    std::string ReadFile(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    GameManager* gm() { return h.engine().Find("Canvas/Managers")->GetComponent<GameManager>(); }
    ScreenUIManager* screens() { return h.engine().Find("Canvas/Managers")->GetComponent<ScreenUIManager>(); }
    LetterBoard* board() { return h.engine().Find("Canvas/BoardScreen/Board")->GetComponent<LetterBoard>(); }
    WordGrid* grid() { return h.engine().Find("Canvas/BoardScreen/WordGrid")->GetComponent<WordGrid>(); }
    std::string Text(const std::string& path) {
        auto* go = h.engine().Find(path);
        auto* t = go ? go->GetComponent<engine::ui::Text>() : nullptr;
        return t ? t->text : "<no text at " + path + ">";
    }
    /// Screen pixels of a board cell's tile (a screen-space canvas: world units are pixels).
    engine::Vector2 Cell(int index) {
        engine::ui::layout::Run(h.engine());
        LetterTile* t = board()->letterTiles().at(index).get();
        EXPECT_NE(t, nullptr) << "no tile in cell " << index;
        if (!t) return {};
        const engine::Vector3 p = t->transform().position();
        return {p.x, p.y};
    }
    /// How a test presses: the mouse, or one finger as phones do.
    enum class Via { Mouse, Touch };
    static const char* Name(Via via) { return via == Via::Mouse ? "mouse" : "touch"; }
    void Down(Via via, engine::Vector2 p) {
        if (via == Via::Mouse)
            h.engine().input().PointerDown(p);
        else
            h.engine().input().TouchDown(0, p);
    }
    void Move(Via via, engine::Vector2 p) {
        if (via == Via::Mouse)
            h.engine().input().PointerMove(p);
        else
            h.engine().input().TouchMove(0, p);
    }
    void Up(Via via, engine::Vector2 p) {
        if (via == Via::Mouse)
            h.engine().input().PointerUp(p);
        else
            h.engine().input().TouchUp(0, p);
    }
    /// A drag through cells, one frame per step.
    void Drag(std::initializer_list<int> cells, Via via = Via::Mouse) {
        bool first = true;
        engine::Vector2 last;
        for (int c : cells) {
            last = Cell(c);
            if (first)
                Down(via, last);
            else
                Move(via, last);
            first = false;
            h.Step();
        }
        Up(via, last);
        h.Step();
    }
    /// Clicks a button by its object path.
    void Click(const std::string& path) {
        auto* go = h.engine().Find(path);
        ASSERT_NE(go, nullptr) << path;
        go->GetComponent<engine::ui::Button>()->Click();
        h.Step();
    }
    void ChooseCategory(const std::string& name) {
        auto it = screens()->categoryListItems().find(name);
        ASSERT_NE(it, screens()->categoryListItems().end()) << name;
        it->second->OnClick();
        h.StepSeconds(0.5f);
    }
    bool LoggedError() const {
        for (const auto& l : engine::log::Lines())
            if (l.level == engine::LogLevel::Error) return true;
        return false;
    }
    static engine::testing::Harness::Options Options(const std::string& persistentDir, int width,
                                                     int height) {
        engine::testing::Harness::Options o;
        o.width = width;
        o.height = height;
        o.persistentDataDir = persistentDir;
        return o;
    }
    engine::testing::Harness h;
};
