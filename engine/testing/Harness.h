#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"
#include "engine/TypeRegistry.h"
#include "engine/backends/headless/HeadlessBackend.h"

namespace engine::testing {

/// A headless engine for tests: in-memory settings, quiet log (cleared at start), the repo's data
/// folder, a virtual clock. Register the game's types on registry() before loading a scene.
class Harness {
  public:
    struct Options {
        int width = 1080;
        int height = 1920;
        std::string dataDir;                      ///< "" = the repository's data/
        std::unique_ptr<SettingsStore> settings;  ///< nullptr = in memory
        std::string persistentDataDir;  ///< "" = a folder of this process under the temporary folder
    };
    Harness();
    explicit Harness(Options options);
    ~Harness();

    Engine& engine() { return *engine_; }
    HeadlessBackend& backend() { return *backend_; }
    TypeRegistry& registry() { return *registry_; }

    /// One frame of dt seconds; the wall clock moves by the same amount.
    void Step(float dt = 1.0f / 60.0f);
    /// Frames of 1/60 s until `seconds` have passed.
    void StepSeconds(float seconds);
    void StepFrames(int n);

    /// Loads a scene file now; false (and an error line) when it does not load.
    bool LoadSceneFile(const std::string& path);
    /// Loads a scene given as JSON text, written to a new temporary file each time (the engine reads
    /// a scene path once).
    bool LoadSceneText(const std::string& json, const std::string& name = "Test");

    /// A press and release at a screen pixel (bottom-left origin), each in its own frame.
    void TapScreen(Vector2 screen);
    /// A press and release at a world point, through the main camera.
    void Tap(Vector2 world);
    void PressScreen(Vector2 screen);
    void ReleaseScreen(Vector2 screen);
    void Press(Vector2 world);
    void Release(Vector2 world);
    void TouchDown(int finger, Vector2 world);
    void TouchMove(int finger, Vector2 world);
    void TouchUp(int finger, Vector2 world);
    /// A release of the back key, delivered in the next frame.
    void BackKey();
    /// World point to screen pixel through the main camera.
    Vector2 WorldToScreen(Vector2 world);

    /// The file written by the last LoadSceneText.
    const std::string& lastScenePath() const { return tempFiles_.back(); }

    std::vector<LogLine> Log() const { return log::Lines(); }
    const DrawList& drawn() const { return engine_->lastDrawList(); }

  private:
    void Init(Options options);
    std::shared_ptr<TypeRegistry> registry_;
    HeadlessBackend* backend_ = nullptr;
    std::unique_ptr<Engine> engine_;
    std::vector<std::string> tempFiles_;
};

/// The repository's data folder.
std::string RepoDataDir();

}  // namespace engine::testing
