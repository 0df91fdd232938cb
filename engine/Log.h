#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

/// The process-wide log. Every entry is one line; tests read what was written.
/// Safe to call from any thread.
namespace log {
void Info(std::string_view text);
void Warning(std::string_view text);
void Error(std::string_view text);
/// A copy of every line written since the last Clear().
std::vector<LogLine> Lines();
/// True when some line of the given level (any level when omitted) contains text.
bool Contains(std::string_view text);
bool Contains(LogLevel level, std::string_view text);
/// Number of lines of a level.
int Count(LogLevel level);
void Clear();
/// Whether lines are also written to stderr (on by default).
void SetEcho(bool echo);
}  // namespace log

}  // namespace engine
