// A quiz category file, through the scene "Quiz": the category page counts it, the level page shows
// its levels, the quiz page builds its first two levels and takes taps on letters and both hints.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"
#include "fuzz/FuzzSupport.h"
#include "quiz/Game_Controller.h"
#include "shell/RefreshQuizSelectionLevels.h"

namespace {

constexpr const char* kCategory = "KoreanDramas";

// Moves the camera to a page and loads the scene again, as a page change of the game does.
void ShowPage(fuzz::Game& game, float cameraX) {
    if (engine::GameObject* cam = game.engine().Find("Main Camera"))
        cam->transform().localPosition.x = cameraX;
    game.engine().ReloadScene();
    game.h.StepFrames(3);
}

std::vector<engine::GameObject*> LetterButtons(engine::Engine& e) {
    std::vector<engine::GameObject*> out;
    const std::function<void(engine::GameObject*)> walk = [&](engine::GameObject* go) {
        if (go->activeInHierarchy() && go->name().ends_with("_buttonLeter")) out.push_back(go);
        for (const auto& child : go->children()) walk(child.get());
    };
    for (const auto& r : e.roots()) walk(r.get());
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string dataDir =
        fuzz::MirrorDataDir({{std::string("quiz/categories/") + kCategory + ".json", bytes}});
    fuzz::ResetClassValues();
    fuzz::Game game(dataDir, 1000, 1600);
    engine::Engine& e = game.engine();
    e.settings().SetInt("coinsPlayer", 1000);  // enough for every hint
    if (!e.LoadSceneFileNow(dataDir + "/scenes/Quiz.json", "Quiz")) {
        // The file itself, not only the object named after the category: that is where the fix goes.
        const std::string line = fuzz::LastLogLine();
        if (line.find(std::string(kCategory) + ".json") == std::string::npos)
            fuzz::Finding("a refused category file is not named in the error: " + line);
        return 0;
    }
    game.h.Step();
    ShowPage(game, -22);
    RefreshQuizSelectionLevels::selectedCategory = kCategory;
    ShowPage(game, -11);
    for (int level = 0; level < 2; ++level) {
        RefreshQuizSelectionLevels::levelSelected = level;
        ShowPage(game, 0);
        const auto buttons = LetterButtons(e);
        for (size_t i = 0; i < buttons.size() && i < 6; ++i) {
            const engine::Vector3 p = buttons[i]->transform().position();
            game.h.Tap({p.x, p.y});
        }
        engine::GameObject* gcObject = e.Find("Game_Controller");
        if (auto* gc = gcObject ? gcObject->GetComponent<Game_Controller>() : nullptr) {
            gc->HelpAddLetter();
            game.h.Step();
            gc->HelpSolveWord();
            game.h.StepFrames(3);
        }
    }
    return 0;
}
