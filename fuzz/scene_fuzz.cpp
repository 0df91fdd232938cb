// A scene file: parsed and built by the scene loader, then run for a few frames on the headless
// backend with a tap in the middle of the screen and a back key.
#include <string>
#include <string_view>

#include "engine/Engine.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string path = fuzz::ScratchDir() + "/scene.json";
    fuzz::WriteFile(path, bytes);
    fuzz::ResetClassValues();
    fuzz::Game game;
    if (!game.engine().LoadSceneFileNow(path, "Fuzz")) return 0;
    game.h.StepFrames(3);
    game.h.TapScreen({360, 576});
    game.h.BackKey();
    game.h.StepFrames(3);
    fuzz::Remove(game.engine().persistentDataDir());
    return 0;
}
