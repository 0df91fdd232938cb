#pragma once
#include <string>

#include "engine/Component.h"
#include "engine/Engine.h"

class Word_Database;

/// Builds the category list: one item per record under "DATABASES", with its solved count, progress
/// bar and lock.
class SelectCategory : public engine::Component {
  public:
    /// One list item; children "QuestionsSolved", "NameLevel", "NumberSolved", "PorcentBar" (with
    /// "Porcent" and "WhiteBar") and "Locked".
    engine::TemplateRef categoryTemplate;
    /// Atlas of the categories' pictures, each named after its record's object name; shown in the
    /// item's child "Icon" when both exist. "" shows none.
    std::string categoryPictures;
    /// Solved levels of the item being added; 0 between items.
    int totalSolvedLevels = 0;

    /// Width the white bar slides over from 0 % to 100 %.
    static constexpr float kBarWidth = 563;

    /// Fills the list container with an item per category, in the order of "DATABASES".
    void BuildList();

  protected:
    /// Runs after CategoryControlOther has counted this load's totals (execution order).
    void Start() override { BuildList(); }

  private:
    void ShowPicture(engine::GameObject& item, const std::string& category);
    void AddItem(engine::GameObject& record, const Word_Database& db, engine::GameObject* container,
                 int language);
};
