#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

/// The state of one started, unfinished board (GameManager.BoardState).
struct BoardState {
    enum class TileState : int32_t { NotUsed = 0, Found = 1, UsedButNotFound = 2 };
    std::string wordBoardId;
    int32_t wordBoardSize = 0;
    std::vector<std::string> words;
    std::vector<bool> foundWords;
    std::vector<TileState> tileStates;
    std::vector<char16_t> tileLetters;
    int32_t nextHintIndex = 0;
    /// (word index, letter index) in the order revealed.
    std::vector<std::pair<int32_t, int32_t>> hintLettersShown;
};
