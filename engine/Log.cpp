#include "engine/Log.h"

#include <cstdio>
#include <mutex>

namespace engine::log {
namespace {
std::mutex g_mutex;
std::vector<LogLine> g_lines;
bool g_echo = true;
constexpr size_t kMaxLines = 100000;  // a runaway loop must not eat memory

void Write(LogLevel level, std::string_view text) {
    std::string line(text);
    // One entry is one line.
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    std::lock_guard lock(g_mutex);
    if (g_echo) {
        const char* tag = level == LogLevel::Error ? "error" : level == LogLevel::Warning ? "warning" : "info";
        std::fprintf(stderr, "[%s] %s\n", tag, line.c_str());
    }
    if (g_lines.size() >= kMaxLines) g_lines.erase(g_lines.begin(), g_lines.begin() + kMaxLines / 2);
    g_lines.push_back({level, std::move(line)});
}
}  // namespace

void Info(std::string_view text) { Write(LogLevel::Info, text); }
void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Error(std::string_view text) { Write(LogLevel::Error, text); }

std::vector<LogLine> Lines() {
    std::lock_guard lock(g_mutex);
    return g_lines;
}

bool Contains(std::string_view text) {
    std::lock_guard lock(g_mutex);
    for (const auto& l : g_lines)
        if (l.text.find(text) != std::string::npos) return true;
    return false;
}

bool Contains(LogLevel level, std::string_view text) {
    std::lock_guard lock(g_mutex);
    for (const auto& l : g_lines)
        if (l.level == level && l.text.find(text) != std::string::npos) return true;
    return false;
}

int Count(LogLevel level) {
    std::lock_guard lock(g_mutex);
    int n = 0;
    for (const auto& l : g_lines) n += l.level == level;
    return n;
}

void Clear() {
    std::lock_guard lock(g_mutex);
    g_lines.clear();
}

void SetEcho(bool echo) {
    std::lock_guard lock(g_mutex);
    g_echo = echo;
}

}  // namespace engine::log
