#include "tools/boardgen/BoardCheck.h"

#include <algorithm>

#include "engine/Utf8.h"
#include "boardgen/Utilities.h"
#include "engine/Log.h"

namespace boardgen {

namespace {

struct Tracer {
    const WordBoard& board;
    std::vector<std::u16string> words;
    std::vector<bool> taken;

    bool Adjacent(int a, int b) const {
        const int size = board.size;
        return a != b && std::abs(a / size - b / size) <= 1 && std::abs(a % size - b % size) <= 1;
    }

    // Lays word w from letter k on, after tile last; then the words after it.
    bool Trace(size_t w, size_t k, int last) {
        if (w == words.size()) return true;
        if (k == words[w].size()) return Trace(w + 1, 0, -1);
        const int count = static_cast<int>(board.wordTiles.size());
        for (int t = 0; t < count; ++t) {
            const auto& tile = board.wordTiles[t];
            if (taken[t] || !tile.used || !tile.hasLetter || tile.letter != words[w][k]) continue;
            if (last != -1 && !Adjacent(last, t)) continue;
            taken[t] = true;
            if (Trace(w, k + 1, t)) return true;
            taken[t] = false;
        }
        return false;
    }
};

}  // namespace

std::string CheckBoard(const WordBoard& board, const std::vector<std::string>& levelWords) {
    if (board.size < 0) return "the size " + std::to_string(board.size) + " is negative";
    const size_t expected = static_cast<size_t>(board.size) * static_cast<size_t>(board.size);
    if (board.wordTiles.size() != expected)
        return "it has " + std::to_string(board.wordTiles.size()) + " tiles instead of " +
               std::to_string(expected);
    if (board.words != levelWords) {
        std::string given;
        for (const auto& w : board.words) given += (given.empty() ? "" : " ") + w;
        std::string wanted;
        for (const auto& w : levelWords) wanted += (wanted.empty() ? "" : " ") + w;
        return "its words are \"" + given + "\" but the level's are \"" + wanted + "\"";
    }
    size_t letters = 0;
    for (size_t i = 0; i < board.wordTiles.size(); ++i) {
        const auto& tile = board.wordTiles[i];
        if (tile.used != tile.hasLetter)
            return "tile " + std::to_string(i) +
                   (tile.used ? " is used but has no letter" : " has a letter but is not used");
        if (tile.hasLetter) ++letters;
    }
    Tracer tracer{board, {}, std::vector<bool>(board.wordTiles.size(), false)};
    size_t total = 0;
    for (const auto& w : levelWords) {
        tracer.words.push_back(engine::utf8::ToUtf16(w));
        total += tracer.words.back().size();
    }
    if (total != letters)
        return "the words have " + std::to_string(total) + " letters but the board has " +
               std::to_string(letters) + " used tiles";
    if (!tracer.Trace(0, 0, -1))
        return "the words cannot be traced as chains of adjacent tiles covering the board";
    return "";
}

std::string CheckBoardText(const std::string& text, const std::string& fileName,
                           const std::vector<std::string>& levelWords) {
    const size_t before = engine::log::Lines().size();
    std::optional<WordBoard> board = Utilities::ParseWordBoard(text, fileName);
    if (!board) {
        const auto lines = engine::log::Lines();
        return lines.size() > before ? lines.back().text : "it does not parse";
    }
    return CheckBoard(*board, levelWords);
}

}  // namespace boardgen
