#pragma once
#include <string>

namespace engine::sdl2 {

/// A font file and face found by fontconfig.
struct FontFace {
    std::string file;
    int index = 0;
    std::string family;
};

/// The font of a family name through fontconfig; an empty file when nothing matches. Nothing of
/// fontconfig stays allocated afterwards.
FontFace FindFont(const std::string& family);

}  // namespace engine::sdl2
