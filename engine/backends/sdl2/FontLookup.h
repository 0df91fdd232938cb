#pragma once
#include <string>
#include <vector>

namespace engine::sdl2 {

/// A font file and face found by fontconfig.
struct FontFace {
    std::string file;
    int index = 0;
    std::string family;
};

/// The font of each family name through fontconfig, in order; an empty file where nothing matches.
/// One configuration serves them all (loading it is most of a lookup's cost). Nothing of fontconfig
/// stays allocated afterwards.
std::vector<FontFace> FindFonts(const std::vector<std::string>& families);
/// FindFonts for one family.
FontFace FindFont(const std::string& family);

}  // namespace engine::sdl2
