#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "GameRegistry.h"
#include "HeadlessSdl.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Rendering.h"
#include "engine/Utf8.h"
#include "engine/SettingsStore.h"
#include "engine/testing/Harness.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/Ui.h"
#include "engine/Physics2D.h"
#include "quiz/Game_Controller.h"
#include "shell/PlayerSettings.h"

namespace {

using namespace engine;

// Draw items are in screen pixels from the top-left; boxes are worked out the same way.
struct Box {
    float x0, y0, x1, y1;
    std::string Str() const {
        std::ostringstream s;
        s << "[" << x0 << "," << y0 << " .. " << x1 << "," << y1 << "]";
        return s.str();
    }
};
Box ItemBox(const DrawItem& it) {
    return {it.center.x - it.size.x / 2, it.center.y - it.size.y / 2, it.center.x + it.size.x / 2,
            it.center.y + it.size.y / 2};
}

// The real SDL backend measures with the shipped fonts (Noto Sans CJK TC, as the browser's subset).
class CaptionRun {
  public:
    CaptionRun(int w, int h, int language, int textSize = 100) {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        log::SetEcho(false);
        log::Clear();
        sdl2::SdlOptions o;
        o.width = w;
        o.height = h;
        o.headless = true;
        o.audio = false;
        std::string error;
        auto b = sdl2::SdlBackend::Create(o, error);
        if (!b) {
            error_ = error;
            return;
        }
        backend_ = b.get();
        EngineOptions eo;
        eo.dataDir = engine::testing::RepoDataDir();
        auto store = SettingsStore::CreateInMemory();
        store->SetInt("numberLanguae", language);
        store->SetString("language", language == 0 ? "繁體中文" : "Español");
        store->SetInt(player_settings::kTextSizeKey, textSize);
        e_ = std::make_unique<Engine>(std::move(b), std::move(store), MakeGameRegistry(), eo);
        ui::Install(*e_);
        SeedGame(3);
    }
    const std::string& error() const { return error_; }
    Engine& e() { return *e_; }
    bool Load(const std::string& scene) {
        if (!e_->LoadSceneFileNow(e_->dataDir() + "/scenes/" + scene + ".json", scene)) return false;
        Frames(3);
        return true;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) e_->Step(1.0f / 60);
    }
    // A press and release at the object's place (a world point, or the centre of a screen-space element).
    bool Tap(const std::string& path) {
        GameObject* go = e_->Find(path);
        if (!go) return false;
        const auto p = e_->ScreenPointOf(*go);
        if (!p) return false;
        e_->input().PointerDown(*p);
        Frames(1);
        e_->input().PointerUp(*p);
        Frames(20);
        return true;
    }

    bool TapObject(GameObject& go) {
        const auto p = e_->ScreenPointOf(go);
        if (!p) return false;
        e_->input().PointerDown(*p);
        Frames(1);
        e_->input().PointerUp(*p);
        Frames(2);
        return true;
    }

    // One line per caption that runs out of its box or off the screen.
    std::vector<std::string> Faults() {
        std::vector<std::string> faults;
        const float sw = static_cast<float>(e_->screenWidth());
        const float tol = 1.0f;
        // Every text of a canvas, seen or scrolled out of view: its pixel size follows from its box's.
        for (ui::Text* text : e_->FindObjectsOfType<ui::Text>()) {
            const float units = text->gameObject()->GetComponent<ui::RectTransform>()->rect().height;
            if (text->text.empty() || text->color.a <= 0 || units <= 0) continue;
            const Box box = UiBox(*text->gameObject());
            const float boxW = box.x1 - box.x0, boxH = box.y1 - box.y0;
            // The size it is drawn at (on a page out of view too): grown as far as its box allows.
            const float unitsW = text->gameObject()->GetComponent<ui::RectTransform>()->rect().width;
            const float em = text->DrawnPixels(unitsW > 0 ? boxW / unitsW : boxH / units, boxH / units);
            const float lineHeight = backend_->MeasureText("字", em).y;
            const auto measure = [&](std::string_view s) { return backend_->MeasureText(s, em).x; };
            const auto lines = ui::WrapLines(text->text, text->wrap ? boxW : 0, measure);
            float widest = 0;
            for (const auto& l : lines) widest = std::max(widest, measure(l));
            // The last line needs its em, not its whole line gap.
            const float block = static_cast<float>(lines.size() - 1) * lineHeight + em;
            if (widest > boxW + tol || block > boxH + tol) {
                std::ostringstream s;
                s << text->gameObject()->path() << " \"" << text->text << "\" needs " << widest << "x" << block << " px, its box is " << boxW << "x" << boxH;
                faults.push_back(s.str());
            }
        }
        for (TextMesh* mesh : e_->FindObjectsOfType<TextMesh>()) {
            // A used letter button's letter is not drawn; its name's item would be another button's.
            if (mesh->text.empty() || mesh->color.a <= 0) continue;
            const DrawItem* it = ItemOf(*mesh->gameObject());
            if (!it) continue;
            const float em = it->fontPixels, lineHeight = backend_->MeasureText("字", em).y;
            Box t = ItemBox(*it);
            const float lines = std::max(1.0f, std::round(it->size.y / std::max(1.0f, lineHeight)));
            const float cy = (t.y0 + t.y1) / 2, inkHalf = ((lines - 1) * lineHeight + em) / 2;
            t.y0 = cy - inkHalf;
            t.y1 = cy + inkHalf;
            // A label fits the sprite it sits on; a free label, the screen's width.
            GameObject* parent = mesh->gameObject()->transform().parent();
            auto* sprite = parent ? parent->GetComponent<SpriteRenderer>() : nullptr;
            const Box b = sprite ? SpriteBox(*sprite) : Box{0, t.y0, sw, t.y1};
            if (t.x0 < b.x0 - tol || t.x1 > b.x1 + tol || t.y0 < b.y0 - tol || t.y1 > b.y1 + tol)
                faults.push_back(Name(*it) + " " + t.Str() + " runs out of " + (sprite ? "its sprite " : "the screen ") +
                                 b.Str());
        }
        return faults;
    }

    // One line per text whose colour, over what is drawn beneath its middle, is under 4.5:1 (3:1 from
    // 24 CSS px up). Texts over a picture, and emoji, are left out: their ground is not one colour.
    std::vector<std::string> ContrastFaults() {
        std::vector<std::string> faults;
        const DrawList& list = e_->lastDrawList();
        std::vector<std::pair<const DrawItem*, const DrawPass*>> items;
        for (const DrawPass& pass : list.passes)
            for (const DrawItem& it : pass.items) items.push_back({&it, &pass});
        for (size_t i = 0; i < items.size(); ++i) {
            const DrawItem& it = *items[i].first;
            if (it.kind != DrawItem::Kind::Text || it.text.empty() || it.color.a <= 0.05f || OnlyEmoji(it.text) ||
                Shadow(it))
                continue;
            const Box box = ItemBox(it);
            const float inkW = std::min(it.size.x, backend_->MeasureText(it.text, it.fontPixels).x);
            const float x = it.align == TextAlign::Left    ? box.x0 + inkW / 2
                            : it.align == TextAlign::Right ? box.x1 - inkW / 2
                                                           : (box.x0 + box.x1) / 2;
            const float y = (box.y0 + box.y1) / 2;
            // Scrolled out of its list's mask: not seen.
            if (it.clipped && (x < it.clip.x || x > it.clip.x + it.clip.width || y < it.clip.y ||
                               y > it.clip.y + it.clip.height))
                continue;
            Color ground{0, 0, 0, 1};
            bool known = true;
            for (size_t j = 0; j <= i && known; ++j) {
                const DrawPass& pass = *items[j].second;
                if (j == 0 || (pass.clear && items[j - 1].second != &pass)) {
                    if (pass.clear) ground = Over(ground, pass.clearColor);
                }
                if (j == i) break;
                const DrawItem& q = *items[j].first;
                if (q.color.a <= 0) continue;
                const Box b = ItemBox(q);
                if (x < b.x0 || x > b.x1 || y < b.y0 || y > b.y1) continue;
                // Over another text (a letter on a drawn disc) the ground is that glyph's, not known here.
                if (q.kind == DrawItem::Kind::Text && !Shadow(q)) {
                    known = false;
                    continue;
                }
                if (q.clipped && (x < q.clip.x || x > q.clip.x + q.clip.width || y < q.clip.y ||
                                  y > q.clip.y + q.clip.height))
                    continue;
                if (q.texture) known = false;
                ground = Over(ground, q.color);
            }
            if (!known) continue;
            const Color ink = Over(ground, it.color);
            const double la = Luminance(ink), lb = Luminance(ground);
            const double ratio = (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
            const bool large = it.fontPixels / e_->pixelRatio() >= 24;
            if (ratio < (large ? 3.0 : 4.5) - 0.005) {
                std::ostringstream s;
                s << Name(it) << " contrast " << ratio << ":1 over " << Hex(ground) << (large ? " (large)" : "");
                faults.push_back(s.str());
            }
        }
        return faults;
    }

  private:
    static Color Over(Color under, Color c) {
        return {under.r * (1 - c.a) + c.r * c.a, under.g * (1 - c.a) + c.g * c.a, under.b * (1 - c.a) + c.b * c.a, 1};
    }
    static double Luminance(Color c) {
        const auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
    }
    static std::string Hex(Color c) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "#%02X%02X%02X", static_cast<int>(c.r * 255 + 0.5f),
                      static_cast<int>(c.g * 255 + 0.5f), static_cast<int>(c.b * 255 + 0.5f));
        return buf;
    }
    // A drop shadow: a faint copy drawn under a text, not read on its own.
    static bool Shadow(const DrawItem& it) {
        const std::string& p = it.objectPath.str();
        return p.size() >= 6 && p.compare(p.size() - 6, 6, "Shadow") == 0;
    }
    static bool OnlyEmoji(const std::string& text) {
        for (size_t i = 0; i < text.size();) {
            const char32_t cp = utf8::Next(text, i);
            // Geometric shapes (a disc, an arrow) are drawn as icons, not read.
            const bool shape = cp >= 0x25A0 && cp <= 0x25FF;
            if (cp != U' ' && !shape && !ui::IsEmoji(cp) && !ui::IsEmojiModifier(cp)) return false;
        }
        return true;
    }
    static std::string Name(const DrawItem& it) { return it.objectPath.str() + " \"" + it.text + "\""; }
    // The text item drawn for this object: same path, nearest to where the object is (copies of a
    // template share a path).
    const DrawItem* ItemOf(GameObject& go) {
        const auto p = e_->ScreenPointOf(go);
        if (!p) return nullptr;
        const std::string path = go.path();
        const float sh = static_cast<float>(e_->screenHeight());
        const DrawItem* best = nullptr;
        float bestD = 1e18f;
        for (const DrawItem* it : e_->lastDrawList().AllItems()) {
            if (it->kind != DrawItem::Kind::Text || it->text.empty() || it->color.a <= 0 || it->objectPath != path)
                continue;
            const float dx = it->center.x - p->x, dy = it->center.y - (sh - p->y), d = dx * dx + dy * dy;
            if (d < bestD) {
                bestD = d;
                best = it;
            }
        }
        return best;
    }
    Box SpriteBox(const SpriteRenderer& sprite) {
        const Vector3 c = sprite.transform().position(), sc = sprite.transform().lossyScale();
        const float hw = sprite.size.x * std::abs(sc.x) / 2, hh = sprite.size.y * std::abs(sc.y) / 2;
        const Vector3 a = e_->mainCamera()->WorldToScreenPoint({c.x - hw, c.y - hh, c.z});
        const Vector3 z = e_->mainCamera()->WorldToScreenPoint({c.x + hw, c.y + hh, c.z});
        const float sh = static_cast<float>(e_->screenHeight());
        return {std::min(a.x, z.x), sh - std::max(a.y, z.y), std::max(a.x, z.x), sh - std::min(a.y, z.y)};
    }
    Box UiBox(GameObject& go) {
        auto* rt = go.GetComponent<ui::RectTransform>();
        const ui::Canvas* root = ui::RootCanvas(go);
        Vector3 corners[4];
        rt->GetWorldCorners(corners);
        const float sh = static_cast<float>(e_->screenHeight());
        Box b{1e9f, 1e9f, -1e9f, -1e9f};
        for (auto& c : corners) {
            Vector3 p = c;
            if (root && root->renderMode == ui::RenderMode::WorldSpace) p = e_->mainCamera()->WorldToScreenPoint(c);
            b.x0 = std::min(b.x0, p.x);
            b.x1 = std::max(b.x1, p.x);
            b.y0 = std::min(b.y0, sh - p.y);
            b.y1 = std::max(b.y1, sh - p.y);
        }
        return b;
    }

    std::string error_;
    sdl2::SdlBackend* backend_ = nullptr;
    std::unique_ptr<Engine> e_;
};

void ExpectFit(CaptionRun& run, const std::string& state) {
    SCOPED_TRACE(state);
    for (const auto& f : run.Faults()) ADD_FAILURE() << f;
    for (const auto& f : run.ContrastFaults()) ADD_FAILURE() << f;
}

// Every caption of the shipped pages and panels fits its box, in both languages, at each text size, on
// phones small and tall, a tablet, and a phone held sideways.
TEST(CaptionFit, EveryShippedCaptionFitsItsBox) {
    const std::pair<int, int> sizes[] = {{360, 640}, {390, 844}, {412, 915}, {768, 1024}, {844, 390}};
    for (int textSize : player_settings::kTextSizes) {
    for (int language : {0, 1}) {
        for (auto [w, h] : sizes) {
            SCOPED_TRACE("text size " + std::to_string(textSize) + " %, language " + std::to_string(language) +
                         " at " + std::to_string(w) + "x" + std::to_string(h));
            CaptionRun run(w, h, language, textSize);
            ASSERT_EQ(run.e().textScale(), 1.0f) << "the text size is applied when the quiz loads";
            ASSERT_TRUE(run.error().empty()) << run.error();
            ASSERT_TRUE(run.Load("Quiz"));
            ASSERT_EQ(run.e().textScale(), static_cast<float>(textSize) / 100);
            if (w > h) {
                // Sideways the covering screen takes every tap; it is what shows, in both scenes.
                ExpectFit(run, "turn your phone, quiz");
                ASSERT_TRUE(run.Load("Main"));
                ExpectFit(run, "turn your phone, word blocks");
                continue;
            }
            ExpectFit(run, "menu");
            ASSERT_TRUE(run.Tap("MENU/settingsButton"));
            ExpectFit(run, "settings");
            ASSERT_TRUE(run.Tap("SettingsPanel(Clone)/settingsDone"));
            ASSERT_TRUE(run.Tap("MENU/LanguagesContainer"));
            ExpectFit(run, "languages");
            ASSERT_TRUE(run.Tap("ObscureBackground(Clone)"));
            ASSERT_TRUE(run.Tap("MENU/buttonPlay"));
            ExpectFit(run, "categories");
            ASSERT_TRUE(run.Tap("CATEGORY_SELECTION/Canvas/Mask/ScrollRect/Levels_Container/Words_Database"));
            ExpectFit(run, "levels");
            ASSERT_TRUE(run.Tap("QUIZ_SELECTION/Canvas/Mask/ScrollRect/Levels_Container/0"));
            ExpectFit(run, "quiz level");
            // Pool letters in pool order fill the slots with a wrong answer; the word that says so fits.
            auto* said = run.e().Find("GAME/WrongAnswer")->GetComponent<TextMesh>();
            for (int i = 0; i < 24 && said->text.empty(); ++i) {
                auto* gc = run.e().Find("Game_Controller")->GetComponent<Game_Controller>();
                for (const auto& b : gc->instanciedButtons)
                    if (b && b->GetComponent<Collider2D>()->enabled()) {
                        ASSERT_TRUE(run.TapObject(*b.get()));
                        break;
                    }
            }
            ASSERT_FALSE(said->text.empty());
            ExpectFit(run, "wrong answer");
            ASSERT_TRUE(run.Tap("GAME/HelpSolveWord"));
            ExpectFit(run, "hint window");
            ASSERT_TRUE(run.Tap("AreYouSureWindow(Clone)/ButtonOk"));
            run.Frames(60);
            ExpectFit(run, "reward panel");
            ASSERT_TRUE(run.Load("Main"));
            ExpectFit(run, "word-blocks list");
            ASSERT_TRUE(run.Tap("Canvas/CategoryListScreen/CategoryList/CategoryListItem(Clone)"));
            run.Frames(40);
            ExpectFit(run, "word-blocks board");
        }
    }
    }
}

}  // namespace
