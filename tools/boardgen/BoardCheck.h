#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "boardgen/WordBoard.h"

namespace boardgen {

/// How far the trace of a board check may go.
struct CheckLimits {
    /// Steps of the trace search before the check gives up as undecided (a few hundred milliseconds).
    uint64_t maxSteps = 20'000'000;
    /// Set from another thread (or a signal handler) to end the check at once as interrupted.
    const std::atomic<bool>* interrupt = nullptr;
};

/// What a board check found.
enum class CheckVerdict {
    Valid,        ///< every word traced, covering every used tile once
    Faulty,       ///< the board cannot be played with the words; the reason says why
    Undecided,    ///< the trace search reached its step limit without an answer
    Interrupted,  ///< the interrupt flag was set before an answer
};

/// The verdict with its reason ("" only for Valid) and the trace steps spent.
struct CheckResult {
    CheckVerdict verdict = CheckVerdict::Faulty;
    std::string reason;
    uint64_t steps = 0;
};

/// Whether a board can be played with the given level words: it must have size x size tiles, letters
/// exactly on its used tiles, the level's words, and a way to trace every word as a chain of adjacent
/// tiles so that the chains together cover every used tile exactly once. The trace is an exact-cover
/// search, bounded by the limits; it never calls a board valid that it has not traced.
CheckResult CheckBoardWithin(const WordBoard& board, const std::vector<std::string>& levelWords,
                             const CheckLimits& limits);

/// Why the board cannot be played ("" when it can), with the default limits; a check that ends
/// undecided gives a reason too.
std::string CheckBoard(const WordBoard& board, const std::vector<std::string>& levelWords);

/// Why the board file text fails CheckBoard, or does not parse ("" when it is fine).
std::string CheckBoardText(const std::string& text, const std::string& fileName,
                           const std::vector<std::string>& levelWords);

}  // namespace boardgen
