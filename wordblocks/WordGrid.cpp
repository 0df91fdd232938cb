#include "wordblocks/WordGrid.h"

#include <sstream>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Utf8.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "wordblocks/GameManager.h"
#include "wordblocks/LetterTile.h"

using engine::GameObject;
using engine::ui::LayoutElement;
using engine::ui::RectTransform;

void WordGrid::Initialize() {
    tilePool_ = ObjectPool(engine(), tileTemplate, 25, gameObject());
    allGridTiles_.clear();
    currentWords_.clear();
    rowObjects_.clear();
    SetupTileContainer();
}

void WordGrid::SetupTileContainer() {
    RectTransform* rt = tileContainer.get();
    if (!rt) {
        engine::log::Error("[WordGrid] No tileContainer");
        return;
    }
    GameObject* go = rt->gameObject();
    auto* v = go->GetComponent<engine::ui::VerticalLayoutGroup>();
    if (!v) v = go->AddComponent<engine::ui::VerticalLayoutGroup>();
    v->spacing = spaceBetweenRows;
    v->childControlWidth = true;
    v->childControlHeight = true;
    v->childForceExpandWidth = true;
    v->childForceExpandHeight = false;
    auto* fit = go->GetComponent<engine::ui::ContentSizeFitter>();
    if (!fit) fit = go->AddComponent<engine::ui::ContentSizeFitter>();
    fit->horizontalFit = engine::ui::ContentSizeFitter::FitMode::Unconstrained;
    fit->verticalFit = engine::ui::ContentSizeFitter::FitMode::PreferredSize;
}

GameObject* WordGrid::CreateNewTileRow() {
    GameObject* row = engine().CreateObject("tile_row");
    row->AddComponent<RectTransform>();
    row->transform().SetParent(tileContainer ? tileContainer->gameObject() : gameObject(), false);
    auto* h = row->AddComponent<engine::ui::HorizontalLayoutGroup>();
    h->childAlignment = engine::TextAnchor::MiddleCenter;
    h->spacing = spaceBetweenLetters;
    h->childForceExpandWidth = false;
    h->childForceExpandHeight = false;
    rowObjects_.push_back(row->ref());
    return row;
}

void WordGrid::AddTileLayoutElement(GameObject* obj) {
    auto* le = obj->AddComponent<LayoutElement>();
    le->preferredWidth = tileSize;
    le->preferredHeight = tileSize;
}

void WordGrid::Setup(const BoardState& boardState) {
    Reset();
    GameObject* row = CreateNewTileRow();
    float rowWidth = 0;
    bool first = true;
    const float containerWidth = tileContainer ? tileContainer->rect().width : 0;
    for (const auto& word : boardState.words) {
        const std::u16string units = engine::utf8::ToUtf16(word);
        const float len = static_cast<float>(units.size());
        float w = tileSize * len + spaceBetweenLetters * (len - 1);
        if (!first) w += spaceBetweenWords;
        if (rowWidth + w <= containerWidth) {
            if (!first) {
                GameObject* gap = engine().CreateObject("word_space");
                gap->AddComponent<RectTransform>();
                auto* le = gap->AddComponent<LayoutElement>();
                le->preferredWidth = spaceBetweenWords;
                gap->transform().SetParent(row, false);
            }
        } else if (!first) {
            row = CreateNewTileRow();
            rowWidth = 0;
        } else {
            std::ostringstream size;
            size << tileSize;
            engine::log::Warning("The word \"" + word +
                                 "\" is to large to fit in the tileContainer using a size of " + size.str());
        }
        std::vector<GridTile> tiles;
        for (char16_t letter : units) {
            GameObject* slot = tilePool_.GetObject();
            if (!slot) continue;
            slot->transform().SetParent(row, false);
            slot->transform().localScale = {1, 1, 1};
            slot->SetActive(true);
            if (!slot->GetComponent<LayoutElement>()) AddTileLayoutElement(slot);
            GridTile g;
            g.gridTileObject = slot->ref();
            g.letter = letter;
            tiles.push_back(g);
        }
        allGridTiles_[word] = std::move(tiles);
        currentWords_.push_back(word);
        rowWidth += w;
        first = false;
    }
    for (size_t i = 0; i < boardState.foundWords.size() && i < currentWords_.size(); ++i)
        if (boardState.foundWords[i])
            for (auto& g : allGridTiles_[currentWords_[i]]) DisplayLetter(g);
    for (const auto& [wi, li] : boardState.hintLettersShown) {
        if (wi < 0 || wi >= static_cast<int>(currentWords_.size())) {
            engine::log::Warning("[WordGrid] Hint letter of word " + std::to_string(wi) +
                                 " is off the board");
            continue;
        }
        auto& tiles = allGridTiles_[currentWords_[wi]];
        if (li < 0 || li >= static_cast<int>(tiles.size())) {
            engine::log::Warning("[WordGrid] Hint letter " + std::to_string(li) + " is off the word \"" +
                                 currentWords_[wi] + "\"");
            continue;
        }
        DisplayLetter(tiles[li]);
    }
}

void WordGrid::DisplayLetter(GridTile& gridTile) {
    if (gridTile.displayed) return;
    GameManager* gm = GameManager::Instance();
    LetterTile* tile = gm ? gm->GetLetterTileInstance() : nullptr;
    GameObject* slot = gridTile.gridTileObject.get();
    if (!tile || !slot) return;
    tile->SetLetterText(gridTile.letter);
    tile->SetSelected(false);
    tile->gameObject()->SetActive(true);
    gridTile.letterTileObject = tile->gameObject()->ref();
    gridTile.displayed = true;
    GameObject* holder = engine().CreateObject("letter_tile_container");
    holder->AddComponent<RectTransform>();
    AddTileLayoutElement(holder);
    holder->transform().SetParent(slot->parent(), false);
    holder->transform().SetSiblingIndex(slot->transform().GetSiblingIndex());
    slot->SetActive(false);
    auto* tileRt = tile->GetComponent<RectTransform>();
    const float tw = tileRt ? tileRt->rect().width : 0;
    const float s = tw > 0 ? tileSize / tw : 1.0f;
    GameObject* go = tile->gameObject();
    go->transform().localScale = {s, s, 1};
    go->transform().localPosition = {0, 0, 0};
    go->transform().SetParent(holder, false);
}

void WordGrid::FoundWord(const std::string& word, const std::vector<LetterTile*>& letterTiles,
                         Tween::OnTweenFinished onTweenFinished) {
    auto it = allGridTiles_.find(word);
    if (it == allGridTiles_.end()) {
        engine::log::Error("There is no word \"" + word + "\" on the WordGrid. Hidding the GameTiles.");
        for (auto* t : letterTiles)
            if (t) t->gameObject()->SetActive(false);
        return;
    }
    for (size_t i = 0; i < letterTiles.size() && i < it->second.size(); ++i) {
        GridTile& g = it->second[i];
        g.displayed = true;
        GameObject* target = g.letterTileObject ? g.letterTileObject.get() : g.gridTileObject.get();
        auto* targetRt = target ? target->GetComponent<RectTransform>() : nullptr;
        auto* tileRt = letterTiles[i] ? letterTiles[i]->GetComponent<RectTransform>() : nullptr;
        TransitionAnimateOver(tileRt, targetRt, i == 0 ? onTweenFinished : Tween::OnTweenFinished());
    }
}

void WordGrid::TransitionAnimateOver(RectTransform* letterTile, RectTransform* target,
                                     Tween::OnTweenFinished onTweenFinished) {
    if (!letterTile || !target) {
        engine::log::Error("[WordGrid] A found letter or its slot has no RectTransform");
        return;
    }
    GameObject* tile = letterTile->gameObject();
    tile->transform().SetParent(animationContainer ? animationContainer->gameObject() : gameObject(), true);
    // Sizes on screen: rectangle sizes times the world scale of each object.
    const engine::Vector3 tileScale = tile->transform().lossyScale();
    const engine::Vector3 targetScale = target->gameObject()->transform().lossyScale();
    const float tw = letterTile->rect().width * tileScale.x, th = letterTile->rect().height * tileScale.y;
    const float gw = target->rect().width * targetScale.x, gh = target->rect().height * targetScale.y;
    const engine::Vector3 from = tile->transform().position();
    const engine::Vector3 to = target->gameObject()->transform().position();
    const float sx = tile->transform().localScale.x, sy = tile->transform().localScale.y;
    using TS = Tween::TweenStyle;
    using LT = Tween::LoopType;
    Tween::ScaleX(tile, TS::EaseOut, sx, tw > 0 ? sx * gw / tw : sx, 300, LT::None);
    Tween::ScaleY(tile, TS::EaseOut, sy, th > 0 ? sy * gh / th : sy, 300, LT::None);
    Tween::PositionX(tile, TS::EaseOut, from.x, to.x, 300, false, LT::None);
    Tween* y = Tween::PositionY(tile, TS::EaseOut, from.y, to.y, 300, false, LT::None);
    if (y) y->SetFinishCallback(std::move(onTweenFinished), Tween::BundleObjects{});
}

bool WordGrid::DisplayNextHint(int32_t& nextHintIndex, int32_t& wordIndex, int32_t& letterIndex) {
    const int c = static_cast<int>(currentWords_.size());
    // Reduced first, so that counting on from an index near the integer limit cannot overflow.
    const int start = c > 0 ? (nextHintIndex % c + c) % c : 0;
    for (int i = 0; i < c; ++i) {
        const int w = (start + i) % c;
        auto& tiles = allGridTiles_[currentWords_[w]];
        for (size_t j = 0; j < tiles.size(); ++j) {
            if (tiles[j].displayed) continue;
            DisplayLetter(tiles[j]);
            nextHintIndex = (w + 1) % c;
            wordIndex = w;
            letterIndex = static_cast<int32_t>(j);
            return true;
        }
    }
    wordIndex = -1;
    letterIndex = -1;
    return false;
}

void WordGrid::Reset() {
    for (auto& [word, tiles] : allGridTiles_) {
        for (auto& g : tiles) {
            if (auto* slot = g.gridTileObject.get()) {
                slot->SetActive(false);
                slot->transform().SetParent(gameObject(), true);
            }
            if (auto* lt = g.letterTileObject.get()) {
                lt->SetActive(false);
                lt->transform().SetParent(gameObject(), true);
            }
        }
    }
    for (const auto& r : rowObjects_)
        if (auto* go = r.get()) engine().Destroy(go);
    rowObjects_.clear();
    allGridTiles_.clear();
    currentWords_.clear();
}
