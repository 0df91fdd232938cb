#pragma once
#include <string>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Ref.h"

class Word_Database;

/// The level page's controller and the tap operations of category and level items. Holds the
/// class-level choice of category and level, which crosses every reload of the quiz scene.
class RefreshQuizSelectionLevels : public engine::Component {
  public:
    /// Object name of the chosen category's record under "DATABASES"; "" until one is chosen.
    static inline std::string selectedCategory;
    /// Index of the chosen level in that category; -1 until a level is chosen in this run.
    static inline int levelSelected = -1;

    /// One level item; children "Image" (the picture) and "SolvedQuiz" (the solved mark).
    engine::TemplateRef levelImageTemplate;
    /// The chosen category's record, found while the grid is built.
    engine::Ref<Word_Database> Words_Database_Selected;
    int solvedWords = 0;
    int totalWords = 0;

    /// Builds the grid of the category stored under "SelectedCategory" and shows the level page.
    void refreshQuizLevels();
    /// Chooses the category named like this object and stores it under "SelectedCategory".
    void selectedThisObjectName();
    /// Chooses the level numbered like this object, reloads the scene and shows the quiz page.
    void setLevelSelected();

  protected:
    /// Runs at the first frame: only "Quiz_Selection_Controller", with the camera exactly at the
    /// level page and a stored category, builds the grid.
    void Start() override;
};
