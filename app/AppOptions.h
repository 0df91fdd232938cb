#pragma once
#include <optional>
#include <string>
#include <vector>

/// The command line of the game.
struct AppOptions {
    bool headless = false;
    std::string replay;
    std::string screenshots;
    /// Frames to run before quitting; 0 runs until the game or the replay ends.
    int frames = 0;
    int width = 720;
    int height = 1152;
    /// --size was given: the window keeps that size instead of fitting the screen.
    bool sizeGiven = false;
    /// The per-user folder (settings, save file); "" for the default one.
    std::string dataDir;
    std::string scene = "Quiz";
    /// Seeds the game's shuffles (the quiz's letter pool), so a replay gives the same screenshots
    /// every run; 0 leaves them random.
    int seed = 0;
    /// --guide: the first-run guide is offered even to a replay (replays start with it seen).
    bool guide = false;
    /// --transfer CODE_OR_LINK / --transfer-file FILE: a transfer code merged into this device's progress.
    std::string transfer;
    std::string transferFile;
    /// --write-transfer FILE: this device's transfer code and its link, written to FILE.
    std::string writeTransfer;
    /// --level CATEGORY/N, or a shared link holding "level=CATEGORY/N": the level it opens on the
    /// quiz page (a locked one as a challenge); the game judges the value once the content is loaded.
    std::optional<std::string> level;
    bool help = false;

    /// Reads argv; nullopt and a message naming the option when an argument is wrong.
    static std::optional<AppOptions> Parse(const std::vector<std::string>& args, std::string& error);
    static const char* Usage();
};
