// The game: registers the component types, opens the settings store, picks a backend, loads the first
// scene and runs the frame loop, optionally driven by a replay file.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AppOptions.h"
#include "GameRegistry.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Replay.h"
#include "engine/SettingsStore.h"
#include "engine/backends/headless/HeadlessBackend.h"
#include "engine/ui/Ui.h"
#if defined(WP_HAVE_SDL)
#include "engine/backends/sdl2/SdlBackend.h"
#endif
#include "BuildSettings.h"
#include "boardgen/BoardgenTypes.h"
#include "engine/Files.h"
#include "progress/TransferPanel.h"
#include "progress/TransferProgress.h"
#include "shell/LevelShare.h"
#include "shell/PlayerSettings.h"

namespace {

bool HasDisplay() {
    for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* v = std::getenv(var); v && *v) return true;
    return false;
}

// --transfer, --transfer-file and --write-transfer, once the first scene (with the content records) is
// loaded; the scene is loaded again after a merge, so that it shows the merged progress.
int RunTransfer(engine::Engine& game, const AppOptions& opt, const std::string& scenePath) {
    if (!opt.writeTransfer.empty()) {
        const std::string code = transfer::CodeForDevice(game);
        const std::string text = code + "\n" + transfer::TransferLink(build::kGameUrl, code) + "\n";
        std::string error;
        if (!engine::ReplaceFile(opt.writeTransfer, text, error)) {
            std::fprintf(stderr, "wordpuzzle: --write-transfer: %s: %s\n", opt.writeTransfer.c_str(), error.c_str());
            return 1;
        }
        std::printf("%s", text.c_str());
    }
    std::string code = opt.transfer;
    if (!opt.transferFile.empty()) {
        const engine::FileRead read = engine::ReadWholeFile(opt.transferFile);
        if (!read.bytes) {
            std::fprintf(stderr, "wordpuzzle: --transfer-file: %s cannot be read%s%s\n", opt.transferFile.c_str(),
                         read.error.empty() ? "" : ": ", read.error.c_str());
            return 1;
        }
        // The first line: a file written by --write-transfer holds the code, then its link.
        code = read.bytes->substr(0, read.bytes->find('\n'));
    }
    if (code.empty()) return 0;
    std::string why;
    switch (transfer::ApplyCode(game, transfer::CodeOfText(code), &why)) {
        case transfer::ApplyResult::Applied:
            std::printf("wordpuzzle: the transfer code was merged into this device's progress\n");
            game.settings().Commit();
            if (!game.LoadSceneFileNow(scenePath, opt.scene)) return 1;
            return 0;
        case transfer::ApplyResult::AlreadySeen:
            std::printf("wordpuzzle: this transfer code was already used on this device; nothing changed\n");
            return 0;
        case transfer::ApplyResult::Refused:
            std::fprintf(stderr, "wordpuzzle: the transfer code is refused (%s); nothing changed\n", why.c_str());
            return 2;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    auto parsed = AppOptions::Parse(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!parsed) {
        std::fprintf(stderr, "wordpuzzle: %s\n%s", error.c_str(), AppOptions::Usage());
        return 2;
    }
    AppOptions opt = *parsed;
    if (opt.help) {
        std::fputs(AppOptions::Usage(), stdout);
        return 0;
    }
    const std::string assets = WP_DATA_DIR;
    std::string userDir = opt.dataDir.empty() ? engine::SettingsStore::DefaultFolder() : opt.dataDir;
    const bool demo = !opt.headless && !HasDisplay();
    if (demo) {
        opt.headless = true;
        if (opt.replay.empty()) opt.replay = assets + "/replays/demo.replay";
        if (opt.screenshots.empty())
            opt.screenshots =
                (userDir.empty() ? std::filesystem::temp_directory_path().string() + "/wordpuzzle"
                                 : userDir) +
                "/screenshots";
        std::printf("No display found: running headless, playing %s\n", opt.replay.c_str());
    }
    if (opt.headless) {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }

    std::optional<engine::ReplayPlayer> player;
    if (!opt.replay.empty()) {
        auto replay = engine::Replay::Load(opt.replay, error);
        if (!replay) {
            std::fprintf(stderr, "wordpuzzle: the replay is refused: %s\n", error.c_str());
            return 2;
        }
        player.emplace(std::move(*replay));
    }
    if (!opt.screenshots.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(opt.screenshots, ec);
        if (ec) {
            std::fprintf(stderr, "wordpuzzle: --screenshots: the folder %s cannot be made: %s\n",
                         opt.screenshots.c_str(), ec.message().c_str());
            return 2;
        }
    }

    std::unique_ptr<engine::SettingsStore> settings;
    if (userDir.empty()) {
        engine::log::Warning("No per-user data folder (HOME is not set): settings last for this run only");
        settings = engine::SettingsStore::CreateInMemory();
    } else {
        settings = engine::SettingsStore::Open(userDir);
    }

    std::unique_ptr<engine::Backend> backend;
    [[maybe_unused]] void* sdlBackend = nullptr;
#if defined(WP_HAVE_SDL)
    engine::sdl2::SdlOptions so;
    so.width = opt.width;
    so.height = opt.height;
    so.headless = opt.headless;
    so.fitDisplay = !opt.sizeGiven;
    if (auto b = engine::sdl2::SdlBackend::Create(so, error)) {
        engine::log::Info("Renderer: " + b->rendererName() + (b->softwareRenderer() ? " (software)" : ""));
        sdlBackend = b.get();
        backend = std::move(b);
    } else if (!opt.headless) {
        std::fprintf(stderr, "wordpuzzle: %s\n", error.c_str());
        return 1;
    } else {
        engine::log::Warning("SDL is unavailable (" + error + "): running without drawing or screenshots");
    }
#endif
    if (!backend) backend = std::make_unique<engine::HeadlessBackend>(opt.width, opt.height);
#if defined(WP_HAVE_SDL)
    auto* sdl = static_cast<engine::sdl2::SdlBackend*>(sdlBackend);
#endif

    engine::EngineOptions eo;
    eo.dataDir = assets;
    eo.persistentDataDir = userDir;
    auto registry = MakeGameRegistry();
    if (opt.seed > 0) SeedGame(static_cast<unsigned>(opt.seed));
    // A player meets the guide on the first start; replays are scripted for a guide already seen.
    ShowGuideOnFirstStart(opt.replay.empty() || opt.guide);
    RegisterBoardgenTypes(*registry);
    engine::Engine game(std::move(backend), std::move(settings), registry, eo);
    engine::ui::Install(game);
    // Before the first scene, which need not be the menu's.
    player_settings::Apply(game);
    transfer::InstallPanel(game);
    if (!game.LoadSceneFileNow(assets + "/scenes/" + opt.scene + ".json", opt.scene)) {
        const auto lines = engine::log::Lines();
        std::fprintf(stderr, "wordpuzzle: the scene \"%s\" does not load%s%s\n", opt.scene.c_str(),
                     lines.empty() ? "" : ": ", lines.empty() ? "" : lines.back().text.c_str());
        return 1;
    }

    if (!opt.transfer.empty() || !opt.transferFile.empty() || !opt.writeTransfer.empty()) {
        const int rc = RunTransfer(game, opt, assets + "/scenes/" + opt.scene + ".json");
        if (rc != 0) return rc;
    }

    if (opt.level) LevelShare::OpenLink(game, *opt.level);

    const float fixedDt = 1.0f / 60;
    // Headless runs use a fixed step, so a replay gives the same frames every time.
    const int frameLimit = opt.frames > 0 ? opt.frames : (opt.headless && !player ? 600 : 0);
    std::vector<std::string> written;
    double last = game.wallClockMs();
    // A window with nothing to do sleeps until an event or the time the game asked to be woken; a
    // replay or a counted run steps every frame.
    [[maybe_unused]] const bool sleeps = !opt.headless && !player && frameLimit == 0;
    double planned = 0;
    for (int frame = 0; !game.quitRequested(); ++frame) {
        float dt = fixedDt;
        if (!opt.headless) {
            const double now = game.wallClockMs();
            dt = engine::FrameSeconds((now - last) / 1000.0, planned);
            last = now;
        }
        std::vector<std::string> shots;
        if (player) shots = player->BeforeFrame(game, dt);
        const bool lastFrame = frameLimit > 0 && frame + 1 >= frameLimit;
        if (lastFrame && !player && !opt.screenshots.empty())
            shots.push_back("frame-" + std::to_string(frame + 1));
        for (const auto& s : shots) {
            if (opt.screenshots.empty()) {
                engine::log::Warning("Replay screenshot \"" + s + "\" skipped: no --screenshots folder");
                continue;
            }
#if defined(WP_HAVE_SDL)
            if (sdl) {
                sdl->RequestScreenshot(opt.screenshots + "/" + s + ".png");
                written.push_back(s + ".png");
            }
#endif
        }
        game.Step(dt);
        if (lastFrame || (player && (player->quitRequested() || (opt.headless && player->finished())))) break;
#if defined(WP_HAVE_SDL)
        if (sdl && !opt.headless) {
            planned = sleeps ? game.SecondsUntilNextFrame() : 0;
            sdl->WaitForNextFrame(planned);
        }
#endif
    }
    if (!written.empty()) {
        std::printf("Screenshots written to %s:", opt.screenshots.c_str());
        for (const auto& w : written) std::printf(" %s", w.c_str());
        std::printf("\n");
    }
    return 0;
}
