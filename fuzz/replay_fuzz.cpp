// A replay file: parsed, then played on the scene "Quiz" (or "Main" when its first line is
// "# scene Main") for at most a few seconds of game time.
#include <string>
#include <string_view>

#include "engine/Engine.h"
#include "engine/Replay.h"
#include "fuzz/FuzzSupport.h"

namespace {
// Long waits are cut here: the player's own arithmetic is what is tried, not the game's patience.
constexpr int kMaxFrames = 240;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto replay = engine::Replay::Parse(bytes, "fuzz.replay", error);
    if (!replay) {
        if (error.empty()) fuzz::Finding("a refused replay has no message");
        return 0;
    }
    const std::string scene = bytes.substr(0, bytes.find('\n')) == "# scene Main" ? "Main" : "Quiz";
    fuzz::ResetClassValues();
    fuzz::Game game;
    fuzz::Remove(game.engine().persistentDataDir());
    engine::Engine& e = game.engine();
    if (!e.LoadSceneFileNow(engine::testing::RepoDataDir() + "/scenes/" + scene + ".json", scene))
        fuzz::Finding("the scene " + scene + " does not load: " + fuzz::LastLogLine());
    engine::ReplayPlayer player(std::move(*replay));
    for (int f = 0; f < kMaxFrames && !player.finished() && !player.quitRequested() && !e.quitRequested();
         ++f) {
        player.BeforeFrame(e, 1.0f / 60.0f);
        game.h.Step();
    }
    fuzz::Remove(e.persistentDataDir());
    return 0;
}
