#pragma once
// The real SDL backend under the dummy drivers, drawing with the software renderer into a surface.
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/Log.h"
#include "engine/backends/sdl2/SdlBackend.h"

namespace sdltest {

/// A headless 540x960 backend with a quiet, empty log; nullptr and `error` when SDL cannot start.
inline std::unique_ptr<engine::sdl2::SdlBackend> MakeHeadlessBackend(std::string& error) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::log::SetEcho(false);
    engine::log::Clear();
    engine::sdl2::SdlOptions o;
    o.width = 540;
    o.height = 960;
    o.headless = true;
    return engine::sdl2::SdlBackend::Create(o, error);
}

}  // namespace sdltest
