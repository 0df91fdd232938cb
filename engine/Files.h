#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// What a whole-file read found.
struct FileRead {
    /// The file's bytes; nothing when it is absent or cannot be read.
    std::optional<std::string> bytes;
    /// Why a file that is there could not be read ("" when it was read, or when nothing is there).
    std::string error;
};

/// Reads a whole regular file. Nothing at `path` gives no bytes and no error; a folder or an
/// unreadable file gives no bytes and an error that says so.
FileRead ReadWholeFile(const std::string& path);

/// Replaces the file at `path` by `bytes` so that it holds either the old text or the whole new one:
/// the bytes go to `path` + ".tmp", which is written, synced and closed, each step checked, and only
/// then renamed over `path`. On failure the old file is left as it was, the temporary file is removed,
/// `error` names the step and the system's reason, and false is returned.
bool ReplaceFile(const std::string& path, std::string_view bytes, std::string& error);

}  // namespace engine
