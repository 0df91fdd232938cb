#include "shell/Buttons.h"

#include "content/Texts_Changer.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "shell/Pages.h"

void Buttons::GoToLevels() {
    pages::MoveCameraAndReload(engine(), pages::kLevelsX, "Buttons");
}
void Buttons::GoToCategories() {
    pages::MoveCameraAndReload(engine(), pages::kCategoriesX, "Buttons");
}
void Buttons::GoToMenu() {
    pages::MoveCameraAndReload(engine(), pages::kMenuX, "Buttons");
}

void NextQuiz::nextQuizScene() {
    pages::MoveCameraAndReload(engine(), pages::kQuizX, "NextQuiz");
}

void NextQuiz::Awake() {
    engine::GameObject* root = gameObject();
    while (root->parent()) root = root->parent();
    for (auto* other : engine().FindObjectsOfType<NextQuiz>(true)) {
        if (other == this || other->gameObject()->isDestroyed()) continue;
        // At once rather than at the end of the frame: the copy must never draw over the kept camera
        // or answer a lookup of "Main Camera" in the frame after a reload.
        engine().DestroyImmediate(root);
        return;
    }
    engine().DontDestroyOnLoad(root);
}

void SameTextThatParent::Start() {
    gameObject()->SetActive(false);
    engine::GameObject* parent = gameObject()->parent();
    if (!parent) {
        engine::log::Error("SameTextThatParent: \"" + gameObject()->path() + "\" has no parent");
        return;
    }
    Texts_Changer::SetText(gameObject(), Texts_Changer::GetText(parent));
}
