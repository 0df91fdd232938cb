#include "shell/ShellTypes.h"

#include "engine/ClassValues.h"
#include "engine/TypeRegistry.h"
#include "shell/AdmobBanner.h"
#include "shell/BackButtonExit.h"
#include "shell/Buttons.h"
#include "shell/CategoryControlOther.h"
#include "shell/DailyGift.h"
#include "shell/DailyPuzzle.h"
#include "shell/FirstRunGuide.h"
#include "shell/LevelShare.h"
#include "shell/Menu.h"
#include "shell/PlayerSettings.h"
#include "shell/RefreshQuizSelectionLevels.h"
#include "shell/SelectCategory.h"
#include "shell/Stats.h"
#include "engine/ui/Graphic.h"
#include "shell/TurnYourPhone.h"
#include "shell/ViewportFit.h"

void RegisterShellTypes(engine::TypeRegistry& registry) {
    engine::class_values::Add([] {
        RefreshQuizSelectionLevels::selectedCategory.clear();
        RefreshQuizSelectionLevels::levelSelected = -1;
        AdmobBanner::ResetClassValues();
        AspectUtility::wantedAspectRatio = AspectUtility::kStartAspectRatio;
        AspectUtility::cam.reset();
        AspectUtility::backgroundCam.reset();
        CategoryControlOther::totalSolvedWords = 0;
        DailyPuzzle::ResetClassValues();
        LevelShare::ResetClassValues();
        player_settings::ResetClassValues();
        FirstRunGuide::showOnFirstStart = false;
        TurnYourPhone::showing = false;
    });
    registry.Register<Menu>("Menu")
        .Field("languageButton", &Menu::languageButton)
        .Field("obscuredBackGround", &Menu::obscuredBackGround)
        .Field("coinsByLikeFb", &Menu::coinsByLikeFb)
        .Field("urlFbPage", &Menu::urlFbPage)
        .Field("urlWebPage", &Menu::urlWebPage)
        .Operation("CloseLanguages", &Menu::CloseLanguages)
        .Operation("LoadLanguage", &Menu::LoadLanguage);
    registry.Register<MenuSettings>("MenuSettings")
        .Field("panelTemplate", &MenuSettings::panelTemplate)
        .Field("panelPosition", &MenuSettings::panelPosition);
    // The totals are counted before the list reads them for its locks.
    registry.Register<CategoryControlOther>("CategoryControlOther", -1);
    registry.Register<SelectCategory>("SelectCategory")
        .Field("categoryTemplate", &SelectCategory::categoryTemplate)
        .Field("categoryPictures", &SelectCategory::categoryPictures);
    registry.Register<RefreshQuizSelectionLevels>("RefreshQuizSelectionLevels")
        .Field("levelImageTemplate", &RefreshQuizSelectionLevels::levelImageTemplate)
        .Operation("refreshQuizLevels", &RefreshQuizSelectionLevels::refreshQuizLevels)
        .Operation("selectedThisObjectName", &RefreshQuizSelectionLevels::selectedThisObjectName)
        .Operation("setLevelSelected", &RefreshQuizSelectionLevels::setLevelSelected);
    registry.Register<Buttons>("Buttons")
        .Operation("GoToLevels", &Buttons::GoToLevels)
        .Operation("GoToCategories", &Buttons::GoToCategories)
        .Operation("GoToMenu", &Buttons::GoToMenu);
    registry.Register<NextQuiz>("NextQuiz").Operation("nextQuizScene", &NextQuiz::nextQuizScene);
    registry.Register<SameTextThatParent>("SameTextThatParent");
    registry.Register<AdmobBanner>("AdmobBanner");
    registry.Register<BackButtonExit>("BackButtonExit");
    registry.Register<RateMore>("RateMore")
        .Operation("rate", &RateMore::rate)
        .Operation("more", &RateMore::more);
    registry.Register<ToggleMusic>("ToggleMusic").Operation("back", &ToggleMusic::back);
    registry.Register<DailyPuzzle>("DailyPuzzle").Field("dailyReward", &DailyPuzzle::dailyReward);
    registry.Register<LevelShare>("LevelShare");
    registry.Register<Stats>("Stats");
    registry.Register<DailyGift>("DailyGift");
    registry.Register<FirstRunGuide>("FirstRunGuide");
    registry.Register<AspectUtility>("AspectUtility")
        .Field("_wantedAspectRatio", &AspectUtility::_wantedAspectRatio);
    // Before every other update: it swallows the taps that its screen covers.
    registry.Register<TurnYourPhone>("TurnYourPhone", -1000)
        .Field("captions", &TurnYourPhone::captions)
        .Field("screen", &TurnYourPhone::screen)
        .Field("caption", &TurnYourPhone::caption);
    registry.Register<PageFrame>("PageFrame").Field("designSize", &PageFrame::designSize);
    registry.Register<ViewAnchor>("ViewAnchor")
        .Field("edge", &ViewAnchor::edge)
        .Field("stretchHeight", &ViewAnchor::stretchHeight)
        .Field("stretchWidth", &ViewAnchor::stretchWidth)
        .Field("designHalfHeight", &ViewAnchor::designHalfHeight)
        .Field("designHalfWidth", &ViewAnchor::designHalfWidth);
}
