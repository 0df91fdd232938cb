#pragma once
#include "engine/Component.h"

/// Page changes bound to on-screen buttons: each moves the camera and reloads the scene.
class Buttons : public engine::Component {
  public:
    void GoToLevels();
    void GoToCategories();
    void GoToMenu();
};

/// Keeps its object (the camera) alive across reloads, one copy only, and opens the quiz page.
class NextQuiz : public engine::Component {
  public:
    /// Camera to the quiz page, then a reload.
    void nextQuizScene();

  protected:
    /// Runs when it wakes: the first copy is kept; a copy brought in by a reload removes its object.
    void Awake() override;
};

/// Hides its object at the first frame and copies its parent's label text into its own label.
class SameTextThatParent : public engine::Component {
  protected:
    void Start() override;
};
