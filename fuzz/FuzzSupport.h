#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/testing/Harness.h"

/// What every fuzz target shares: a scratch folder of the process, files, a headless run of the game
/// with every component type, and the way a broken promise of the code under test is reported.
namespace fuzz {

/// A folder of this process only (fuzzers may run side by side), made on first use.
const std::string& ScratchDir();
/// Writes bytes to a file, replacing it; a write that fails is a fault of the machine, not a finding.
void WriteFile(const std::string& path, std::string_view bytes);
/// The whole file, "" when it cannot be read.
std::string ReadFile(const std::string& path);
/// Removes a file or folder if it is there.
void Remove(const std::string& path);

/// Stops the run with a message: the code under test broke a promise that no sanitizer sees
/// (a file it wrote does not read back, say). Aborts, so the fuzzer keeps the input.
[[noreturn]] void Finding(const std::string& what);

/// The last line of the game's log, "(no line)" when there is none: what a finding quotes.
std::string LastLogLine();

/// Clears the class-level values of the quiz scene, so that each input starts like a fresh app.
void ResetClassValues();

/// A headless run of the game: every component type of the app registered, the UI installed.
class Game {
  public:
    /// dataDir "" is the repository's data folder.
    explicit Game(const std::string& dataDir = "", int width = 720, int height = 1152);
    engine::Engine& engine() { return h.engine(); }
    engine::testing::Harness h;
};

/// Plays the active word-blocks board a little, as a player would: a hint, drags through the first
/// tiles in order and along the first row, a restart. Nothing when no board is active.
void PlayActiveBoard(Game& game);

/// A data folder for this process that mirrors the shipped one through links, except for the files
/// named (relative paths), which are written with the given bytes. Made again on every call.
std::string MirrorDataDir(const std::vector<std::pair<std::string, std::string_view>>& replaced);

}  // namespace fuzz
