#include "quiz/Game_Controller.h"

#include <algorithm>
#include <cctype>

#include "content/PlayerPrefsArray.h"
#include "content/Texts_Changer.h"
#include "engine/Animation.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Physics2D.h"
#include "engine/Rendering.h"
#include "engine/SceneLoader.h"
#include "engine/SettingsStore.h"
#include "engine/Utf8.h"
#include "engine/ui/Focus.h"
#include "quiz/PaidLetters.h"
#include "content/SpokenTexts.h"
#include "shell/DailyPuzzle.h"
#include "shell/DailyRecord.h"
#include "shell/LevelShare.h"
#include "shell/Pages.h"
#include "shell/RefreshQuizSelectionLevels.h"
#include "shell/Sounds.h"

using engine::Color;
using engine::GameObject;
using engine::Vector3;

bool Game_Controller::addCoinsLog = false;

namespace {

constexpr const char* kAlphabet[] = {"天", "地", "下", "有", "愛", "親", "情", "不", "百", "超",
                                     "才", "子", "太", "癢", "陽", "月", "亮", "的", "心", "星",
                                     "文", "武", "問", "家", "和", "玩", "萬", "想", "小", "大",
                                     "手", "國", "女", "難", "前", "後", "新"};

// True for a unit that is a Latin letter (ASCII or Latin-1 letters such as Ñ and Á).
bool IsLatinLetter(const std::string& unit) {
    if (unit.size() == 1) return std::isalpha(static_cast<unsigned char>(unit[0])) != 0;
    // Two-byte UTF-8 of U+00C0 to U+00FF, but not the signs × and ÷.
    if (unit.size() != 2 || static_cast<unsigned char>(unit[0]) != 0xC3) return false;
    const auto second = static_cast<unsigned char>(unit[1]);
    return second != 0x97 && second != 0xB7;
}

// Start x of a row, indexed by its length in units (1 to 11 and more).
constexpr float kStartX[] = {0,       0,     -0.247f, -0.496f, -0.741f, -0.992f,
                             -1.255f, -1.5f, -1.754f, -2.006f, -2.255f, -2.526f};
// The same with a slash, indexed by the longer row counting the slash (m of 0 or less → index 0).
constexpr float kStartXSlash[] = {0.274f,  0.274f, -0.007f, -0.286f, -0.571f, -0.842f,
                                  -1.135f, -1.4f,  -1.684f, -1.966f, -2.245f, -2.526f};
constexpr float kSlotStep = 0.505f;
constexpr float kOneRowY = -0.098f;
constexpr float kFirstRowY = 0.266f;
constexpr float kSecondRowY = -0.42f;
constexpr float kButtonRowY[] = {-1.36f, -2.11f, -2.87f};
constexpr Color kUsed{1, 1, 1, 0};
constexpr Color kRevealed{0.8f, 0.8f, 1, 0.9f};
constexpr Color kShadow{0, 0, 0, 0.4f};

GameObject* Child(GameObject* go, std::string_view path) {
    return go ? go->transform().Find(path) : nullptr;
}

engine::Collider2D* ColliderOf(GameObject* go) {
    return go ? go->GetComponent<engine::Collider2D>() : nullptr;
}

void SetSpriteColor(GameObject* go, Color c) {
    if (auto* s = go ? go->GetComponent<engine::SpriteRenderer>() : nullptr) s->color = c;
}

void SetLabelColor(GameObject* go, Color c) {
    if (auto* t = go ? go->GetComponent<engine::TextMesh>() : nullptr) t->color = c;
}

// The slot's or button's "Letter" and "Letter" / "LetterShadow" labels.
void SetLetterTexts(GameObject* go, const std::string& text) {
    Texts_Changer::SetText(Child(go, "Letter"), text);
    Texts_Changer::SetText(Child(go, "Letter/LetterShadow"), text);
}

std::string LevelWordNumber(engine::SettingsStore& store, int add) {
    return std::to_string(store.GetInt("levelWord", 0) + add);
}

}  // namespace

Game_Controller::Game_Controller()
    : allLetters(kPoolSize),
      alphabet(std::begin(kAlphabet), std::end(kAlphabet)),
      latinAlphabet(kLatinFillLetters.begin(), kLatinFillLetters.end()) {}

std::mt19937& Game_Controller::Rng() {
    static std::mt19937 rng{std::random_device{}()};
    return rng;
}

void Game_Controller::Seed(unsigned seed) {
    Rng().seed(seed);
}

int Game_Controller::Coins() {
    return engine().settings().GetInt("coinsPlayer", 0);
}

int Game_Controller::Language() {
    return engine().settings().GetInt("numberLanguae", 0);
}

GameObject* Game_Controller::SlotAt(int i) const {
    if (i < 0 || i >= static_cast<int>(instanciedAnswerFields.size())) return nullptr;
    return instanciedAnswerFields[i].get();
}

std::string Game_Controller::LetterOf(const GameObject* go) {
    return Texts_Changer::GetText(go ? go->transform().Find("Letter") : nullptr);
}

// --- set-up -----------------------------------------------------------------------------------------

void Game_Controller::StartLevel() {
    temp = Coins();
    GameObject* cam = Find("Main Camera");
    cameraObj = cam ? cam->ref() : engine::Ref<GameObject>();
    findObjectsOfVariables();
    if (!setImageAndWord()) return;

    units_ = engine::utf8::SplitUtf16Units(word);
    const int n = Units();
    separedWord.assign(n, "");
    instanciedButtons.assign(kPoolSize, {});
    instanciedAnswerFields.assign(n, {});
    if (n < kPoolSize) {
        SepareWord();
        veryLongWordCheck();
        AnswerFields();
        RestorePaidLetters();
    } else {
        engine::log::Error("ERROR IN WORD: #" + LevelWordNumber(engine().settings(), 1) +
                           ", THE WORD CAN'T CONTAIN MORE THAN 22 LETTERS");
    }
    RefreshBoardCoins();
    if (Word_Database* db = wordDB.get()) {
        // The hint buttons show a sign and a word; their price is said with them.
        for (const bool whole : {true, false})
            if (GameObject* hint = Find(whole ? "GAME/HelpSolveWord" : "GAME/HelpAddLetter"))
                engine::ui::SetAccessibleLabel(
                    *hint, spoken::HintButton(Language(), whole, whole ? db->coinsToSolveWord : db->coinsToShowOneLetter));
    }
}

void Game_Controller::findObjectsOfVariables() {
    GameObject* game = Find("GAME/CoinsInGame/TotalCoinsPlayer");
    GameObject* menu = Find("MENU/CoinsInGame-Menu/TotalCoinsPlayerMenu");
    GameObject* next = Find("ButtonNext");
    coinsPlayerGame = game ? game->ref() : engine::Ref<GameObject>();
    coinsPlayerMenu = menu ? menu->ref() : engine::Ref<GameObject>();
    buttonNext = next ? next->ref() : engine::Ref<GameObject>();
    if (!game) engine::log::Error("Game_Controller: no object \"GAME/CoinsInGame/TotalCoinsPlayer\"");
    if (!menu)
        engine::log::Error("Game_Controller: no object \"MENU/CoinsInGame-Menu/TotalCoinsPlayerMenu\"");
    if (!next) engine::log::Error("Game_Controller: no object \"ButtonNext\"");

    wordDB.reset();
    const std::string& category = RefreshQuizSelectionLevels::selectedCategory;
    // No category is chosen before the first visit of the category page: not an error.
    if (category.empty()) return;
    GameObject* record = Find("DATABASES/" + category);
    Word_Database* db = record ? record->GetComponent<Word_Database>() : nullptr;
    if (db) {
        wordDB = db->refAs<Word_Database>();
    } else {
        engine::log::Error("Game_Controller: no category record \"DATABASES/" + category + "\"");
    }
}

bool Game_Controller::setImageAndWord() {
    const int level = RefreshQuizSelectionLevels::levelSelected;
    if (level == -1) return true;
    Word_Database* db = wordDB.get();
    if (!db) {
        engine::log::Error("Game_Controller: level " + std::to_string(level) +
                           " chosen without a category record; building the default word");
        return true;
    }
    const std::string& category = db->gameObject()->name();
    if (level < 0 || level >= static_cast<int>(db->words_List.size())) {
        engine::log::Error("Game_Controller: category \"" + category + "\" has no level " +
                           std::to_string(level) + " (" + std::to_string(db->words_List.size()) + " levels)");
        return true;
    }

    const int language = Language();
    if (const auto* answers = db->AnswersOf(language)) {
        if (level < static_cast<int>(answers->size()) && (*answers)[level]) {
            word = *(*answers)[level];
        } else {
            engine::log::Error("Game_Controller: category \"" + category + "\" has no answer for level " +
                               std::to_string(level) + " in language " + std::to_string(language));
        }
    }

    std::shared_ptr<engine::Texture2D> texture = textureFromSprite(db->PictureOf(level, language));
    if (!texture) return false;
    GameObject* surface = Find("GAME/Image");
    auto* renderer = surface ? surface->GetComponent<engine::MeshRenderer>() : nullptr;
    if (renderer) {
        renderer->material.SetTexture("_MainTex", texture);
    } else {
        engine::log::Error("Game_Controller: no renderer on \"GAME/Image\" for the picture");
    }
    return true;
}

std::shared_ptr<engine::Texture2D> Game_Controller::textureFromSprite(
    const std::optional<engine::Sprite>& picture) {
    if (!picture || !picture->texture) {
        engine::log::Error("WORD WITHOUT IMAGE: Word #" + LevelWordNumber(engine().settings(), 0));
        return nullptr;
    }
    const engine::Sprite& s = *picture;
    if (static_cast<int>(s.rect.width) == s.texture->width()) return s.texture;
    const int w = static_cast<int>(s.rect.width);
    const int h = static_cast<int>(s.rect.height);
    if (w <= 0 || h <= 0) {
        engine::log::Error("Game_Controller: picture \"" + s.name + "\" has an empty rectangle");
        return nullptr;
    }
    auto texture = std::make_shared<engine::Texture2D>(w, h);
    texture->CopyPixelsFrom(*s.texture, static_cast<int>(s.rect.x), static_cast<int>(s.rect.y), w, h);
    texture->Apply();
    return texture;
}

void Game_Controller::SepareWord() {
    for (int i = 0; i < Units(); ++i) {
        separedWord[i] = units_[i];
        Xposition = i;
        CombineLetters();
    }
    ArraySpaceFilling();
    InstanciateButtons();
}

void Game_Controller::CombineLetters() {
    // Callers place at most 23 units, so a free slot always remains.
    if (std::none_of(allLetters.begin(), allLetters.end(), [](const auto& l) { return !l; })) {
        engine::log::Error("Game_Controller: the letter pool is full");
        return;
    }
    std::uniform_int_distribution<int> pick(0, kPoolSize - 1);
    int r = pick(Rng());
    while (allLetters[r]) r = pick(Rng());
    allLetters[r] = separedWord[Xposition];
}

void Game_Controller::ArraySpaceFilling() {
    const bool latin = std::any_of(units_.begin(), units_.end(), IsLatinLetter);
    const std::vector<std::string>& fill = latin ? latinAlphabet : alphabet;
    std::uniform_int_distribution<int> pick(0, static_cast<int>(fill.size()) - 1);
    for (auto& letter : allLetters) {
        if (!letter || *letter == " " || *letter == "/") {
            if (fill.empty()) {
                engine::log::Error(std::string("Game_Controller: no fill letters in ") +
                                   (latin ? "latinAlphabet" : "alphabet"));
                letter = "";
                continue;
            }
            letter = fill[pick(Rng())];
        }
    }
}

void Game_Controller::InstanciateButtons() {
    const Vector3 euler = transform().eulerAngles();
    for (int i = 0; i < kPoolSize; ++i) {
        const int row = i / 8;
        const int column = i % 8;
        const Vector3 place{-2.373f + 0.68f * static_cast<float>(column), kButtonRowY[row], 0};
        GameObject* button = Instantiate(buttonTemplate, place, euler);
        if (!button) continue;
        instanciedButtons[i] = button->ref();
        const std::string letter = allLetters[i].value_or("");
        button->SetName(letter + "_buttonLeter");
        Texts_Changer::SetText(Child(button, "Letter"), letter);
    }
    position = {0, 0};
}

void Game_Controller::veryLongWordCheck() {
    for (int i = 0; i < Units(); ++i) {
        if (units_[i] == "/" && !slashFounded) {
            slashFounded = true;
            positionSlash = i;
            ++lettersPressed;
        }
        if (units_[i] == " ") ++lettersPressed;
    }
    if (positionSlash >= 12) {
        engine::log::Error("ERROR IN WORD: #" + LevelWordNumber(engine().settings(), 1) +
                           ", YOU JUST CAN ADD AN SLASH '/' BEFORE OF THE LETTER 12 OF YOUR WORD.");
    }
}

void Game_Controller::AnswerFields() {
    const int n = Units();
    float x0 = 0;
    if (!slashFounded) {
        x0 = kStartX[std::clamp(n, 0, 11)];
    } else {
        const int m = std::max(positionSlash, n - positionSlash);
        x0 = kStartXSlash[std::clamp(m, 0, 11)];
    }
    position = {x0, (!slashFounded && n < 12) ? kOneRowY : kFirstRowY};
    const Vector3 euler = transform().eulerAngles();
    int slashes = 0;
    for (int i = 0; i < n; ++i) {
        const std::string& unit = units_[i];
        if (unit == "/") {
            ++slashes;
            position = {x0, kSecondRowY};
            if (slashes >= 2) engine::log::Error("YOU CAN'T HAVE MORE THAN 1 SLASH '/' IN THE WORD");
        }
        if (i == 11 && !slashFounded) position = {x0, kSecondRowY};
        if (unit != " " && unit != "/") {
            GameObject* slot = Instantiate(buttonAnswerTemplate, {position.x, position.y, 0}, euler);
            if (slot) {
                instanciedAnswerFields[i] = slot->ref();
                slot->SetName(unit + "_fieldAnswer");
            }
            position.x += kSlotStep;
        }
        if (unit == " ") position.x += kSlotStep;
    }
}

void Game_Controller::RefreshBoardCoins() {
    const std::string coins = std::to_string(Coins());
    Texts_Changer::SetText(coinsPlayerGame.get(), coins);
    Texts_Changer::SetText(coinsPlayerMenu.get(), coins);
    // The counter is read as one text with its coin mark, where the pill is drawn.
    for (GameObject* counter : {coinsPlayerGame.get(), coinsPlayerMenu.get()})
        if (GameObject* pill = counter ? counter->transform().parent() : nullptr)
            engine::ui::SetAccessibleLabel(*pill, spoken::CoinCount(Language(), Coins()));
}

int Game_Controller::TotalSolved() {
    int solved = 0;
    if (GameObject* dbs = Find("DATABASES"))
        for (const auto& child : dbs->children())
            if (auto* db = child->GetComponent<Word_Database>())
                for (bool s : db->solvedWords) solved += s ? 1 : 0;
    return solved;
}

void Game_Controller::AnnounceCategoriesOpened(int solvedBefore, int solvedAfter) {
    GameObject* dbs = Find("DATABASES");
    if (!dbs || solvedAfter <= solvedBefore) return;
    const int language = Language();
    for (const auto& child : dbs->children()) {
        auto* db = child->GetComponent<Word_Database>();
        if (!db) continue;
        const int needed = db->howManyQuizSolvedNeedToUnlock;
        if (needed <= solvedBefore || needed > solvedAfter) continue;
        const bool named = language >= 0 && language < static_cast<int>(db->nameOfCategory.size());
        engine().Announce(spoken::CategoryUnlocked(language, named ? db->nameOfCategory[language].value_or(child->name())
                                                                  : child->name()));
    }
}

// --- per frame --------------------------------------------------------------------------------------

void Game_Controller::Update() {
    if (temp != Coins()) {
        RefreshBoardCoins();
        temp = Coins();
    }
    ClicDetections();
    KeyboardEntry();
    ShowCoinsLogs();
}

namespace {
// Latin small letters typed for a capital answer (ASCII and Latin-1: ñ, accented vowels).
char32_t Capital(char32_t c) {
    if (c >= U'a' && c <= U'z') return c - 32;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
    return c;
}
}  // namespace

void Game_Controller::KeyboardEntry() {
    const auto& in = engine().input();
    for (const auto& k : in.keysDown())
        if (k.key == engine::Key::Backspace) typedKeys_.push_back("\b");
    std::vector<char32_t> typed;
    engine::utf8::Decode(in.typedText(), typed);
    for (char32_t c : typed) {
        std::string letter;
        engine::utf8::Append(letter, Capital(c));
        typedKeys_.push_back(letter);
    }
    auto* focus = engine().GetSystem<engine::ui::FocusSystem>();
    while (!typedKeys_.empty() && (!focus || !focus->busy())) {
        const std::string key = typedKeys_.front();
        typedKeys_.erase(typedKeys_.begin());
        if (GameObject* target = focus ? KeyTarget(key) : nullptr) focus->Press(*target);
    }
}

void Game_Controller::NameSlotsForScreenReaders() {
    auto* focus = engine().GetSystem<engine::ui::FocusSystem>();
    if (!focus) return;
    focus->namer = [this](const GameObject& go) -> std::optional<std::string> {
        int place = 0;
        for (const auto& ref : instanciedAnswerFields) {
            if (!ref) continue;
            ++place;
            if (ref.get() != &go) continue;
            const std::string letter = LetterOf(&go), n = std::to_string(place);
            if (Language() == 1) return "casilla " + n + (letter.empty() ? "" : ": " + letter);
            return "第 " + n + " 格" + (letter.empty() ? "" : "：" + letter);
        }
        return std::nullopt;
    };
}

void Game_Controller::OnDestroy() {
    if (auto* focus = engine().GetSystem<engine::ui::FocusSystem>()) focus->namer = nullptr;
}

GameObject* Game_Controller::KeyTarget(const std::string& key) const {
    if (win) return nullptr;
    const auto tappable = [&](GameObject* go) {
        auto* c = go ? ColliderOf(go) : nullptr;
        return c && c->enabled() && engine::ui::ControlOf(engine(), *go).has_value();
    };
    if (key == "\b") {
        for (int i = static_cast<int>(instanciedAnswerFields.size()) - 1; i >= 0; --i) {
            GameObject* slot = SlotAt(i);
            if (slot && !LetterOf(slot).empty() && tappable(slot)) return slot;
        }
        return nullptr;
    }
    for (const auto& ref : instanciedButtons)
        if (LetterOf(ref.get()) == key && tappable(ref.get())) return ref.get();
    return nullptr;
}

void Game_Controller::ClicDetections() {
    auto& input = engine().input();
    if (input.GetMouseButtonUp()) {
        engine::RaycastHit2D hit = pages::PointerHit(engine());
        if (GameObject* go = hit ? hit.gameObject() : nullptr) {
            const std::string name = go->name();
            if (name.find("buttonLeter") != std::string::npos) {
                if (!win) {
                    PlaceLetter(go);
                    ChecksWinOrLose();
                }
            } else if (name.find("fieldAnswer") != std::string::npos) {
                if (!win) TakeBack(go);
            } else if (name == "ButtonNext") {
                NextLevel();
            } else if (name == "ButtonOk" || name == "ButtonNo") {
                AnswerWindow(name);
                if (name == "ButtonOk") ChecksWinOrLose();
            }
        }
    }
    if (input.GetMouseButtonDown()) {
        engine::RaycastHit2D hit = pages::PointerHit(engine());
        GameObject* go = hit ? hit.gameObject() : nullptr;
        if (!go) return;
        const std::string name = go->name();
        if (name == "Image") return;
        if (name == "GoMenuButton") {
            CROneStepSharing();
        } else if (name == "HelpSolveWord" || name == "HelpAddLetter") {
            if (!win) OpenHintWindow(name);
        }
    }
}

void Game_Controller::PlaceLetter(GameObject* button) {
    for (int i = 0; i < Units(); ++i) {
        if (IsGap(i)) continue;
        GameObject* slot = SlotAt(i);
        if (!slot || !LetterOf(slot).empty()) continue;
        SetLetterTexts(slot, LetterOf(button));
        if (auto* c = ColliderOf(button)) c->SetEnabled(false);
        SetSpriteColor(button, kUsed);
        SetLabelColor(Child(button, "Letter"), kUsed);
        SetLabelColor(Child(button, "Letter/LetterShadow"), kUsed);
        ++lettersPressed;
        return;
    }
}

void Game_Controller::TakeBack(GameObject* slot) {
    for (const auto& ref : instanciedButtons) {
        GameObject* button = ref.get();
        auto* collider = ColliderOf(button);
        if (!collider || collider->enabled()) continue;
        const std::string letter = LetterOf(slot);
        if (LetterOf(button) != letter) continue;
        SetLetterTexts(slot, "");
        ShowWrongAnswer(false);
        collider->SetEnabled(true);
        SetSpriteColor(button, {1, 1, 1, 1});
        SetLabelColor(Child(button, "Letter"), {1, 1, 1, 1});
        SetLabelColor(Child(button, "Letter/LetterShadow"), kShadow);
        --lettersPressed;
    }
}

void Game_Controller::NextLevel() {
    if (DailyPuzzle::playing || LevelShare::challenge) {
        pages::MoveCameraAndReload(engine(), pages::kMenuX, "Game_Controller");
        return;
    }
    Word_Database* db = wordDB.get();
    int& level = RefreshQuizSelectionLevels::levelSelected;
    if (db && level + 1 < static_cast<int>(db->words_List.size())) {
        ++level;
    } else {
        if (!db) engine::log::Error("Game_Controller: next level without a category record");
        if (GameObject* cam = cameraObj.get()) {
            cam->transform().SetPosition({-11, 0, -10});
        } else {
            engine::log::Error("Game_Controller: no \"Main Camera\" to move to the level page");
        }
    }
    engine().ReloadScene();
}

void Game_Controller::ChecksWinOrLose() {
    const int n = Units();
    if (!win) {
        playerAnswerArray.assign(n, "");
        for (int i = 0; i < n; ++i) playerAnswerArray[i] = IsGap(i) ? units_[i] : LetterOf(SlotAt(i));
        playerAnswer.clear();
        for (const auto& s : playerAnswerArray) playerAnswer += s;
        if (playerAnswer == word) WinSteps();
    }
    if (win || n == 0) return;
    GameObject* last = SlotAt(n - 1);
    if (!last && !reportedNoLastSlot_) {
        reportedNoLastSlot_ = true;
        if (n >= kPoolSize) {
            engine::log::Error("Game_Controller: the answer \"" + word + "\" has " + std::to_string(n) +
                               " units, too many to build; the level has no answer slots");
        } else {
            engine::log::Error("Game_Controller: the answer \"" + word +
                               "\" ends with a space or a slash; a full answer is told by its count alone");
        }
    }
    // Without a slot at the end, lettersPressed == n still means every slot is filled.
    const bool lastFilled = !last || !LetterOf(last).empty();
    if (lastFilled && lettersPressed == n) WrongSteps();
}

void Game_Controller::WinSteps() {
    win = true;
    ShowWrongAnswer(false);
    Word_Database* db = wordDB.get();
    if (!db) {
        engine::log::Error("Game_Controller: solved without a category record; no reward");
        return;
    }
    auto& store = engine().settings();
    const int language = Language();
    const int level = RefreshQuizSelectionLevels::levelSelected;
    const std::string& category = db->gameObject()->name();

    GameObject* copy = Instantiate(congratulations);
    Texts_Changer::SetText(Child(copy, "TextCoins"), "+" + std::to_string(db->coinsWinedByWord));
    if (copy) {
        if (!db->showInfoLaterOfSolveWord) {
            if (GameObject* canvas = Child(copy, "Canvas")) Destroy(canvas);
            Destroy(copy, 5);
        } else {
            Texts_Changer::SetText(Child(copy, "Canvas/ButtonNext/Text"), db->UiText(language, 20));
            LevelShare::LabelRewardPanel(copy, language);
            if (const auto* infos = db->InfoTextsOf(language)) {
                if (level >= 0 && level < static_cast<int>(infos->size()) && (*infos)[level]) {
                    Texts_Changer::SetText(Child(copy, "Canvas/Text"), *(*infos)[level]);
                    // The backdrop covers the page: it reads as the panel's text.
                    if (GameObject* back = Child(copy, "Canvas/Back"))
                        engine::ui::SetAccessibleLabel(*back, *(*infos)[level], false, true);
                } else {
                    engine::log::Error("Game_Controller: category \"" + category +
                                       "\" has no info text for level " + std::to_string(level) +
                                       " in language " + std::to_string(language));
                }
            }
        }
    }

    GameObject* box = Find("GAME/BoxAnswer");
    if (auto* anim = box ? box->GetComponent<engine::Animation>() : nullptr)
        anim->Play("winAnswer");
    else
        engine::log::Error("Game_Controller: no animation on \"GAME/BoxAnswer\"");
    PlaySound(Clip::WinQuiz);

    if (GameObject* next = buttonNext.get()) {
        if (auto* c = ColliderOf(next)) c->SetEnabled(true);
        SetSpriteColor(next, {0, 0.7f, 0, 1});
        SetSpriteColor(Child(next, "Symbol"), {1, 1, 1, 1});
    }

    if (DailyPuzzle::playing) {
        // The daily pays by its day and leaves the level's flag and the category counts alone.
        const int paid = DailyPuzzle::PaySolve(engine());
        Texts_Changer::SetText(Child(copy, "TextCoins"), "+" + std::to_string(paid));
        if (paid > 0) addCoinsLog = true;
        engine().Announce(spoken::Solved(language, paid, Coins()));
        return;
    }
    if (LevelShare::challenge) {
        // A locked level played from a friend's link: kept as a challenge, paid nothing, no solved flag.
        LevelShare::RecordChallengeSolve(engine(), *db, level);
        Texts_Changer::SetText(Child(copy, "TextCoins"), "+0");
        return;
    }
    if (level < 0 || level >= static_cast<int>(db->solvedWords.size())) {
        engine::log::Error("Game_Controller: level " + std::to_string(level) + " of category \"" + category +
                           "\" has no solved flag; no reward");
        Texts_Changer::SetText(Child(copy, "TextCoins"), "+0");
        engine().Announce(spoken::Solved(language, 0, Coins()));
        return;
    }
    const bool firstSolve = !db->solvedWords[level];
    const int solvedBefore = TotalSolved();
    if (firstSolve) {
        store.SetInt("coinsPlayer", Coins() + db->coinsWinedByWord);
        addCoinsLog = true;
    } else {
        Texts_Changer::SetText(Child(copy, "TextCoins"), "+0");
    }
    db->solvedWords[level] = true;
    engine().Announce(spoken::Solved(language, firstSolve ? db->coinsWinedByWord : 0, Coins()));
    AnnounceCategoriesOpened(solvedBefore, TotalSolved());
    PlayerPrefsArray::SetBoolArray(store, "completedWords" + category, db->solvedWords);
    if (!paidKey_.empty()) paid_letters::Clear(store, paidKey_);

    const bool allSolved =
        std::all_of(db->solvedWords.begin(), db->solvedWords.end(), [](bool b) { return b; });
    if (!store.HasKey("allLevelsDone" + category) && allSolved) {
        Instantiate(congratsAllLevelsDone);
        store.SetInt("allLevelsDone" + category, 1);
    }
}

void Game_Controller::WrongSteps() {
    GameObject* box = Find("BoxAnswer");
    auto* anim = box ? box->GetComponent<engine::Animation>() : nullptr;
    // Play starts the clip from its beginning, so a repeated wrong answer restarts it.
    if (anim)
        anim->Play("loseAnswer");
    else
        engine::log::Error("Game_Controller: no animation on \"BoxAnswer\"");
    ShowWrongAnswer(true);
    PlaySound(Clip::ErrorWord);
    engine().Announce(spoken::WrongAnswer(Language()));
}

void Game_Controller::ShowWrongAnswer(bool show) {
    GameObject* go = Find("GAME/WrongAnswer");
    auto* label = go ? go->GetComponent<engine::TextMesh>() : nullptr;
    if (!label) {
        if (show) engine::log::Error("Game_Controller: no label \"GAME/WrongAnswer\" to say a wrong answer");
        return;
    }
    label->text = !show ? "" : Language() == 1 ? "❌ Respuesta incorrecta" : "❌ 答案不對";
}

// --- hints and coins --------------------------------------------------------------------------------

void Game_Controller::OpenHintWindow(const std::string& button) {
    Word_Database* db = wordDB.get();
    if (!db) {
        engine::log::Error("Game_Controller: a hint without a category record");
        return;
    }
    GameObject* window = Instantiate(AreYouSureWindow);
    if (!window) return;
    window->transform().SetEulerAngles(transform().eulerAngles());
    if (Texts_Changer::windowOkText)
        Texts_Changer::SetText(Child(window, "TextOk"), *Texts_Changer::windowOkText);
    if (Texts_Changer::windowNoText)
        Texts_Changer::SetText(Child(window, "TextNo"), *Texts_Changer::windowNoText);

    const int balance = Coins();
    const bool whole = button == "HelpSolveWord";
    const int price = whole ? db->coinsToSolveWord : db->coinsToShowOneLetter;
    const int language = Language();
    engine().Announce(spoken::HintOffer(language, whole, price, balance));
    if (balance < price) {
        Texts_Changer::SetText(Child(window, "TextInfo"), db->UiText(language, 9));
        if (GameObject* no = Child(window, "ButtonNo")) Destroy(no);
        if (GameObject* no = Child(window, "TextNo")) Destroy(no);
        for (const char* name : {"ButtonOk", "TextOk"}) {
            if (GameObject* ok = Child(window, name)) {
                const Vector3 p = ok->transform().position();
                ok->transform().SetPosition({0, p.y, p.z});
            }
        }
    } else {
        Texts_Changer::SetText(Child(window, "TextInfo"), db->UiText(language, whole ? 3 : 4) + "\n(-" +
                                                              std::to_string(price) + " " +
                                                              db->UiText(language, 5) + ")");
    }
    // The buttons' captions are texts beside them; the backdrop reads as the window's question.
    for (const auto& [name, caption] : {std::pair{"ButtonOk", "TextOk"}, std::pair{"ButtonNo", "TextNo"}})
        if (GameObject* b = Child(window, name))
            engine::ui::SetAccessibleLabel(*b, Texts_Changer::GetText(Child(window, caption)));
    if (GameObject* back = Child(window, "Back"))
        engine::ui::SetAccessibleLabel(*back, Texts_Changer::GetText(Child(window, "TextInfo")), false, true);
    buttonClicked = button;
}

void Game_Controller::AnswerWindow(const std::string& button) {
    if (button == "ButtonOk") {
        if (buttonClicked == "HelpSolveWord") HelpSolveWord();
        if (buttonClicked == "HelpAddLetter") HelpAddLetter();
    }
    if (GameObject* window = Find("AreYouSureWindow(Clone)")) Destroy(window);
}

void Game_Controller::HelpSolveWord() {
    Word_Database* db = wordDB.get();
    if (!db || Coins() < db->coinsToSolveWord) return;
    const int n = Units();
    // A level whose set-up stopped (no picture, an answer too long) has no slots: sell nothing.
    bool slots = n > 0;
    for (int i = 0; i < n && slots; ++i) slots = IsGap(i) || SlotAt(i);
    if (!slots) {
        engine::log::Error("Game_Controller: the level has no answer slots to reveal");
        return;
    }
    PlaySound(Clip::BuyHelp);
    for (int i = 0; i < n; ++i)
        if (!IsGap(i)) SetLetterTexts(SlotAt(i), units_[i]);
    engine().settings().SetInt("coinsPlayer", Coins() - db->coinsToSolveWord);
    daily_record::CountHintBought(engine().settings(), db->coinsToSolveWord);
    engine().Announce(spoken::HintBought(Language(), db->coinsToSolveWord, Coins()));
    quitCoinsLog = true;
}

void Game_Controller::HelpAddLetter() {
    Word_Database* db = wordDB.get();
    const int n = Units();
    if (!db || n == 0) return;
    std::uniform_int_distribution<int> pick(0, n - 1);
    for (;;) {
        if (lettersPressed >= n) return;
        // A count that lags behind full slots (a second slash) would otherwise never end the loop.
        bool anyEmpty = false;
        for (int i = 0; i < n && !anyEmpty; ++i)
            anyEmpty = !IsGap(i) && SlotAt(i) && LetterOf(SlotAt(i)).empty();
        if (!anyEmpty) return;
        if (Coins() < db->coinsToShowOneLetter) return;
        PlaySound(Clip::BuyHelp);
        const int r = pick(Rng());
        GameObject* slot = SlotAt(r);
        if (IsGap(r) || !slot || !LetterOf(slot).empty()) continue;

        RevealLetter(r);
        auto& store = engine().settings();
        store.SetInt("coinsPlayer", Coins() - db->coinsToShowOneLetter);
        daily_record::CountHintBought(store, db->coinsToShowOneLetter);
        engine().Announce(spoken::HintBought(Language(), db->coinsToShowOneLetter, Coins()));
        if (!paidKey_.empty()) {
            paidPositions_.push_back(r);
            paid_letters::Write(store, paidKey_, paidPositions_);
        }
        ChecksWinOrLose();
        quitCoinsLog = true;
        return;
    }
}

void Game_Controller::RevealLetter(int r) {
    GameObject* slot = SlotAt(r);
    const std::string& letter = units_[r];
    SetLetterTexts(slot, letter);
    if (auto* c = ColliderOf(slot)) c->SetEnabled(false);
    SetSpriteColor(slot, kRevealed);
    for (const auto& ref : instanciedButtons) {
        GameObject* button = ref.get();
        auto* c = ColliderOf(button);
        if (!c || !c->enabled() || LetterOf(button) != letter) continue;
        SetSpriteColor(button, kRevealed);
        c->SetEnabled(false);
        break;
    }
    ++lettersPressed;
}

void Game_Controller::RestorePaidLetters() {
    paidKey_.clear();
    paidPositions_.clear();
    Word_Database* db = wordDB.get();
    const int level = RefreshQuizSelectionLevels::levelSelected;
    if (!db || level < 0) return;
    paidKey_ = paid_letters::Key(db->gameObject()->name(), level, Language());
    for (int r : paid_letters::Read(engine().settings(), paidKey_, Units())) {
        GameObject* slot = SlotAt(r);
        if (IsGap(r) || !slot || !LetterOf(slot).empty()) continue;
        RevealLetter(r);
        paidPositions_.push_back(r);
    }
}

void Game_Controller::ShowCoinsLogs() {
    bool* requests[] = {&addCoinsLog, &quitCoinsLog};
    for (bool* request : requests) {
        if (!*request) continue;
        *request = false;
        GameObject* coin = Find("GAME/CoinsInGame/Coin");
        if (!coin) {
            engine::log::Error("Game_Controller: no object \"GAME/CoinsInGame/Coin\" for the coin effect");
            continue;
        }
        const Vector3 p = coin->transform().position();
        if (GameObject* effect = Instantiate(particleCoins, {p.x, p.y, -3.07f}, transform().eulerAngles()))
            Destroy(effect, 3);
    }
}

void Game_Controller::CROneStepSharing() {
    InvokeAtEndOfFrame([] {});
}

void Game_Controller::PlaySound(Clip clip) {
    if (engine().settings().GetInt("sounds", 0) != 1) return;
    Sounds* sounds = cameraObj ? cameraObj->GetComponent<Sounds>() : nullptr;
    if (!sounds) {
        engine::log::Error("Game_Controller: no Sounds on \"Main Camera\"");
        return;
    }
    switch (clip) {
        case Clip::BuyHelp:
            sounds->PlayOnce(sounds->buyHelp);
            break;
        case Clip::ErrorWord:
            sounds->PlayOnce(sounds->errorWord);
            engine().Vibrate(kWrongPulseMs);
            break;
        case Clip::WinQuiz:
            sounds->PlayOnce(sounds->winQuiz);
            engine().Vibrate(kSolvePulseMs);
            break;
    }
}
