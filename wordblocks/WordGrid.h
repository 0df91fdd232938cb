#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Ref.h"
#include "engine/ui/RectTransform.h"
#include "wordblocks/BoardState.h"
#include "wordblocks/ObjectPool.h"
#include "wordblocks/Tween.h"

namespace engine::ui {
class RectTransform;
}
class LetterTile;

/// Rows of answer slots above the letter board, one group per word; found words fly into them and
/// hints reveal single letters.
class WordGrid : public engine::Component {
  public:
    /// One answer slot.
    struct GridTile {
        engine::Ref<engine::GameObject> gridTileObject;
        engine::Ref<engine::GameObject> letterTileObject;
        bool displayed = false;
        char16_t letter = 0;
    };

    engine::TemplateRef tileTemplate;
    engine::Ref<engine::ui::RectTransform> tileContainer;
    engine::Ref<engine::ui::RectTransform> animationContainer;
    float tileSize = 60;
    float spaceBetweenLetters = 10;
    float spaceBetweenWords = 40;
    float spaceBetweenRows = 10;

    /// Creates the slot pool (25 in advance) and the container's layout; once, at start-up.
    void Initialize();
    /// Builds the rows of a board state and shows its found words and hint letters.
    void Setup(const BoardState& boardState);
    /// Flies the word's letter tiles (in selection order) into its slots; onTweenFinished runs when the
    /// first letter lands.
    void FoundWord(const std::string& word, const std::vector<LetterTile*>& letterTiles,
                   Tween::OnTweenFinished onTweenFinished);
    /// Reveals the first hidden letter of the next word in turn from nextHintIndex; false (and -1, -1)
    /// when every letter shows.
    bool DisplayNextHint(int32_t& nextHintIndex, int32_t& wordIndex, int32_t& letterIndex);
    void Reset();

    const std::vector<std::string>& currentWords() const { return currentWords_; }
    const std::map<std::string, std::vector<GridTile>>& allGridTiles() const { return allGridTiles_; }
    const std::vector<engine::Ref<engine::GameObject>>& rowObjects() const { return rowObjects_; }

  private:
    void SetupTileContainer();
    engine::GameObject* CreateNewTileRow();
    void AddTileLayoutElement(engine::GameObject* obj);
    void DisplayLetter(GridTile& gridTile);
    void TransitionAnimateOver(engine::ui::RectTransform* letterTile, engine::ui::RectTransform* target,
                               Tween::OnTweenFinished onTweenFinished);
    ObjectPool tilePool_;
    std::vector<std::string> currentWords_;
    std::map<std::string, std::vector<GridTile>> allGridTiles_;
    std::vector<engine::Ref<engine::GameObject>> rowObjects_;
};
