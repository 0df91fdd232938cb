#pragma once
#include <string>
#include <vector>

#include "boardgen/WordBoard.h"

namespace boardgen {

/// Why a board cannot be played with the given level words ("" when it can): it must have size x size
/// tiles, letters exactly on its used tiles, the level's words, and a way to trace every word as a chain
/// of adjacent tiles so that the chains together cover every used tile exactly once.
std::string CheckBoard(const WordBoard& board, const std::vector<std::string>& levelWords);

/// Why the board file text fails CheckBoard, or does not parse ("" when it is fine).
std::string CheckBoardText(const std::string& text, const std::string& fileName,
                           const std::vector<std::string>& levelWords);

}  // namespace boardgen
