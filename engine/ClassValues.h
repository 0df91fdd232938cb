#pragma once

/// Class-level values: static members that cross scene reloads (a chosen level, the kept music
/// player, a singleton's instance). Each module adds, where it registers its types, one function that
/// puts its values back to their start; ResetAll() runs every one, for tests and fuzz runs that play
/// many games in one process. Not among them: settings a program makes at start (where the board
/// files lie), counters that tests read as differences, the shuffle's seed (each run seeds it), and
/// the engine's own type numbers and layout epochs.
namespace engine::class_values {

/// Adds a reset (the same function once only). Main thread only.
void Add(void (*reset)());
/// Runs every reset added so far, in the order they were added.
void ResetAll();

}  // namespace engine::class_values
