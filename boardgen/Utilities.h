#pragma once
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "boardgen/WordBoard.h"
#include "engine/Math.h"

namespace engine {
class Engine;
}

/// Static helpers without per-call state: board ids, board files and their paths, and the JSON-like
/// text writer of the save data. Main thread only.
class Utilities {
  public:
    /// "{category}_{index}" with every space replaced by "_".
    static std::string FormatBoardId(std::string_view category, int32_t index);

    /// Reads the board resource directory + boardId; nothing when it is missing, malformed or its name
    /// would lead outside the resources folder (those two cases are logged).
    static std::optional<WordBoard> LoadWordBoard(std::string_view directoryInResources,
                                                  std::string_view boardId);

    /// Writes the board file at GetBoardFileFullPath; the game build only logs that it cannot.
    /// True when the file was written.
    static bool SaveWordBoard(const WordBoard& wordBoard, std::string_view directoryInResources);

    /// The directory with one leading and one trailing "/"; "" gives "/".
    static std::string FormatResourceDirectory(std::string_view directoryInResources);
    /// The data path + "/Resources" + the formatted directory.
    static std::string GetBoardFileDirectoryFullPath(std::string_view directoryInResources);
    /// The board directory's full path + boardId + ".csv".
    static std::string GetBoardFileFullPath(std::string_view directoryInResources, std::string_view boardId);

    /// Maps, lists, strings, integers and booleans as compact text; strings are not escaped and booleans
    /// are written "True" / "False". Members keep their insertion order.
    static std::string ConvertToJsonString(const nlohmann::ordered_json& data);

    /// Sets the app's data path, the folder that holds "Resources"; defaults to the build's data folder.
    static void SetResourcesRoot(std::string path);
    static const std::string& ResourcesRoot();

    /// Lets SaveWordBoard write files; only the authoring tools turn it on.
    static void SetBoardFileWriting(bool enabled);

    /// The text of a board file, as SaveWordBoard writes it.
    static std::string FormatBoardFile(const WordBoard& wordBoard);
    /// Parses the text of a board file; resourceName names it in the log lines of a malformed file.
    static std::optional<WordBoard> ParseWordBoard(std::string_view text, std::string_view resourceName);

    /// Why a directory and board id cannot name a board file below the resources folder ("" when they can).
    static std::string CheckBoardLocation(std::string_view directoryInResources, std::string_view boardId);
    // Time, world size and pointer helpers of the word-blocks scene; the engine supplies the clocks
    // and the input, so tests drive them.

    /// Wall-clock milliseconds with fraction (the engine's wall clock).
    static double SystemTimeInMilliseconds(engine::Engine& engine);
    /// Height of the main camera's view in world units; 0 without a camera.
    static float WorldHeight(engine::Engine& engine);
    /// Width of the main camera's view in world units; 0 without a camera.
    static float WorldWidth(engine::Engine& engine);
    /// Screen pixels of the first touch, or (0, 0) with no touch; the mouse is not read.
    static engine::Vector2 MousePosition(engine::Engine& engine);
    /// The primary button went down, or the first touch began, in this frame.
    static bool MouseDown(engine::Engine& engine);
    /// The primary button went up, or the first touch ended (not cancelled), in this frame.
    static bool MouseUp(engine::Engine& engine);
    /// The primary button is not held and no finger is down.
    static bool MouseNone(engine::Engine& engine);
};
