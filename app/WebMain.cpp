// The game in the browser: the same registry, settings store and first scene as the desktop game, on
// the web backend, one frame per display refresh. The page address may name a replay
// (?replay=quiz_level, or ?replay=replays/quiz_level.replay), the first scene (&scene=Main) and a
// fixed frame step (&fixed=1), as the desktop game's --replay and --scene do; &guide=seen starts with the
// first-run guide seen, as a replay does; ?level=Category/N opens a shared level, as --level does.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <system_error>

#include "GameRegistry.h"
#include "boardgen/Utilities.h"
#include "shell/PlayerSettings.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Replay.h"
#include "engine/SettingsStore.h"
#include "engine/backends/web/WebBackend.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Focus.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Ui.h"
#include "progress/ProgressMerge.h"
#include "progress/TransferPanel.h"
#include "progress/TransferProgress.h"
#include "shell/LevelShare.h"
#include "shell/ViewportFit.h"

namespace {

namespace web = engine::web;

// Text that is not UTF-8 (a settings value, say) is replaced rather than refused: the build has no
// exceptions, and a refusal would end the program.
constexpr auto kReplace = nlohmann::json::error_handler_t::replace;

bool PlainName(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
    });
}

std::string SceneFile(const std::string& name) {
    return std::string(web::kDataDir) + "/scenes/" + name + ".json";
}

struct WebGame {
    web::WebBackend* backend = nullptr;
    std::unique_ptr<engine::Engine> engine;
    std::optional<engine::ReplayPlayer> player;
    bool fixedStep = false;
    bool replayDone = false;
    double last = 0;
    // What the last frame said it could sleep, so the frame after a sleep is given the time slept.
    double planned = 0;
    int width = 0, height = 0;
    // The first scene and the links of the address, loaded in the loop's first callback: a task of
    // its own after main(), so that the page is not held for both at once.
    std::string firstScene;
    bool started = false;

    // A phone turned, or a window resized: the scene fitted its camera to the old shape when it
    // loaded, so it is fitted again (its bars too) rather than waiting for the next page change.
    void RefitOnResize() {
        const int w = engine->screenWidth(), h = engine->screenHeight();
        if (w == width && h == height) return;
        const bool first = width == 0;
        width = w;
        height = h;
        if (first || !AspectUtility::cam) return;
        if (engine::Camera* bars = AspectUtility::backgroundCam.get()) engine->Destroy(bars->gameObject());
        AspectUtility::backgroundCam.reset();
        AspectUtility::SetCamera();
    }

    // Loads the first scene, then opens what the address names; false when the scene does not load.
    bool Start() {
        const std::string& scene = firstScene;
        if (!engine->LoadSceneFileNow(SceneFile(scene), scene)) {
            engine::log::Error("wordpuzzle: the scene \"" + scene + "\" does not load");
            engine.reset();
            backend = nullptr;
            web::ShowClosedScreen();
            return false;
        }
        // A transfer link (#transfer=CODE) opened on this device: merged once, said on screen.
        if (const std::string code = web::PageFragmentParameter("transfer"); !code.empty()) {
            web::ForgetPageFragment();
            const transfer::ApplyResult result = transfer::ApplyCode(*engine, transfer::CodeOfText(code));
            if (result == transfer::ApplyResult::Applied) {
                engine->settings().Commit();
                engine->LoadSceneFileNow(SceneFile(scene), scene);
            }
            transfer::ShowResult(*engine, result);
        }
        // A shared level's link (?level=Category/N): that level on the quiz page, a locked one as a challenge.
        if (web::PageHasParameter("level")) LevelShare::OpenLink(*engine, web::PageParameter("level"));
        last = engine->wallClockMs();
        return true;
    }

    // One frame; the seconds until the next is due (see RunMainLoop), or -1 when the game has quit.
    double Frame() {
        if (!started) {
            started = true;
            return Start() ? 0.0 : -1.0;
        }
        if (!engine) return -1;
        float dt = 1.0f / 60;
        if (!fixedStep) {
            const double now = engine->wallClockMs();
            dt = engine::FrameSeconds((now - last) / 1000.0, planned);
            last = now;
        }
        if (player) {
            for (const auto& shot : player->BeforeFrame(*engine, dt)) backend->RequestScreenshot(shot);
            if (player->quitRequested()) engine->Quit();
        }
        engine->Step(dt);
        RefitOnResize();
        if (player && !replayDone && player->finished()) {
            replayDone = true;
            web::PublishFlag("replayFinished", true);
        }
        if (!engine->quitRequested()) {
            // A replay plays frame by frame; a fixed step is a replay's clock too.
            planned = player && !player->finished() ? 0.0 : engine->SecondsUntilNextFrame();
            if (fixedStep) planned = 0;
            return planned;
        }
        // As on quit from the desktop: every object goes and the store is committed, then the page
        // copies the folder out and shows that the game is closed.
        engine.reset();
        backend = nullptr;  // it went with the engine
        web::ShowClosedScreen();
        return -1;
    }

    // The screen rectangle (pixels, top-left origin) of an object: its rectangle on a screen-space
    // canvas; else what its drawing covers: its own item,
    // else the items of its children together (a layout cell, a button's parts); its position
    // through the main camera when nothing of it is drawn.
    nlohmann::json RectOf(const engine::GameObject& go) const {
        // A rectangle of a screen-space canvas is already in screen pixels (bottom-left origin).
        const engine::ui::Canvas* root = nullptr;
        for (const engine::GameObject* g = &go; g; g = g->parent())
            if (auto* c = g->GetComponent<engine::ui::Canvas>()) root = c;
        const auto* rt = go.GetComponent<engine::ui::RectTransform>();
        if (rt && root && root->renderMode == engine::ui::RenderMode::ScreenSpaceOverlay) {
            engine::Vector3 c[4];
            rt->GetWorldCorners(c);
            const float l = std::min({c[0].x, c[1].x, c[2].x, c[3].x}),
                        r = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
            const float b = std::min({c[0].y, c[1].y, c[2].y, c[3].y}),
                        t = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
            return {l, static_cast<float>(engine->screenHeight()) - t, r - l, t - b};
        }
        const std::string path = go.path();
        if (const engine::DrawItem* item = engine->lastDrawList().FindByPath(path))
            return {item->center.x - item->size.x / 2, item->center.y - item->size.y / 2, item->size.x,
                    item->size.y};
        const std::string inside = path + "/";
        bool any = false;
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        for (const engine::DrawItem* item : engine->lastDrawList().AllItems()) {
            if (!item->objectPath.str().starts_with(inside)) continue;
            const float l = item->center.x - item->size.x / 2, t = item->center.y - item->size.y / 2;
            const float r = l + item->size.x, b = t + item->size.y;
            x0 = any ? std::min(x0, l) : l;
            y0 = any ? std::min(y0, t) : t;
            x1 = any ? std::max(x1, r) : r;
            y1 = any ? std::max(y1, b) : b;
            any = true;
        }
        if (any) return {x0, y0, x1 - x0, y1 - y0};
        const engine::Camera* cam = engine->mainCamera();
        if (!cam) return {0, 0, 0, 0};
        const engine::Vector3 s = cam->WorldToScreenPoint(go.transform().position());
        return {s.x, static_cast<float>(engine->screenHeight()) - s.y, 0, 0};
    }

    std::string Query(std::string_view what, std::string_view arg) const {
        if (!engine) return {};
        if (what == "scene") return nlohmann::json(engine->currentSceneName()).dump(-1, ' ', false, kReplace);
        if (what == "cameraX") {
            const engine::GameObject* cam = engine->Find("Main Camera");
            return cam ? nlohmann::json(cam->transform().position().x).dump(-1, ' ', false, kReplace)
                       : std::string();
        }
        if (what == "focused") {
            const auto* focus = engine->GetSystem<engine::ui::FocusSystem>();
            const engine::GameObject* go = focus ? focus->focused() : nullptr;
            return go ? nlohmann::json(go->path()).dump(-1, ' ', false, kReplace) : std::string();
        }
        if (what == "reading") {
            return nlohmann::json{{"textScale", engine->textScale()}, {"calmMotion", engine->calmMotion()}}
                .dump(-1, ' ', false, kReplace);
        }
        if (what == "pictures") {
            const auto st = backend->cacheStats();
            return nlohmann::json{
                {"textures", st.textures}, {"tinted", st.tinted}, {"tintedMade", st.tintedMade}}
                .dump(-1, ' ', false, kReplace);
        }
        if (what == "settings") {
            auto all = nlohmann::json::object();
            for (const auto& e : engine->settings().Entries()) {
                if (e.kind == engine::SettingsKind::Int)
                    all[e.key] = e.intValue;
                else if (e.kind == engine::SettingsKind::Float)
                    all[e.key] = e.floatValue;
                else
                    all[e.key] = e.stringValue;
            }
            return all.dump(-1, ' ', false, kReplace);
        }
        if (what == "objectRect") {
            const engine::GameObject* go = engine->Find(arg);
            if (!go || !go->activeInHierarchy()) return {};
            return RectOf(*go).dump(-1, ' ', false, kReplace);
        }
        if (what == "childRects") {
            const engine::GameObject* go = engine->Find(arg);
            if (!go) return {};
            auto rows = nlohmann::json::array();
            for (const auto& child : go->children()) {
                const auto r = RectOf(*child);
                rows.push_back({{"name", child->name()},
                                {"active", child->activeInHierarchy()},
                                {"x", r[0]},
                                {"y", r[1]},
                                {"width", r[2]},
                                {"height", r[3]}});
            }
            return rows.dump(-1, ' ', false, kReplace);
        }
        return {};
    }
};

WebGame& Game() {
    static WebGame game;
    return game;
}

// Tabs of the game share the browser's storage. Each write first merges what another tab stored
// since this one last read it (MergeProgress), so the last tab to write does not erase the others.
struct StoredProgress {
    // What this tab last read from the browser's storage, or wrote to it; and what it is writing.
    Progress base;
    Progress writing;

    static std::string SavePath(const std::string& folder) { return folder + "/save.dat"; }

    static Progress Current(engine::SettingsStore& store) {
        Progress p;
        p.settings = store.Entries();
        p.saveFile = engine::ReadWholeFile(SavePath(web::kPersistentDir)).bytes;
        return p;
    }

    web::StoredMerge Merge(const std::string& dir) {
        // After the game has closed, its store is opened again for the last write.
        std::unique_ptr<engine::SettingsStore> reopened;
        if (!Game().engine) reopened = engine::SettingsStore::Open(web::kPersistentDir);
        engine::SettingsStore& store = Game().engine ? Game().engine->settings() : *reopened;
        Progress stored;
        bool damaged = false;
        std::string error;
        const std::string db = dir + "/" + engine::SettingsStore::kFileName;
        if (auto entries = engine::SettingsStore::ReadEntries(db, damaged, error)) {
            stored.settings = std::move(*entries);
        } else if (damaged) {
            KeepDamaged(db, error);
        }
        stored.saveFile = engine::ReadWholeFile(SavePath(dir)).bytes;

        const Progress mine = Current(store);
        Progress merged = MergeProgress(base, mine, stored);
        size_t m = 0;
        for (const auto& e : merged.settings) {
            while (m < mine.settings.size() && mine.settings[m].key < e.key) ++m;
            if (m < mine.settings.size() && mine.settings[m] == e) continue;
            if (e.kind == engine::SettingsKind::Int)
                store.SetInt(e.key, e.intValue);
            else if (e.kind == engine::SettingsKind::Float)
                store.SetFloat(e.key, e.floatValue);
            else
                store.SetString(e.key, e.stringValue);
        }
        store.Commit();
        if (merged.saveFile && merged.saveFile != mine.saveFile &&
            !engine::ReplaceFile(SavePath(web::kPersistentDir), *merged.saveFile, error)) {
            engine::log::Error("[Storage] The merged word-blocks progress cannot be written: " + error);
            merged.saveFile = mine.saveFile;
        }
        // Until the write is done the store still holds `stored`, whose changes this tab now has.
        const bool same = merged == stored;
        base = std::move(stored);
        writing = std::move(merged);
        return same ? web::StoredMerge::Same : web::StoredMerge::Changed;
    }

    void Written() { base = writing; }

    // A damaged database in the storage is kept beside ours, as a damaged one found at start is (and
    // that one, moved aside when this tab started, is not kept twice).
    void KeepDamaged(const std::string& db, const std::string& why) {
        const std::string ours = std::string(web::kPersistentDir) + "/" + engine::SettingsStore::kFileName;
        const auto bytes = engine::ReadWholeFile(db).bytes;
        std::error_code ec;
        for (int n = 1; n <= 1000; ++n) {
            const std::string aside = ours + ".corrupt-" + std::to_string(n);
            if (std::filesystem::exists(aside, ec)) {
                if (engine::ReadWholeFile(aside).bytes == bytes) return;
                continue;
            }
            std::filesystem::copy_file(db, aside, ec);
            if (std::filesystem::exists(db + "-wal", ec)) std::filesystem::copy_file(db + "-wal", aside + "-wal", ec);
            engine::log::Warning("[Settings] The stored database cannot be used (" + why + "); it is kept as " +
                                 aside + " and this tab's settings are stored in its place");
            return;
        }
    }
};

StoredProgress& Stored() {
    static StoredProgress stored;
    return stored;
}

}  // namespace

int main() {
    WebGame& game = Game();
    web::WebOptions options;
    options.fixedStep = web::PageParameter("fixed") == "1";
    game.fixedStep = options.fixedStep;
    std::string error;
    auto backend = web::WebBackend::Create(options, error);
    if (!backend) {
        engine::log::Error("wordpuzzle: " + error);
        return 1;
    }
    game.backend = backend.get();

    std::string scene = web::PageParameter("scene");
    if (scene.empty()) scene = "Quiz";
    if (!PlainName(scene)) {
        engine::log::Error("wordpuzzle: scene=" + scene + " is not a scene name; \"Quiz\" is loaded");
        scene = "Quiz";
    } else if (std::error_code ec; !std::filesystem::is_regular_file(SceneFile(scene), ec)) {
        // A page left closed would offer only a reload of the same address.
        engine::log::Error("wordpuzzle: scene=" + scene + " is not a scene of the game; \"Quiz\" is loaded");
        scene = "Quiz";
    }
    if (const std::string value = web::PageParameter("replay"); !value.empty()) {
        const std::string path = web::PackagedReplayPath(value, error);
        auto replay = path.empty() ? std::nullopt : engine::Replay::Load(path, error);
        if (replay)
            game.player.emplace(std::move(*replay));
        else
            engine::log::Error("wordpuzzle: the replay is refused: " + error);
    }

    // A player meets the guide on the first start; a replay, or a test page with &guide=seen, does not.
    ShowGuideOnFirstStart(!game.player && web::PageParameter("guide") != "seen");

    engine::EngineOptions eo;
    eo.dataDir = web::kDataDir;
    // Board files are read from the packaged data, not from the source tree the build was made in.
    Utilities::SetResourcesRoot(web::kDataDir);
    eo.persistentDataDir = web::kPersistentDir;
    game.engine = std::make_unique<engine::Engine>(
        std::move(backend), engine::SettingsStore::Open(web::kPersistentDir), MakeGameRegistry(), eo);
    engine::ui::Install(*game.engine);
    // Before the first scene, which need not be the menu's.
    player_settings::Apply(*game.engine);
    transfer::InstallPanel(*game.engine);
    Stored().base = StoredProgress::Current(game.engine->settings());  // as read from the browser's storage
    game.firstScene = scene;
    web::SetQueryHandler([](std::string_view what, std::string_view arg) { return Game().Query(what, arg); });
    web::SetStoredMergeHandler([](const std::string& dir) { return Stored().Merge(dir); },
                               [] { Stored().Written(); });
    web::RunMainLoop([] { return Game().Frame(); });
    return 0;
}
