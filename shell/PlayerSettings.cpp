#include "shell/PlayerSettings.h"

#include <algorithm>
#include <iterator>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Rendering.h"
#include "engine/SettingsStore.h"
#include "engine/ui/Focus.h"
#include "shell/Pages.h"

namespace player_settings {

namespace {

// The bad value last reported, so a page load does not say it again.
int g_reportedTextSize = 0;

bool IsTextSize(int percent) {
    return std::find(std::begin(kTextSizes), std::end(kTextSizes), percent) != std::end(kTextSizes);
}

}  // namespace

void ResetClassValues() { g_reportedTextSize = 0; }

int TextSize(engine::Engine& engine) {
    auto& store = engine.settings();
    if (!store.HasKey(kTextSizeKey)) return 100;
    const int percent = store.GetInt(kTextSizeKey, -1);
    if (IsTextSize(percent)) return percent;
    // Another kind of entry reads as the default, whichever default is asked for.
    const bool integer = percent != -1 || store.GetInt(kTextSizeKey, -2) != -2;
    // Once per value: every page load reads it again.
    const int seen = integer ? percent : -1;
    if (seen != g_reportedTextSize) {
        g_reportedTextSize = seen;
        engine::log::Error(std::string("Settings: \"") + kTextSizeKey + "\" holds " +
                           (integer ? std::to_string(percent) : std::string("no integer")) +
                           ", not one of 100, 125, 150; the text stays at 100 %");
    }
    return 100;
}

bool CalmMotion(engine::Engine& engine) {
    return engine.settings().GetInt(kCalmMotionKey, 0) == 1;
}

bool SetTextSize(engine::Engine& engine, int percent) {
    if (!IsTextSize(percent)) {
        engine::log::Error("Settings: a text size of " + std::to_string(percent) +
                           " % is not offered (100, 125, 150)");
        return false;
    }
    engine.settings().SetInt(kTextSizeKey, percent);
    Apply(engine);
    return true;
}

void SetCalmMotion(engine::Engine& engine, bool calm) {
    engine.settings().SetInt(kCalmMotionKey, calm ? 1 : 0);
    Apply(engine);
}

void Apply(engine::Engine& engine) {
    engine.SetTextScale(static_cast<float>(TextSize(engine)) / 100.0f);
    engine.SetCalmMotion(CalmMotion(engine));
}

}  // namespace player_settings

namespace {

struct Captions {
    const char* button;
    const char* title;
    const char* textSize;
    const char* calmMotion;
    const char* on;
    const char* off;
    const char* done;
    const char* close;
};
constexpr Captions kChinese{"設定", "設定", "文字大小", "減少動態效果", "開啟", "關閉", "完成", "關閉設定"};
constexpr Captions kSpanish{"Ajustes", "Ajustes", "Tamaño del texto", "Menos movimiento", "Activado",
                            "Desactivado", "Listo", "Cerrar ajustes"};

const Captions& CaptionsOf(engine::Engine& engine) {
    return pages::Language(engine) == 1 ? kSpanish : kChinese;
}

// The chosen option is said by a tick and a filled button, not by its colour alone.
constexpr const char* kTick = "✔️ ";
constexpr engine::Color kChosenFill{0.478f, 0.361f, 0.780f, 1}, kChosenInk{1, 1, 1, 1};
constexpr engine::Color kOtherFill{0.929f, 0.906f, 0.965f, 1}, kOtherInk{0.231f, 0.184f, 0.420f, 1};

void SetLabel(engine::GameObject* label, const std::string& text, const engine::Color* ink = nullptr) {
    auto* mesh = label ? label->GetComponent<engine::TextMesh>() : nullptr;
    if (!mesh) {
        engine::log::Error("MenuSettings: a caption of the settings panel is missing");
        return;
    }
    mesh->text = text;
    if (ink) mesh->color = *ink;
}

void SetOption(engine::GameObject* button, const std::string& caption, bool chosen) {
    auto* fill = button ? button->GetComponent<engine::SpriteRenderer>() : nullptr;
    if (!fill) {
        engine::log::Error("MenuSettings: a button of the settings panel is missing");
        return;
    }
    fill->color = chosen ? kChosenFill : kOtherFill;
    SetLabel(button->transform().Find("Label"), (chosen ? kTick : "") + caption, chosen ? &kChosenInk : &kOtherInk);
}

}  // namespace

void MenuSettings::Awake() {
    player_settings::Apply(engine());
    SetLabel(Find("MENU/settingsButton/Name"), CaptionsOf(engine()).button);
}

void MenuSettings::Open() {
    if (isOpen()) return;
    engine::GameObject* panel = Instantiate(panelTemplate, panelPosition, {0, 0, 0});
    if (!panel) {
        engine::log::Error("MenuSettings: no settings panel to open");
        return;
    }
    panel_ = panel->ref();
    Refresh();
}

void MenuSettings::Close() {
    if (engine::GameObject* panel = panel_.get()) Destroy(panel);
    panel_.reset();
}

void MenuSettings::Refresh() {
    engine::GameObject* panel = panel_.get();
    if (!panel) return;
    const Captions& c = CaptionsOf(engine());
    engine::Transform& t = panel->transform();
    SetLabel(t.Find("Title"), c.title);
    SetLabel(t.Find("TextSizeLabel"), c.textSize);
    SetLabel(t.Find("CalmMotionLabel"), c.calmMotion);
    // Not drawn: the name screen readers give the backdrop, which closes the panel.
    SetLabel(t.Find("settingsBackdrop/Name"), c.close);
    const int size = player_settings::TextSize(engine());
    for (int percent : player_settings::kTextSizes)
        SetOption(t.Find("textSize" + std::to_string(percent)), std::to_string(percent) + "%", percent == size);
    const bool calm = player_settings::CalmMotion(engine());
    SetOption(t.Find("calmMotionSwitch"), calm ? c.on : c.off, calm);
    SetOption(t.Find("settingsDone"), c.done, false);
    // Screen readers hear each option with what it sets; the backdrop closes the panel.
    const bool es = pages::Language(engine()) == 1;
    for (int percent : player_settings::kTextSizes)
        if (engine::GameObject* b = t.Find("textSize" + std::to_string(percent)))
            engine::ui::SetAccessibleLabel(*b, std::string(c.textSize) + " " + std::to_string(percent) + "%" +
                                                   (percent == size ? (es ? ", elegido" : "，已選") : ""));
    if (engine::GameObject* b = t.Find("calmMotionSwitch"))
        engine::ui::SetAccessibleLabel(*b, std::string(c.calmMotion) + (es ? ": " : "：") + (calm ? c.on : c.off));
    if (engine::GameObject* b = t.Find("settingsBackdrop"))
        engine::ui::SetAccessibleLabel(*b, es ? "Cerrar los ajustes" : "關閉設定");
}

void MenuSettings::Update() {
    const std::string name = pages::ReleasedOnName(engine());
    if (name.empty()) return;
    if (name == "settingsButton") {
        Open();
        return;
    }
    if (!isOpen()) return;
    if (name == "settingsDone" || name == "settingsBackdrop") {
        Close();
    } else if (name == "calmMotionSwitch") {
        player_settings::SetCalmMotion(engine(), !player_settings::CalmMotion(engine()));
        Refresh();
    } else if (name.starts_with("textSize")) {
        for (int percent : player_settings::kTextSizes)
            if (name == "textSize" + std::to_string(percent)) player_settings::SetTextSize(engine(), percent);
        Refresh();
    }
}
