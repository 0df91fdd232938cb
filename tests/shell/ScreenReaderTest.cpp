#include <algorithm>

#include "ShellFixture.h"
#include "engine/Physics2D.h"
#include "engine/Utf8.h"
#include "engine/ui/Focus.h"

namespace {

using Role = engine::AccessibleControl::Role;

struct ScreenReaderRun : ShellRun {
    ScreenReaderRun() { h.backend().showsControls = true; }
    /// A tap at the centre of a control as the screen stands, then the page's slide.
    void TapControl(const std::string& path, float settle = 1.0f) {
        engine::GameObject* go = Find(path);
        ASSERT_NE(go, nullptr) << path;
        const auto c = engine::ui::ControlOf(e(), *go);
        ASSERT_TRUE(c) << path << " takes no tap";
        h.TapScreen({c->screen.x + c->screen.width / 2, c->screen.y + c->screen.height / 2});
        h.StepSeconds(settle);
    }
    Game_Controller& Level() { return *Find("Game_Controller")->GetComponent<Game_Controller>(); }
    /// Fills the empty slots in order with the given letters, each from the first free button with it.
    void Spell(const std::vector<std::string>& letters) {
        Game_Controller& gc = Level();
        size_t next = 0;
        for (const auto& slot : gc.instanciedAnswerFields) {
            if (!slot || !Texts_Changer::GetText(slot->transform().Find("Letter")).empty()) continue;
            if (next >= letters.size()) return;
            const std::string& letter = letters[next++];
            for (const auto& b : gc.instanciedButtons) {
                auto* c = b->GetComponent<engine::Collider2D>();
                if (c && c->enabled() && Texts_Changer::GetText(b->transform().Find("Letter")) == letter) {
                    TapObject(b.get());
                    break;
                }
            }
        }
    }
    /// The answer's letters, slot by slot, of the slots still empty.
    std::vector<std::string> Missing() {
        Game_Controller& gc = Level();
        const auto units = engine::utf8::SplitUtf16Units(gc.word);
        std::vector<std::string> out;
        for (size_t i = 0; i < units.size() && i < gc.instanciedAnswerFields.size(); ++i) {
            const auto& slot = gc.instanciedAnswerFields[i];
            if (slot && Texts_Changer::GetText(slot->transform().Find("Letter")).empty()) out.push_back(units[i]);
        }
        return out;
    }
    void TapObject(engine::GameObject* go) {
        const auto p = go->transform().position();
        h.Tap({p.x, p.y});
        h.StepFrames(2);
    }
    const engine::AccessibleControl* Shown(const std::string& name) {
        const auto& list = h.backend().controls;
        const auto it = std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.name == name; });
        return it == list.end() ? nullptr : &*it;
    }
    /// How many levels the shipped first category holds (content grows; the texts say the count).
    std::string Levels() {
        engine::GameObject* go = Find("DATABASES/Words_Database");
        auto* db = go ? go->GetComponent<Word_Database>() : nullptr;
        return db ? std::to_string(db->words_List.size()) : "?";
    }
    std::string ShownNames() {
        std::string out;
        for (const auto& c : h.backend().controls) out += "[" + c.name + "] ";
        return out;
    }
};

// Every level of the first category solved but the first, so that its solve makes ten in all, the
// count that opens the Korean dramas.
std::vector<bool> AllButTheFirst() {
    std::vector<bool> flags(10, true);
    flags[0] = false;
    return flags;
}

}  // namespace

// What the screen reader is told, in both languages: a category's page that opens, a hint too dear,
// a hint's price and then the coins left, a solve with its reward and the category it opens, a wrong
// answer. One entry per frame that told something.
TEST(ScreenReader, AnnouncesWhatThePlayerOtherwiseOnlySees) {
    struct Said {
        std::string event, chinese, spanish;
    };
    // The first row's count of levels is the shipped category's.
    const std::vector<Said> table = {
        {"the category's page opens", "台灣劇：已答對 9 題，共 N 題。", "Dramas de Taiwán: 9 de N resueltas."},
        {"the whole answer, with 1 coin", "金幣不足：顯示答案要 8 金幣，你只有 1 金幣。",
         "No tienes las monedas necesarias: resolver el puzzle cuesta 8 monedas y tienes 1."},
        {"the one-letter hint offered", "顯示一個字要 2 金幣，你有 20 金幣。", "Mostrar una letra cuesta 2 monedas; tienes 20 monedas."},
        {"the one-letter hint bought", "已花 2 金幣，剩下 18 金幣。", "Gastaste 2 monedas; te quedan 18 monedas."},
        {"the answer spelt", "答對了！獲得 5 金幣，共有 23 金幣。 新類別已解鎖：韓劇。",
         "¡Correcto! Ganas 5 monedas; tienes 23 monedas. Nueva categoría desbloqueada: Dramas coreanos."},
        {"the next level, its slots filled backwards", "答案不對，再試一次。", "Respuesta incorrecta, prueba otra vez."},
        {"that level (solved before) spelt", "答對了！共有 23 金幣。", "¡Correcto! Tienes 23 monedas."},
    };
    for (int language : {0, 1}) {
        SCOPED_TRACE("language " + std::to_string(language));
        ScreenReaderRun run;
        run.store().SetInt("numberLanguae", language);
        run.StoreSolved("Words_Database", AllButTheFirst());
        ASSERT_TRUE(run.LoadShipped());
        EXPECT_EQ(run.h.backend().textLanguage, language == 1 ? "es" : "zh-Hant");
        auto& said = run.h.backend().announcements;
        run.TapControl("MENU/buttonPlay");
        run.TapControl("CATEGORY_SELECTION/Canvas/Mask/ScrollRect/Levels_Container/Words_Database");
        run.TapControl("QUIZ_SELECTION/Canvas/Mask/ScrollRect/Levels_Container/0");

        run.store().SetInt("coinsPlayer", 1);
        run.h.StepFrames(1);
        run.TapObject(run.Find("GAME/HelpSolveWord"));
        run.TapObject(run.Find("AreYouSureWindow(Clone)/ButtonOk"));
        run.store().SetInt("coinsPlayer", 20);
        run.h.StepFrames(1);

        run.TapObject(run.Find("GAME/HelpAddLetter"));
        run.TapObject(run.Find("AreYouSureWindow(Clone)/ButtonOk"));
        run.Spell(run.Missing());
        ASSERT_TRUE(run.Level().win) << run.Level().word;
        run.TapControl("Congratulations(Clone)/Canvas/ButtonNext");
        ASSERT_EQ(RefreshQuizSelectionLevels::levelSelected, 1);

        std::vector<std::string> backwards = run.Missing();
        std::reverse(backwards.begin(), backwards.end());
        run.Spell(backwards);
        ASSERT_FALSE(run.Level().win) << run.Level().word;
        for (const auto& slot : run.Level().instanciedAnswerFields)
            if (slot) run.TapObject(slot.get());
        run.Spell(run.Missing());
        ASSERT_TRUE(run.Level().win) << run.Level().word;

        ASSERT_EQ(said.size(), table.size()) << ::testing::PrintToString(said);
        for (size_t i = 0; i < said.size(); ++i) {
            std::string expected = language == 1 ? table[i].spanish : table[i].chinese;
            if (i == 0) expected.replace(expected.find(" N "), 3, " " + run.Levels() + " ");
            EXPECT_EQ(said[i], expected) << table[i].event;
        }
        EXPECT_EQ(run.ErrorLines(), 0);
    }
}

// The page elements name items with their state: levels solved or not, categories with their count
// or locked (a button that takes no press), the coin counter as a text; every entry lies over what
// it names, and the entries come in reading order.
TEST(ScreenReader, ItemsAreNamedWithTheirStateWhereTheyAreDrawn) {
    for (int language : {0, 1}) {
        SCOPED_TRACE("language " + std::to_string(language));
        const bool es = language == 1;
        ScreenReaderRun run;
        run.store().SetInt("numberLanguae", language);
        run.StoreSolved("Words_Database", {true, false, false});
        ASSERT_TRUE(run.LoadShipped());
        run.h.StepFrames(2);
        const engine::AccessibleControl* coins = run.Shown(es ? "monedas: 20" : "金幣：20");
        ASSERT_TRUE(coins) << run.ShownNames();
        EXPECT_EQ(coins->role, Role::Text);
        // Controls drawn as a sign alone are read by what they do; a switch by its state.
        EXPECT_TRUE(run.Shown(es ? "Estadísticas" : "統計")) << run.ShownNames();
        const std::string music = es ? "Música: " : "音樂：";
        const bool on = run.store().GetInt("music", 0) == 1;
        EXPECT_TRUE(run.Shown(music + (on ? (es ? "activada" : "開") : (es ? "desactivada" : "關")))) << run.ShownNames();
        run.TapControl("MENU/musicButton", 0.1f);
        EXPECT_TRUE(run.Shown(music + (on ? (es ? "desactivada" : "關") : (es ? "activada" : "開")))) << run.ShownNames();

        // The settings panel's options say what they set and which is chosen.
        run.TapControl("MENU/settingsButton", 0.2f);
        for (const char* name : {es ? "Tamaño del texto 100%, elegido" : "文字大小 100%，已選",
                                 es ? "Tamaño del texto 150%" : "文字大小 150%",
                                 es ? "Menos movimiento: Desactivado" : "減少動態效果：關閉",
                                 es ? "Cerrar los ajustes" : "關閉設定"})
            EXPECT_TRUE(run.Shown(name)) << name << " in " << run.ShownNames();
        run.TapControl("SettingsPanel(Clone)/settingsDone", 0.2f);

        // The stats page's cards are read as texts, the calendar by what it shows.
        run.TapControl("DAILY/buttonStats");
        run.h.StepFrames(2);
        for (const std::string& text : {std::string(es ? "Racha 0" : "連續天數 0"), std::string(es ? "Pistas 0" : "已買提示 0"),
                                        std::string(es ? "Últimas 5 semanas: reto diario resuelto 0 días" : "最近 5 週：每日一題完成 0 天"),
                                        (es ? "Dramas de Taiwán  1/" : "台灣劇  1/") + run.Levels()}) {
            const engine::AccessibleControl* card = run.Shown(text);
            ASSERT_TRUE(card) << text << " in " << run.ShownNames();
            EXPECT_EQ(card->role, Role::Text);
        }
        run.TapControl("STATS/StatsBack");

        run.TapControl("MENU/buttonPlay");
        run.h.StepFrames(2);
        const engine::AccessibleControl* open =
            run.Shown(es ? "Dramas de Taiwán, 1 de " + run.Levels() + " resueltas" : "台灣劇，已答對 1／" + run.Levels());
        ASSERT_TRUE(open) << run.ShownNames();
        EXPECT_EQ(open->role, Role::Button);
        const engine::AccessibleControl* locked =
            run.Shown(es ? "Dramas coreanos, bloqueada: necesitas 10 palabras resueltas para desbloquear"
                         : "韓劇，已鎖住：需要答對 10 題才能解鎖");
        ASSERT_TRUE(locked) << run.ShownNames();
        EXPECT_EQ(locked->role, Role::DisabledButton);
        // A locked item is drawn where the shipped list puts it: below the open one.
        EXPECT_GT(locked->rect.y, open->rect.y);

        // Reading order: each entry starts no higher than a row above it.
        const auto& list = run.h.backend().controls;
        for (size_t i = 1; i < list.size(); ++i)
            EXPECT_GE(list[i].rect.y + list[i].rect.height, list[i - 1].rect.y) << list[i].name;

        run.TapControl("CATEGORY_SELECTION/Canvas/Mask/ScrollRect/Levels_Container/Words_Database");
        run.h.StepFrames(2);
        const engine::AccessibleControl* solved = run.Shown(es ? "nivel 1, resuelto" : "第 1 題，已答對");
        const engine::AccessibleControl* next = run.Shown(es ? "nivel 2" : "第 2 題");
        ASSERT_TRUE(solved && next) << run.ShownNames();
        EXPECT_FALSE(run.Shown(es ? "nivel 3" : "第 3 題")) << "a level not open yet is not drawn";
        // The entry covers its control (top-left origin against the control's bottom-left one).
        const auto c = engine::ui::ControlOf(run.e(), *run.Find("QUIZ_SELECTION/Canvas/Mask/ScrollRect/Levels_Container/1"));
        ASSERT_TRUE(c);
        const float h = static_cast<float>(run.e().screenHeight());
        EXPECT_NEAR(next->rect.x, c->screen.x, 1.0f);
        EXPECT_NEAR(next->rect.y, h - c->screen.y - c->screen.height, 1.0f);
        EXPECT_NEAR(next->rect.width, c->screen.width, 1.0f);

        run.TapControl("QUIZ_SELECTION/Canvas/Mask/ScrollRect/Levels_Container/1");
        run.h.StepFrames(2);
        EXPECT_TRUE(run.Shown(es ? "monedas: 20" : "金幣：20")) << run.ShownNames();
        EXPECT_TRUE(run.Shown(es ? "Mostrar una letra, 2 monedas" : "顯示一個字，2 金幣")) << run.ShownNames();
        // A window over the page: its question read first, as a text, its buttons by their captions,
        // and nothing of the page below but the coins it shows.
        run.TapObject(run.Find("GAME/HelpAddLetter"));
        run.h.StepFrames(2);
        const auto& window = run.h.backend().controls;
        ASSERT_GE(window.size(), 3u) << run.ShownNames();
        EXPECT_EQ(window.front().role, Role::Text);
        EXPECT_NE(window.front().name.find(es ? "Mostrar una letra" : "顯示一個字"), std::string::npos) << window.front().name;
        EXPECT_TRUE(run.Shown(es ? "OK" : "好的") && run.Shown(es ? "NO" : "不好")) << run.ShownNames();
        EXPECT_FALSE(run.Shown(es ? "Mostrar una letra, 2 monedas" : "顯示一個字，2 金幣")) << run.ShownNames();
        EXPECT_EQ(run.ErrorLines(), 0);
    }
}


// A level item scrolled out of the list's view is still listed, where it lies; pressing it from the
// page elements scrolls it in and opens it. Tab reaches it too and scrolls it in under the ring.
TEST(ScreenReader, AnItemScrolledOutOfViewIsListedAndScrolledInWhenPressed) {
    const std::string container = "QUIZ_SELECTION/Canvas/Mask/ScrollRect/Levels_Container/";
    for (const bool keyboard : {false, true}) {
        SCOPED_TRACE(keyboard ? "Tab and Enter" : "the page element");
        ScreenReaderRun run;
        run.StoreSolved("Words_Database", std::vector<bool>(20, true));
        ASSERT_TRUE(run.LoadShipped());
        run.TapControl("MENU/buttonPlay");
        run.TapControl("CATEGORY_SELECTION/Canvas/Mask/ScrollRect/Levels_Container/Words_Database");
        run.h.StepFrames(2);
        engine::GameObject* last = run.Find(container + "20");
        ASSERT_NE(last, nullptr);
        ASSERT_FALSE(engine::ui::ControlOf(run.e(), *last)) << "the shipped list shows level 21 without scrolling";
        const auto& list = run.h.backend().controls;
        const auto at = std::find_if(list.begin(), list.end(), [](const auto& c) { return c.name == "第 21 題"; });
        ASSERT_NE(at, list.end()) << run.ShownNames();
        EXPECT_GT(at->rect.y, static_cast<float>(run.e().screenHeight()) / 2) << "listed where it lies, below";
        if (keyboard) {
            auto& focus = *run.e().GetSystem<engine::ui::FocusSystem>();
            for (int i = 0; i < 60 && focus.focused() != last; ++i) {
                run.e().input().KeyDown(engine::Key::Tab, false);
                run.h.Step();
            }
            ASSERT_EQ(focus.focused(), last);
            run.h.StepFrames(2);
            EXPECT_TRUE(engine::ui::ControlOf(run.e(), *last)) << "the focused item is scrolled into view";
            run.e().input().KeyDown(engine::Key::Enter, false);
        } else {
            run.e().input().ControlActivated(static_cast<int>(at - list.begin()));
        }
        run.h.StepSeconds(1.0f);
        EXPECT_EQ(RefreshQuizSelectionLevels::levelSelected, 20);
        EXPECT_EQ(run.CameraX(), 0.0f);
        EXPECT_EQ(run.ErrorLines(), 0);
    }
}

