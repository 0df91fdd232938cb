#include "engine/testing/Harness.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>

#include "BuildSettings.h"
#include "engine/Camera.h"
#include "engine/SettingsStore.h"

namespace engine::testing {

std::string RepoDataDir() { return build::kDataDir; }

namespace {

// Names temporary files of this process. getpid() alone is not enough: under node every wasm process
// has the same pid, and test processes run side by side.
const std::string& ProcessTag() {
    static const std::string tag = std::to_string(getpid()) + "-" + std::to_string(std::random_device{}());
    return tag;
}

}  // namespace

Harness::Harness() { Init(Options{}); }
Harness::Harness(Options options) { Init(std::move(options)); }

void Harness::Init(Options options) {
    log::SetEcho(false);
    log::Clear();
    registry_ = std::make_shared<TypeRegistry>();
    auto backend = std::make_unique<HeadlessBackend>(options.width, options.height);
    backend_ = backend.get();
    EngineOptions eo;
    eo.dataDir = options.dataDir.empty() ? RepoDataDir() : options.dataDir;
    eo.persistentDataDir = !options.persistentDataDir.empty()
                               ? options.persistentDataDir
                               : std::filesystem::temp_directory_path().string() + "/wp-test-" + ProcessTag();
    auto settings = options.settings ? std::move(options.settings) : SettingsStore::CreateInMemory();
    engine_ = std::make_unique<Engine>(std::move(backend), std::move(settings), registry_, eo);
}

Harness::~Harness() {
    engine_.reset();
    for (const auto& f : tempFiles_) std::remove(f.c_str());
}

void Harness::Step(float dt) {
    backend_->wallClockMs += static_cast<double>(dt) * 1000.0;
    engine_->Step(dt);
}

void Harness::StepSeconds(float seconds) {
    const int frames = static_cast<int>(seconds * 60.0f + 0.5f);
    for (int i = 0; i < frames; ++i) Step();
}

void Harness::StepFrames(int n) {
    for (int i = 0; i < n; ++i) Step();
}

bool Harness::LoadSceneFile(const std::string& path) { return engine_->LoadSceneFileNow(path); }

bool Harness::LoadSceneText(const std::string& json, const std::string& name) {
    const std::string path = std::filesystem::temp_directory_path().string() + "/wp-scene-" + ProcessTag() +
                             "-" + std::to_string(tempFiles_.size()) + ".json";
    std::ofstream(path) << json;
    tempFiles_.push_back(path);
    return engine_->LoadSceneFileNow(path, name);
}

Vector2 Harness::WorldToScreen(Vector2 world) {
    Camera* cam = engine_->mainCamera();
    if (!cam) {
        log::Error("Harness: no camera to convert a world point");
        return {};
    }
    const Vector3 s = cam->WorldToScreenPoint({world.x, world.y, 0});
    return {s.x, s.y};
}

void Harness::PressScreen(Vector2 s) {
    engine_->input().PointerDown(s);
    Step();
}
void Harness::ReleaseScreen(Vector2 s) {
    engine_->input().PointerUp(s);
    Step();
}
void Harness::TapScreen(Vector2 s) {
    PressScreen(s);
    ReleaseScreen(s);
}
void Harness::Press(Vector2 w) { PressScreen(WorldToScreen(w)); }
void Harness::Release(Vector2 w) { ReleaseScreen(WorldToScreen(w)); }
void Harness::Tap(Vector2 w) { TapScreen(WorldToScreen(w)); }
void Harness::TouchDown(int f, Vector2 w) {
    engine_->input().TouchDown(f, WorldToScreen(w));
    Step();
}
void Harness::TouchMove(int f, Vector2 w) {
    engine_->input().TouchMove(f, WorldToScreen(w));
    Step();
}
void Harness::TouchUp(int f, Vector2 w) {
    engine_->input().TouchUp(f, WorldToScreen(w));
    Step();
}
void Harness::BackKey() {
    engine_->input().BackKeyReleased();
    Step();
}

}  // namespace engine::testing
