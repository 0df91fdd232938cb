#include "shell/LevelApart.h"

#include "engine/GameObject.h"
#include "shell/Pages.h"
#include "shell/RefreshQuizSelectionLevels.h"

void LevelApart::Begin(const std::string& category, int level) {
    if (!on_) {
        savedCategory_ = RefreshQuizSelectionLevels::selectedCategory;
        savedLevel_ = RefreshQuizSelectionLevels::levelSelected;
    }
    RefreshQuizSelectionLevels::selectedCategory = category;
    RefreshQuizSelectionLevels::levelSelected = level;
    on_ = true;
}

void LevelApart::End() {
    if (!on_) return;
    on_ = false;
    RefreshQuizSelectionLevels::selectedCategory = savedCategory_;
    RefreshQuizSelectionLevels::levelSelected = savedLevel_;
}

void LevelApart::EndAwayFromQuiz(engine::Engine& engine) {
    engine::GameObject* cam = engine.Find("Main Camera");
    if (on_ && (!cam || cam->transform().position().x != pages::kQuizX)) End();
}
