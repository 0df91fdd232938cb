#pragma once
#include <string>

#include "engine/Component.h"

/// The level page's controller. For now only its class-level choice of category and level, which
/// cross every reload of the quiz scene; the page itself comes with the app shell.
class RefreshQuizSelectionLevels : public engine::Component {
  public:
    /// Object name of the chosen category's record under "DATABASES"; "" until one is chosen.
    static inline std::string selectedCategory;
    /// Index of the chosen level in that category; -1 until a level is chosen in this run.
    static inline int levelSelected = -1;
};
