#include "content/ContentTypes.h"

#include "content/NewPPrefs.h"
#include "content/PPA.h"
#include "content/PPP.h"
#include "content/PlayerPrefsArray.h"
#include "content/Texts_Changer.h"
#include "content/Word_Database.h"
#include "engine/ClassValues.h"
#include "engine/TypeRegistry.h"

void RegisterContentTypes(engine::TypeRegistry& registry) {
    engine::class_values::Add([] {
        Texts_Changer::wordsDB.reset();
        Texts_Changer::windowOkText.reset();
        Texts_Changer::windowNoText.reset();
        Word_Database::ResetClassValues();
    });
    // uiTextsLang and solvedWords are not scene fields: the table is built in, the flags are stored.
    registry.Register<Word_Database>("Word_Database")
        .Field("howManyQuizSolvedNeedToUnlock", &Word_Database::howManyQuizSolvedNeedToUnlock)
        .Field("nameOfCategory", &Word_Database::nameOfCategory)
        .Field("words_List", &Word_Database::words_List)
        .Field("image", &Word_Database::image)
        .Field("image_language1", &Word_Database::image_language1)
        .Field("coinsWinedByWord", &Word_Database::coinsWinedByWord)
        .Field("coinsToShowOneLetter", &Word_Database::coinsToShowOneLetter)
        .Field("coinsToSolveWord", &Word_Database::coinsToSolveWord)
        .Field("startWithCoins", &Word_Database::startWithCoins)
        .Field("showInfoLaterOfSolveWord", &Word_Database::showInfoLaterOfSolveWord)
        .Field("languagesName", &Word_Database::languagesName)
        .Field("language1", &Word_Database::language1)
        .Field("language2", &Word_Database::language2)
        .Field("language3", &Word_Database::language3)
        .Field("language4", &Word_Database::language4)
        .Field("language5", &Word_Database::language5)
        .Field("language6", &Word_Database::language6)
        .Field("language7", &Word_Database::language7)
        .Field("language8", &Word_Database::language8)
        .Field("language9", &Word_Database::language9)
        .Field("language10", &Word_Database::language10)
        .Field("language11", &Word_Database::language11)
        .Field("language12", &Word_Database::language12)
        .Field("language13", &Word_Database::language13)
        .Field("language1_otherTitle", &Word_Database::language1_otherTitle)
        .Field("languageInfoWord0", &Word_Database::languageInfoWord0)
        .Field("languageInfoWord1", &Word_Database::languageInfoWord1)
        .Field("languageInfoWord2", &Word_Database::languageInfoWord2)
        .Field("languageInfoWord3", &Word_Database::languageInfoWord3)
        .Field("languageInfoWord4", &Word_Database::languageInfoWord4)
        .Field("languageInfoWord5", &Word_Database::languageInfoWord5)
        .Field("languageInfoWord6", &Word_Database::languageInfoWord6)
        .Field("languageInfoWord7", &Word_Database::languageInfoWord7)
        .Field("languageInfoWord8", &Word_Database::languageInfoWord8)
        .Field("languageInfoWord9", &Word_Database::languageInfoWord9)
        .Field("languageInfoWord10", &Word_Database::languageInfoWord10)
        .Field("languageInfoWord11", &Word_Database::languageInfoWord11)
        .Field("languageInfoWord12", &Word_Database::languageInfoWord12)
        .Field("languageInfoWord13", &Word_Database::languageInfoWord13);
    registry.Register<Texts_Changer>("Texts_Changer");
    registry.Register<NewPPrefs>("NewPPrefs");
    registry.Register<PlayerPrefsArray>("PlayerPrefsArray");
    registry.Register<PPP>("PPP");
    registry.Register<PPA>("PPA");
}
