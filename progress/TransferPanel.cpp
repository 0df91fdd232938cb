#include "progress/TransferPanel.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "BuildSettings.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/QrCode.h"
#include "engine/Rendering.h"
#include "engine/SettingsStore.h"
#include "engine/ui/Focus.h"
#include "shell/Drawn.h"
#include "shell/Pages.h"

namespace {

struct Words {
    const char* button;
    const char* title;
    const char* hint;
    const char* enter;
    const char* close;
    const char* prompt;
};
constexpr Words kChinese{"📲 轉移",
                         "移至其他裝置",
                         "在另一台裝置用相機掃描，\n或在那裡輸入這組代碼：",
                         "輸入代碼",
                         "關閉",
                         "輸入另一台裝置的轉移代碼"};
constexpr Words kSpanish{"📲 Pasar",
                         "Pasar a otro dispositivo",
                         "Escanéalo con la cámara del otro\ndispositivo o escribe allí este código:",
                         "Escribir código",
                         "Cerrar",
                         "Escribe el código de transferencia del otro dispositivo"};

const Words& WordsFor(engine::Engine& e) { return pages::Language(e) == 1 ? kSpanish : kChinese; }

const engine::Color kInk = drawn::Hex("#3B2F6B");
const engine::Color kPurple = drawn::Hex("#7A5CC7");
const engine::Color kWhite = drawn::Hex("#FFFFFF");

// The panel's frame (local to the camera's x); its parts stand in front of the stats page.
constexpr float kDepth = -6.0f;
constexpr int kOrder = 30;
// Heights of the card's rows: with the longest code (8 lines) the card is 9.7 units high, inside the
// 10 of the page.
constexpr float kPad = 0.25f, kGap = 0.2f;
constexpr float kTitleHeight = 0.6f, kHintHeight = 0.65f, kResultHeight = 0.45f, kButtonHeight = 0.85f;
constexpr float kQrMaxSide = 3.2f, kLineStep = 0.39f;  // a line of the code at its size

// Remembers across a scene load that a merge is to be said, and adds the panel to the stats page.
class PanelSystem : public engine::EngineSystem {
  public:
    std::optional<transfer::ApplyResult> pending;
    void OnInput(engine::Engine& e) override {
        engine::GameObject* stats = stats_.get();
        if (!stats) {
            stats = e.Find("STATS");
            if (!stats) return;
            stats_ = stats->ref();
        }
        if (!stats->GetComponent<TransferPanel>()) stats->AddComponent<TransferPanel>();
    }

  private:
    engine::Ref<engine::GameObject> stats_;
};

bool StatsInView(engine::Engine& e) {
    const engine::GameObject* cam = e.Find("Main Camera");
    return cam && cam->transform().position().x == pages::kStatsX;
}

// Screen pixels a world unit spans through the main camera; 0 without one.
float PixelsPerUnit(engine::Engine& e) {
    engine::Camera* cam = e.mainCamera();
    if (!cam) return 0;
    const engine::Vector3 a = cam->WorldToScreenPoint({0, 0, 0}), b = cam->WorldToScreenPoint({0, 1, 0});
    return std::abs(b.y - a.y);
}

}  // namespace

namespace transfer {

void InstallPanel(engine::Engine& e) {
    if (!e.GetSystem<PanelSystem>()) e.AddSystem(std::make_unique<PanelSystem>());
}

std::string CodeLines(const std::string& code) {
    std::string out;
    int groups = 0;
    size_t start = 0;
    while (start < code.size()) {
        size_t end = code.find('-', start);
        if (end == std::string::npos) end = code.size();
        if (groups > 0) out += groups % TransferPanel::kGroupsPerLine == 0 ? "\n" : "-";
        out += code.substr(start, end - start);
        ++groups;
        start = end + 1;
    }
    return out;
}

}  // namespace transfer

void TransferPanel::Start() {
    engine::Engine& e = engine();
    if (!StatsInView(e)) return;
    engine::GameObject* bar = Find("STATS/TopBar");
    if (!bar) {
        engine::log::Error("TransferPanel: no \"STATS/TopBar\" for the transfer button");
        return;
    }
    engine::GameObject* button =
        drawn::Box(e, bar, "StatsTransfer", {2.15f, 0, -0.3f}, {1.5f, 0.7f}, drawn::Hex("#FFFFFF40"), 2, 0.2f, true);
    drawn::Label(e, button, "Label", {0, 0, -0.01f}, WordsFor(e).button, 0.24f, kWhite, 3);
    auto* system = e.GetSystem<PanelSystem>();
    if (system && system->pending) {
        const transfer::ApplyResult result = *system->pending;
        system->pending.reset();
        Open();
        SetResult(result);
    }
}

void TransferPanel::Update() {
    const std::string name = pages::ReleasedOnName(engine());
    if (name == "StatsTransfer" && !open()) Open();
    if (!open()) return;
    if (name == "TransferEnter") Enter();
    if (name == "TransferClose") Close();
}

void TransferPanel::Open() {
    engine::Engine& e = engine();
    const Words& w = WordsFor(e);
    code_ = transfer::CodeForDevice(e);
    std::string symbols;
    for (char c : code_)
        if (c != '-') symbols += c;
    link_ = transfer::TransferLink(build::kGameUrl, symbols);

    // The QR picture first: its size sets the card's.
    std::shared_ptr<engine::Texture2D> picture;
    float qrSide = 0;
    const engine::QrMatrix qr = engine::EncodeQr(link_);
    const float ppu = PixelsPerUnit(e);
    if (qr.side > 0 && ppu > 0) {
        // Whole screen pixels a module, so the picture is drawn at about its own size and stays sharp.
        const int modules = qr.side + 8;
        const int scale = std::max(1, static_cast<int>(std::floor(kQrMaxSide * ppu / static_cast<float>(modules))));
        picture = engine::QrTexture(qr, scale);
        if (picture) qrSide = static_cast<float>(picture->width()) / ppu;
    }
    const std::string lines = transfer::CodeLines(code_);
    const float codeHeight = static_cast<float>(std::count(lines.begin(), lines.end(), '\n') + 1) * kLineStep;
    const float blockHeight = kPad + kHintHeight + qrSide + kGap + codeHeight + kPad;
    const float cardHeight = kPad + kTitleHeight + blockHeight + kGap + kResultHeight + kButtonHeight + kPad;

    engine::GameObject* cam = Find("Main Camera");
    const float x = cam ? cam->transform().position().x : pages::kStatsX;
    engine::GameObject* root = e.CreateObject("TransferPanel");
    root->transform().SetPosition({x, 0, 0});
    root_ = root->ref();
    // Covers the whole view: taps reach only the panel's buttons.
    drawn::Box(e, root, "TransferBackdrop", {0, 0, kDepth}, {40, 40}, drawn::Hex("#1E1B3ACC"), kOrder, 0, true);
    engine::GameObject* card =
        drawn::Box(e, root, "TransferCard", {0, 0, kDepth - 0.1f}, {5.9f, cardHeight}, kWhite, kOrder + 1, 0.35f);
    // Top down, on the card.
    float y = cardHeight / 2 - kPad;
    drawn::Label(e, card, "Title", {0, y - kTitleHeight / 2, -0.01f}, w.title, 0.34f, kInk, kOrder + 2);
    y -= kTitleHeight;

    // The QR code and the code's text are one control: a screen reader reads the code out.
    const float blockY = y - blockHeight / 2;
    engine::GameObject* block = drawn::Box(e, card, "TransferCode", {0, blockY, -0.01f}, {5.5f, blockHeight},
                                           drawn::Hex("#F6F2FF"), kOrder + 2, 0.25f, true);
    y -= kPad;
    drawn::Label(e, block, "Hint", {0, y - kHintHeight / 2 - blockY, -0.01f}, w.hint, 0.22f, kInk, kOrder + 3);
    y -= kHintHeight;
    if (picture) {
        engine::GameObject* qrObject = e.CreateObject("TransferQr", block);
        qrObject->transform().localPosition = {0, y - qrSide / 2 - blockY, -0.01f};
        auto* mesh = qrObject->AddComponent<engine::MeshRenderer>();
        mesh->size = {qrSide, qrSide};
        mesh->material.mainTexture = std::move(picture);
        mesh->sortingOrder = kOrder + 3;
    }
    y -= qrSide + kGap;
    drawn::Label(e, block, "Code", {0, y - codeHeight / 2 - blockY, -0.01f}, lines, 0.26f, kInk, kOrder + 3);
    y -= codeHeight + kPad + kGap;

    drawn::Label(e, card, "Result", {0, y - kResultHeight / 2, -0.01f}, "", 0.21f, kPurple, kOrder + 2);
    y -= kResultHeight + kButtonHeight / 2;
    engine::GameObject* enter = drawn::Box(e, card, "TransferEnter", {-1.35f, y, -0.02f}, {2.9f, kButtonHeight},
                                           kPurple, kOrder + 2, 0.3f, true);
    drawn::Label(e, enter, "Text", {0, 0, -0.01f}, w.enter, 0.28f, kWhite, kOrder + 3);
    engine::GameObject* close = drawn::Box(e, card, "TransferClose", {1.6f, y, -0.02f}, {2.4f, kButtonHeight},
                                           drawn::Hex("#E6DDF7"), kOrder + 2, 0.3f, true);
    drawn::Label(e, close, "Text", {0, 0, -0.01f}, w.close, 0.28f, kInk, kOrder + 3);

    // A keyboard player goes on inside the panel.
    if (auto* focus = e.GetSystem<engine::ui::FocusSystem>(); focus && focus->focused()) focus->SetFocus(enter);
}

void TransferPanel::Close() {
    engine::Engine& e = engine();
    if (engine::GameObject* old = root_.get()) e.Destroy(old);
    root_.reset();
    code_.clear();
    link_.clear();
    if (auto* focus = e.GetSystem<engine::ui::FocusSystem>(); focus && focus->focused())
        focus->SetFocus(Find("STATS/TopBar/StatsTransfer"));
}

void TransferPanel::Enter() {
    engine::Engine& e = engine();
    const std::optional<std::string> text = e.backend().AskText(WordsFor(e).prompt);
    // Nothing typed, or the question cancelled: nothing to say.
    if (!text || transfer::CodeOfText(*text).empty()) return;
    const transfer::ApplyResult result = transfer::ApplyCode(e, transfer::CodeOfText(*text));
    if (result != transfer::ApplyResult::Applied) {
        SetResult(result);
        return;
    }
    // The pages read the progress when they load: load them again, and say it on the panel then.
    e.settings().Commit();
    if (auto* system = e.GetSystem<PanelSystem>()) system->pending = result;
    pages::MoveCameraAndReload(e, pages::kStatsX, "TransferPanel");
}

void TransferPanel::SetResult(transfer::ApplyResult result) {
    engine::GameObject* root = root_.get();
    engine::GameObject* line = root ? root->transform().Find("TransferCard/Result") : nullptr;
    if (!line) return;
    const char* said = transfer::ResultLine(result, pages::Language(engine()));
    if (auto* text = line->GetComponent<engine::TextMesh>()) text->text = said;
    // A screen reader hears it too: the line is no control.
    engine().Announce(said);
}
