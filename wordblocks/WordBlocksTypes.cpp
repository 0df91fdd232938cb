#include "wordblocks/WordBlocksTypes.h"

#include "engine/ClassValues.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "wordblocks/CategoryListItem.h"
#include "wordblocks/GameManager.h"
#include "wordblocks/LetterBoard.h"
#include "wordblocks/LetterTile.h"
#include "wordblocks/ScreenUIManager.h"
#include "wordblocks/WordBlocksBack.h"
#include "wordblocks/WordGrid.h"

void RegisterWordBlocksTypes(engine::TypeRegistry& registry) {
    engine::class_values::Add(&GameManager::ResetClassValues);
    registry.Register<LetterTile>("LetterTile")
        .Field("backgroundImage", &LetterTile::backgroundImage)
        .Field("letterText", &LetterTile::letterText)
        .Field("backgroundNormalColor", &LetterTile::backgroundNormalColor)
        .Field("backgroundSelectedColor", &LetterTile::backgroundSelectedColor)
        .Field("letterNormalColor", &LetterTile::letterNormalColor)
        .Field("letterSelectedColor", &LetterTile::letterSelectedColor)
        .Field("normalSprite", &LetterTile::normalSprite)
        .Field("selectedSprite", &LetterTile::selectedSprite);
    registry.Register<LetterBoard>("LetterBoard")
        .Field("uiCanvas", &LetterBoard::uiCanvas)
        .Field("letterTileContainer", &LetterBoard::letterTileContainer)
        .Field("tileTouchOffset", &LetterBoard::tileTouchOffset)
        .Field("tileSpacing", &LetterBoard::tileSpacing);
    registry.Register<WordGrid>("WordGrid")
        .Field("tileTemplate", &WordGrid::tileTemplate)
        .Field("tileContainer", &WordGrid::tileContainer)
        .Field("animationContainer", &WordGrid::animationContainer)
        .Field("tileSize", &WordGrid::tileSize)
        .Field("spaceBetweenLetters", &WordGrid::spaceBetweenLetters)
        .Field("spaceBetweenWords", &WordGrid::spaceBetweenWords)
        .Field("spaceBetweenRows", &WordGrid::spaceBetweenRows);
    registry.Register<CategoryListItem>("CategoryListItem")
        .Field("categoryText", &CategoryListItem::categoryText)
        .Field("infoText", &CategoryListItem::infoText)
        .Field("iconImage", &CategoryListItem::iconImage)
        .Field("completedImage", &CategoryListItem::completedImage)
        .Operation("OnClick", &CategoryListItem::OnClick);
    registry.Register<ScreenUIManager>("ScreenUIManager")
        .Field("letterBoard", &ScreenUIManager::letterBoard)
        .Field("categoryListContainer", &ScreenUIManager::categoryListContainer)
        .Field("categoryListItemTemplate", &ScreenUIManager::categoryListItemTemplate)
        .Field("topBarCategoryText", &ScreenUIManager::topBarCategoryText)
        .Field("topBarLevelText", &ScreenUIManager::topBarLevelText)
        .Field("topBarIconImage", &ScreenUIManager::topBarIconImage)
        .Field("selectedWordText", &ScreenUIManager::selectedWordText)
        .Field("hintButtonText", &ScreenUIManager::hintButtonText)
        .Field("transitionLevelScreen", &ScreenUIManager::transitionLevelScreen)
        .Field("completedCategoryText", &ScreenUIManager::completedCategoryText)
        .Field("completedLevelText", &ScreenUIManager::completedLevelText)
        .Field("completedIconImage", &ScreenUIManager::completedIconImage)
        .Field("plueOneHintText", &ScreenUIManager::plueOneHintText)
        .Field("screenTransitionSpeed", &ScreenUIManager::screenTransitionSpeed)
        .Field("screens", &ScreenUIManager::screens)
        .Operation("OnGameScreenBackButtonClicked", &ScreenUIManager::OnGameScreenBackButtonClicked);
    // The game manager starts after the screens' wake step and before anything reads its levels.
    registry.Register<GameManager>("GameManager", -100)
        .Field("letterBoard", &GameManager::letterBoard)
        .Field("wordGrid", &GameManager::wordGrid)
        .Field("screenUIManager", &GameManager::screenUIManager)
        .Field("letterTileTemplate", &GameManager::letterTileTemplate)
        .Field("startingHints", &GameManager::startingHints)
        .Field("categoryInfos", &GameManager::categoryInfos)
        // The shared content file names the list "categories"; it is merged in with "$include".
        .Field("categories", &GameManager::categoryInfos)
        .Field("boardFilesDirectory", &GameManager::boardFilesDirectory)
        .Operation("DisplayNextHint", &GameManager::DisplayNextHint)
        .Operation("AddHint", &GameManager::AddHint)
        .Operation("RestartBoard", &GameManager::RestartBoard)
        .Operation("shareScreenShot", &GameManager::shareScreenShot);
    registry.Register<WordBlocksBack>("WordBlocksBack")
        .Field("scene", &WordBlocksBack::scene)
        .Operation("Back", &WordBlocksBack::Back);
}
