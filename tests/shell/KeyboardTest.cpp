#include "ShellFixture.h"
#include "engine/Utf8.h"
#include "engine/ui/Focus.h"

namespace {

using engine::Key;

struct KeyboardRun : ShellRun {
    engine::ui::FocusSystem& focus() { return *e().GetSystem<engine::ui::FocusSystem>(); }
    std::string Focused() {
        engine::GameObject* go = focus().focused();
        return go ? go->path() : "";
    }
    void Press(Key key, bool shift = false) {
        e().input().KeyDown(key, shift);
        h.Step();
    }
    /// Tabs until the focus is on a control whose path ends with `suffix`; false after a full round.
    bool TabTo(const std::string& suffix) {
        for (int i = 0; i < 120; ++i) {
            Press(Key::Tab);
            const std::string f = Focused();
            if (f.size() >= suffix.size() && f.compare(f.size() - suffix.size(), suffix.size(), suffix) == 0)
                return true;
        }
        return false;
    }
    /// Enter on the focused control, then the page's slide.
    void Activate() {
        Press(Key::Enter);
        h.StepSeconds(1.0f);
    }
    /// The ring's drawn bounds, top-left origin; zero when no ring is drawn.
    engine::Rect Ring() {
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (const engine::DrawItem* item : h.drawn().AllItems()) {
            if (!(item->objectPath == "FocusRing")) continue;
            x0 = std::min(x0, item->center.x - item->size.x / 2);
            x1 = std::max(x1, item->center.x + item->size.x / 2);
            y0 = std::min(y0, item->center.y - item->size.y / 2);
            y1 = std::max(y1, item->center.y + item->size.y / 2);
        }
        return x1 < x0 ? engine::Rect{} : engine::Rect{x0, y0, x1 - x0, y1 - y0};
    }
};

// The answer's letters as a player types them: Latin letters in small type, Chinese as committed.
std::vector<std::string> Letters(const std::string& word, bool smallLatin) {
    std::vector<std::string> out;
    for (const std::string& unit : engine::utf8::SplitUtf16Units(word)) {
        if (unit == " " || unit == "/") continue;
        std::string u = unit;
        if (smallLatin && u.size() == 1 && u[0] >= 'A' && u[0] <= 'Z') u[0] = static_cast<char>(u[0] + 32);
        out.push_back(u);
    }
    return out;
}

}  // namespace

// From the menu to a solved level with the keyboard alone, in both languages: Tab, Enter, typed
// letters (one at a time, or several committed at once by an input method), Backspace.
TEST(Keyboard, SolvesALevelByKeyboardAlone) {
    for (int language : {0, 1}) {
        SCOPED_TRACE("language " + std::to_string(language));
        KeyboardRun run;
        run.store().SetInt("numberLanguae", language);
        ASSERT_TRUE(run.LoadShipped());
        ASSERT_TRUE(run.TabTo("MENU/buttonPlay"));
        // The ring is drawn around the focused control.
        const engine::Rect ring = run.Ring();
        const auto play = engine::ui::ControlOf(run.e(), *run.Find("MENU/buttonPlay"));
        ASSERT_TRUE(play);
        EXPECT_GE(ring.width, play->screen.width);
        EXPECT_NEAR(ring.x + ring.width / 2, play->screen.x + play->screen.width / 2, 1.0f);
        run.Activate();
        ASSERT_TRUE(run.TabTo("Levels_Container/Words_Database"));
        run.Activate();
        ASSERT_TRUE(run.TabTo("QUIZ_SELECTION/Canvas/Mask/ScrollRect/Levels_Container/0"));
        run.Activate();
        auto* gc = run.Find("Game_Controller")->GetComponent<Game_Controller>();
        ASSERT_EQ(gc->instanciedButtons.size(), 24u);
        const std::vector<std::string> letters = Letters(gc->word, language == 1);
        ASSERT_GE(letters.size(), 2u) << gc->word;
        const auto slotText = [&](size_t i) { return Texts_Changer::GetText(gc->instanciedAnswerFields[i]->transform().Find("Letter")); };
        // A letter typed and taken back leaves the slot empty.
        // Screen readers read a letter button by its letter, a slot by its place and letter.
        const auto nameOf = [&](const engine::GameObject& go) {
            auto named = run.focus().namer ? run.focus().namer(go) : std::nullopt;
            return named ? *named : engine::ui::AccessibleName(go);
        };
        for (const auto& b : gc->instanciedButtons)
            EXPECT_EQ(engine::ui::AccessibleName(*b.get()), Texts_Changer::GetText(b->transform().Find("Letter")));
        // A letter typed and taken back leaves the slot empty.
        run.e().input().TextTyped(letters[0]);
        run.h.StepFrames(4);
        EXPECT_EQ(slotText(0), letters[0].size() == 1 ? std::string(1, static_cast<char>(letters[0][0] - 32)) : letters[0]);
        EXPECT_EQ(nameOf(*gc->instanciedAnswerFields[0].get()),
                  (language == 0 ? "第 1 格：" : "casilla 1: ") + slotText(0));
        run.Press(Key::Backspace);
        run.h.StepFrames(4);
        EXPECT_EQ(slotText(0), "");
        EXPECT_EQ(nameOf(*gc->instanciedAnswerFields[0].get()), language == 0 ? "第 1 格" : "casilla 1");
        // A key that is no letter of the pool does nothing.
        run.e().input().TextTyped("#");
        run.h.StepFrames(4);
        EXPECT_EQ(slotText(0), "");
        if (language == 0) {
            std::string all;
            for (const auto& l : letters) all += l;
            run.e().input().TextTyped(all);
            run.h.StepFrames(static_cast<int>(letters.size()) * 2 + 4);
        } else {
            for (const auto& l : letters) {
                run.e().input().TextTyped(l);
                run.h.StepFrames(2);
            }
        }
        run.h.StepSeconds(1.0f);
        EXPECT_TRUE(gc->win) << gc->word;
        // On to the next level from the reward panel.
        ASSERT_TRUE(run.TabTo("ButtonNext"));
        run.Activate();
        // The scene was loaded again: the level's controller is a new one.
        EXPECT_EQ(RefreshQuizSelectionLevels::levelSelected, 1);
        auto* next = run.Find("Game_Controller")->GetComponent<Game_Controller>();
        EXPECT_FALSE(next->win);
        EXPECT_EQ(run.ErrorLines(), 0);
    }
}

// Tab walks the menu's controls in reading order and wraps; Shift+Tab walks back; a tap hides the ring.
TEST(Keyboard, TabWalksTheControlsInReadingOrder) {
    KeyboardRun run;
    ASSERT_TRUE(run.LoadShipped());
    const auto order = engine::ui::ReadingOrder(engine::ui::Controls(run.e()));
    ASSERT_GE(order.size(), 5u);
    std::vector<std::string> walked;
    for (size_t i = 0; i < order.size() + 1; ++i) {
        run.Press(Key::Tab);
        walked.push_back(run.Focused());
    }
    for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(walked[i], order[i].object->path()) << i;
    EXPECT_EQ(walked.back(), walked.front()) << "Tab after the last control goes round to the first";
    run.Press(Key::Tab, true);
    EXPECT_EQ(run.Focused(), order.back().object->path());
    run.Press(Key::Tab, true);
    EXPECT_EQ(run.Focused(), order[order.size() - 2].object->path());
    EXPECT_GT(run.Ring().width, 0);
    run.h.TapScreen({1, 1});
    EXPECT_EQ(run.Ring().width, 0) << "a tap of the player's own takes the ring away";
}

// The settings panel from the keyboard: its controls take the Tab, the menu's under its backdrop do
// not, and each has a name a screen reader can say.
TEST(Keyboard, TheSettingsPanelIsPlayedByKeyboardAndNamed) {
    KeyboardRun run;
    ASSERT_TRUE(run.LoadShipped());
    ASSERT_TRUE(run.TabTo("MENU/settingsButton"));
    EXPECT_EQ(engine::ui::AccessibleName(*run.Find("MENU/settingsButton")), "⚙️ 設定");
    run.Activate();
    ASSERT_NE(run.Find("SettingsPanel(Clone)"), nullptr);
    std::vector<std::string> order, names;
    for (const auto& c : engine::ui::ReadingOrder(engine::ui::Controls(run.e()))) {
        order.push_back(c.object->name());
        names.push_back(engine::ui::AccessibleName(*c.object));
    }
    // The backdrop (it closes the panel) reaches the top of the screen: it reads first.
    const std::vector<std::string> expected = {"settingsBackdrop", "textSize100", "textSize125", "textSize150",
                                               "calmMotionSwitch", "settingsDone"};
    EXPECT_EQ(order, expected);
    for (size_t i = 0; i < names.size(); ++i) EXPECT_NE(names[i], order[i]) << "a control named by its object";
    ASSERT_TRUE(run.TabTo("SettingsPanel(Clone)/textSize125"));
    run.Activate();
    EXPECT_EQ(run.store().GetInt("textSize"), 125);
    ASSERT_TRUE(run.TabTo("SettingsPanel(Clone)/calmMotionSwitch"));
    run.Press(Key::Space);
    run.h.Step();
    EXPECT_TRUE(run.e().calmMotion());
    ASSERT_TRUE(run.TabTo("SettingsPanel(Clone)/settingsDone"));
    run.Activate();
    EXPECT_EQ(run.Find("SettingsPanel(Clone)"), nullptr);
}
