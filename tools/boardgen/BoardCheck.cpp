#include "tools/boardgen/BoardCheck.h"

#include <algorithm>
#include <map>

#include "boardgen/Utilities.h"
#include "engine/Log.h"
#include "engine/Utf8.h"

namespace boardgen {

namespace {

// Exact cover of the used tiles by word chains. The lowest tile not yet covered must lie on some chain, so
// each step tries every remaining word at every position whose letter matches that tile: a tile that no
// chain can cover fails at once instead of after every later word has been tried. Equal words are counted,
// not listed, so their orders are not tried one by one.
class Tracer {
  public:
    Tracer(const WordBoard& board, const std::vector<std::u16string>& words, const CheckLimits& limits)
        : board_(board), limits_(limits), taken_(board.wordTiles.size(), false) {
        for (const auto& w : words) {
            auto it = std::find(distinct_.begin(), distinct_.end(), w);
            if (it == distinct_.end()) {
                distinct_.push_back(w);
                left_.push_back(1);
            } else {
                ++left_[static_cast<size_t>(it - distinct_.begin())];
            }
        }
    }

    CheckVerdict Run() {
        const bool found = Cover(0);
        if (stop_ != CheckVerdict::Valid) return stop_;
        return found ? CheckVerdict::Valid : CheckVerdict::Faulty;
    }
    uint64_t steps() const { return steps_; }

  private:
    bool Free(int t, char16_t letter) const {
        const auto& tile = board_.wordTiles[static_cast<size_t>(t)];
        return !taken_[static_cast<size_t>(t)] && tile.used && tile.hasLetter && tile.letter == letter;
    }

    // False once the search must end; the reason is kept in stop_.
    bool Step() {
        ++steps_;
        if (steps_ >= limits_.maxSteps) {
            stop_ = CheckVerdict::Undecided;
            return false;
        }
        if ((steps_ & 4095u) == 0 && limits_.interrupt &&
            limits_.interrupt->load(std::memory_order_relaxed)) {
            stop_ = CheckVerdict::Interrupted;
            return false;
        }
        return true;
    }

    // Covers every used tile from index `from` on (all below it are covered).
    bool Cover(int from) {
        const int count = static_cast<int>(board_.wordTiles.size());
        int t = from;
        while (t < count &&
               (taken_[static_cast<size_t>(t)] || !board_.wordTiles[static_cast<size_t>(t)].used))
            ++t;
        if (t == count) return true;
        const char16_t letter = board_.wordTiles[static_cast<size_t>(t)].letter;
        for (size_t d = 0; d < distinct_.size(); ++d) {
            if (left_[d] == 0) continue;
            const std::u16string& word = distinct_[d];
            for (size_t k = 0; k < word.size(); ++k) {
                if (word[k] != letter) continue;
                chain_.assign(word.size(), -1);
                chain_[k] = t;
                taken_[static_cast<size_t>(t)] = true;
                --left_[d];
                const bool done = Extend(word, k, k, t);
                ++left_[d];
                taken_[static_cast<size_t>(t)] = false;
                if (done) return true;
                if (stop_ != CheckVerdict::Valid) return false;
            }
        }
        return false;
    }

    // Lays the letters before `anchor` (going down to 0), then the ones after it, each next to its
    // neighbour in the word; when the chain is whole, covers the rest of the board.
    bool Extend(const std::u16string& word, size_t anchor, size_t at, int from) {
        if (!Step()) return false;
        size_t next = 0;
        int beside = 0;
        if (at <= anchor && at > 0) {
            next = at - 1;
            beside = chain_[at];
        } else {
            next = (at <= anchor ? anchor : at) + 1;
            if (next >= word.size()) {
                const std::vector<int> laid = chain_;
                if (Cover(from)) return true;
                chain_ = laid;
                return false;
            }
            beside = chain_[next - 1];
        }
        const int size = board_.size;
        const int row = beside / size;
        const int column = beside % size;
        for (int r = std::max(row - 1, 0); r <= std::min(row + 1, size - 1); ++r) {
            for (int c = std::max(column - 1, 0); c <= std::min(column + 1, size - 1); ++c) {
                const int i = r * size + c;
                if (i == beside || !Free(i, word[next])) continue;
                taken_[static_cast<size_t>(i)] = true;
                chain_[next] = i;
                const bool done = Extend(word, anchor, next, from);
                taken_[static_cast<size_t>(i)] = false;
                if (done) return true;
                if (stop_ != CheckVerdict::Valid) return false;
            }
        }
        return false;
    }

    const WordBoard& board_;
    const CheckLimits& limits_;
    std::vector<bool> taken_;
    std::vector<std::u16string> distinct_;
    std::vector<int> left_;
    std::vector<int> chain_;
    uint64_t steps_ = 0;
    CheckVerdict stop_ = CheckVerdict::Valid;  // Valid while the search may go on
};

std::string Joined(const std::vector<std::string>& words) {
    std::string out;
    for (const auto& w : words) out += (out.empty() ? "" : " ") + w;
    return out;
}

CheckResult Fault(std::string reason) {
    return CheckResult{CheckVerdict::Faulty, std::move(reason), 0};
}

}  // namespace

CheckResult CheckBoardWithin(const WordBoard& board, const std::vector<std::string>& levelWords,
                             const CheckLimits& limits) {
    if (board.size < 0) return Fault("the size " + std::to_string(board.size) + " is negative");
    const size_t expected = static_cast<size_t>(board.size) * static_cast<size_t>(board.size);
    if (board.wordTiles.size() != expected)
        return Fault("it has " + std::to_string(board.wordTiles.size()) + " tiles instead of " +
                     std::to_string(expected));
    if (board.words != levelWords)
        return Fault("its words are \"" + Joined(board.words) + "\" but the level's are \"" +
                     Joined(levelWords) + "\"");
    std::map<char16_t, int> onBoard;
    size_t letters = 0;
    for (size_t i = 0; i < board.wordTiles.size(); ++i) {
        const auto& tile = board.wordTiles[i];
        if (tile.used != tile.hasLetter)
            return Fault("tile " + std::to_string(i) +
                         (tile.used ? " is used but has no letter" : " has a letter but is not used"));
        if (tile.hasLetter) {
            ++letters;
            ++onBoard[tile.letter];
        }
    }
    std::vector<std::u16string> words;
    std::map<char16_t, int> inWords;
    size_t total = 0;
    for (const auto& w : levelWords) {
        words.push_back(engine::utf8::ToUtf16(w));
        total += words.back().size();
        for (char16_t c : words.back()) ++inWords[c];
    }
    if (total != letters)
        return Fault("the words have " + std::to_string(total) + " letters but the board has " +
                     std::to_string(letters) + " used tiles");
    if (inWords != onBoard) {
        for (const auto& [letter, count] : inWords) {
            const int have = onBoard.count(letter) ? onBoard.at(letter) : 0;
            if (have != count)
                return Fault("the words need " + std::to_string(count) + " x " +
                             engine::utf8::FromUtf16(std::u16string(1, letter)) + " but the board has " +
                             std::to_string(have));
        }
        return Fault("the board has letters that no word holds");
    }

    Tracer tracer(board, words, limits);
    CheckResult result;
    result.verdict = tracer.Run();
    result.steps = tracer.steps();
    switch (result.verdict) {
        case CheckVerdict::Valid:
            break;
        case CheckVerdict::Faulty:
            result.reason = "the words cannot be traced as chains of adjacent tiles covering the board";
            break;
        case CheckVerdict::Undecided:
            result.reason = "undecided: no trace of the words was found or ruled out within " +
                            std::to_string(limits.maxSteps) + " steps";
            break;
        case CheckVerdict::Interrupted:
            result.reason = "interrupted before the trace was decided";
            break;
    }
    return result;
}

std::string CheckBoard(const WordBoard& board, const std::vector<std::string>& levelWords) {
    return CheckBoardWithin(board, levelWords, CheckLimits{}).reason;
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
