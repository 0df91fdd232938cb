#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace engine::sdl2 {

/// Fills `count` rows of RGBA pixels starting at row y (width * 4 bytes each) into out; false when
/// the rows cannot be read.
using PngRows = std::function<bool(int y, int count, uint8_t* out)>;

/// Writes a width x height RGBA picture as a PNG file, reading it a band of rows at a time, so that a
/// screenshot holds no copy of the whole frame. The file is written beside the path and renamed over
/// it, so a failed write leaves an older file whole. On failure error names what went wrong.
bool WritePngStreamed(const std::string& path, int width, int height, const PngRows& rows,
                      std::string& error);

}  // namespace engine::sdl2
