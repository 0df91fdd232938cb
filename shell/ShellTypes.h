#pragma once

namespace engine {
class TypeRegistry;
}

/// Registers the app shell's page types for scene files: Menu, CategoryControlOther, SelectCategory,
/// RefreshQuizSelectionLevels, Buttons, NextQuiz, SameTextThatParent, AdmobBanner, BackButtonExit,
/// RateMore, ToggleMusic, AspectUtility. (Music, Sounds and Effect_Button come with the quiz types.)
void RegisterShellTypes(engine::TypeRegistry& registry);
