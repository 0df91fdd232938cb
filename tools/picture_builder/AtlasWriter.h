#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace picture_builder {

/// One picture of an atlas: its name and its rectangle (x, y, width, height) in pixels.
struct AtlasPicture {
    std::string name;
    std::array<int, 4> rect{};
};

/// A category name that stays a file name inside the pictures folder: not empty, no "/", "\" or NUL
/// character, not "." or "..".
bool IsCategoryName(std::string_view name);

/// The atlas description, one picture a line so that the checked-in file is easy to read and diff.
std::string AtlasJson(const std::string& category, const std::vector<AtlasPicture>& pictures);

/// Writes `outDir`/<category>.png (RGBA pixels, width x height) and its .json. Each replaces the old
/// file only once it is complete; on failure the old file stays, one error line says why and false is
/// returned.
bool WriteAtlas(const std::filesystem::path& outDir, const std::string& category,
                const std::vector<uint8_t>& rgba, int width, int height,
                const std::vector<AtlasPicture>& pictures);

}  // namespace picture_builder
