#include "content/TransferCode.h"

#include <algorithm>
#include <array>
#include <climits>

namespace transfer {
namespace {

// Version 2 added the days of daily solves after the streak.
constexpr uint8_t kVersion = 2;
constexpr uint8_t kFirstVersion = 1;
constexpr std::string_view kSymbols = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
// Far above any real count; a damaged length cannot make a read allocate without bound.
constexpr uint32_t kMaxRun = 1u << 16;

uint32_t Crc32(const std::vector<uint8_t>& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void PutVarint(std::vector<uint8_t>& out, uint32_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<uint8_t>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<uint8_t>(v));
}

uint32_t NonNegative(int v) { return v < 0 ? 0u : static_cast<uint32_t>(v); }

// Flags as alternating run lengths, the first run counting set flags (it may be 0). Players solve
// mostly in order, so a category costs two or three bytes.
void PutFlags(std::vector<uint8_t>& out, const std::vector<bool>& flags) {
    std::vector<uint32_t> runs;
    bool current = true;
    uint32_t run = 0;
    for (bool f : flags) {
        if (f != current) {
            runs.push_back(run);
            current = f;
            run = 0;
        }
        ++run;
    }
    if (run > 0 || !runs.empty()) runs.push_back(run);
    PutVarint(out, static_cast<uint32_t>(runs.size()));
    for (uint32_t r : runs) PutVarint(out, r);
}

void PutCategories(std::vector<uint8_t>& out, const std::map<std::string, std::vector<bool>>& categories) {
    PutVarint(out, static_cast<uint32_t>(categories.size()));
    for (const auto& [name, flags] : categories) {
        const uint16_t h = CategoryHash(name);
        out.push_back(static_cast<uint8_t>(h >> 8));
        out.push_back(static_cast<uint8_t>(h & 0xFF));
        PutFlags(out, flags);
    }
}

// Flags as a count and the bits packed, eight to a byte: for days, which come scattered, a run length
// each would cost up to a byte a day.
void PutBits(std::vector<uint8_t>& out, const std::vector<bool>& flags) {
    PutVarint(out, static_cast<uint32_t>(flags.size()));
    for (size_t i = 0; i < flags.size(); i += 8) {
        uint8_t byte = 0;
        for (size_t k = 0; k < 8 && i + k < flags.size(); ++k)
            if (flags[i + k]) byte = static_cast<uint8_t>(byte | (1u << k));
        out.push_back(byte);
    }
}

// Flag i is the day `last` - i: the latest days come first.
std::vector<bool> DayFlags(const std::vector<int>& days, int last) {
    std::vector<bool> flags;
    for (int d : days) {
        const long long back = static_cast<long long>(last) - d;
        if (d < 0 || back < 0 || back >= kMaxRun) continue;
        if (flags.size() <= static_cast<size_t>(back)) flags.resize(static_cast<size_t>(back) + 1, false);
        flags[static_cast<size_t>(back)] = true;
    }
    return flags;
}

class Reader {
  public:
    explicit Reader(const std::vector<uint8_t>& bytes, size_t end) : bytes_(bytes), end_(end) {}
    bool ok() const { return ok_; }
    bool AtEnd() const { return pos_ == end_; }
    size_t Position() const { return pos_; }
    uint8_t Byte() {
        if (pos_ >= end_) {
            ok_ = false;
            return 0;
        }
        return bytes_[pos_++];
    }
    uint32_t Varint() {
        uint32_t v = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            const uint8_t b = Byte();
            if (!ok_) return 0;
            v |= static_cast<uint32_t>(b & 0x7F) << shift;
            if ((b & 0x80) == 0) return v;
        }
        ok_ = false;
        return 0;
    }
    int Int() {
        const uint32_t v = Varint();
        if (v > 0x7FFFFFFFu) ok_ = false;
        return ok_ ? static_cast<int>(v) : 0;
    }
    std::vector<bool> Flags() {
        std::vector<bool> flags;
        const uint32_t count = Varint();
        bool current = true;
        for (uint32_t i = 0; ok_ && i < count; ++i) {
            const uint32_t run = Varint();
            if (run > kMaxRun || flags.size() + run > kMaxRun) {
                ok_ = false;
                break;
            }
            flags.insert(flags.end(), run, current);
            current = !current;
        }
        return flags;
    }
    std::vector<bool> Bits() {
        const uint32_t count = Varint();
        if (count > kMaxRun) ok_ = false;
        std::vector<bool> flags;
        for (uint32_t i = 0; ok_ && i < count; i += 8) {
            const uint8_t byte = Byte();
            for (uint32_t k = 0; k < 8 && i + k < count; ++k) flags.push_back((byte >> k) & 1u);
            // Bits past the count are written as 0: anything else is another code.
            if (count - i < 8 && (byte >> (count - i)) != 0) ok_ = false;
        }
        return ok_ ? flags : std::vector<bool>{};
    }
    std::map<std::string, std::vector<bool>> Categories(const std::vector<std::string>& names) {
        std::map<std::string, std::vector<bool>> out;
        const uint32_t count = Varint();
        for (uint32_t i = 0; ok_ && i < count; ++i) {
            const uint16_t h = static_cast<uint16_t>((Byte() << 8) | Byte());
            std::vector<bool> flags = Flags();
            if (!ok_) break;
            const auto it = std::find_if(names.begin(), names.end(),
                                         [h](const std::string& n) { return CategoryHash(n) == h; });
            if (it != names.end()) out[*it] = std::move(flags);
        }
        return out;
    }

  private:
    const std::vector<uint8_t>& bytes_;
    size_t end_;
    size_t pos_ = 0;
    bool ok_ = true;
};

int SymbolValue(char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c == 'O') c = '0';
    if (c == 'I' || c == 'L') c = '1';
    const size_t at = kSymbols.find(c);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

std::vector<bool> Union(const std::vector<bool>& a, const std::vector<bool>& b) {
    std::vector<bool> out(std::max(a.size(), b.size()), false);
    for (size_t i = 0; i < out.size(); ++i) out[i] = (i < a.size() && a[i]) || (i < b.size() && b[i]);
    return out;
}

std::map<std::string, std::vector<bool>> Union(const std::map<std::string, std::vector<bool>>& a,
                                               const std::map<std::string, std::vector<bool>>& b) {
    std::map<std::string, std::vector<bool>> out = a;
    for (const auto& [name, flags] : b) out[name] = Union(out[name], flags);
    return out;
}

std::vector<int> UnionDays(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    std::sort(a.begin(), a.end());
    a.erase(std::unique(a.begin(), a.end()), a.end());
    return a;
}

}  // namespace

uint16_t CategoryHash(std::string_view name) {
    // FNV-1a, folded to 16 bits.
    uint32_t h = 2166136261u;
    for (char c : name) {
        h ^= static_cast<uint8_t>(c);
        h *= 16777619u;
    }
    return static_cast<uint16_t>((h >> 16) ^ (h & 0xFFFF));
}

std::string Encode(const Progress& p) {
    std::vector<uint8_t> payload;
    PutVarint(payload, NonNegative(p.coins));
    PutVarint(payload, NonNegative(p.language));
    payload.push_back(static_cast<uint8_t>((p.music ? 1 : 0) | (p.sounds ? 2 : 0)));
    PutVarint(payload, NonNegative(p.streakCurrent));
    PutVarint(payload, NonNegative(p.streakBest));
    PutVarint(payload, NonNegative(p.streakLastDay));
    PutBits(payload, DayFlags(p.dailySolvedDays, static_cast<int>(NonNegative(p.streakLastDay))));
    PutCategories(payload, p.quizSolved);
    PutVarint(payload, NonNegative(p.wordBlocksHints));
    PutCategories(payload, p.wordBlocksCompleted);

    std::vector<uint8_t> bytes{kVersion};
    PutVarint(bytes, static_cast<uint32_t>(payload.size()));
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    const uint32_t crc = Crc32(bytes);
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(crc >> shift));

    std::string symbols;
    uint32_t buffer = 0;
    int bits = 0;
    for (uint8_t b : bytes) {
        buffer = (buffer << 8) | b;
        bits += 8;
        while (bits >= 5) {
            bits -= 5;
            symbols += kSymbols[(buffer >> bits) & 31u];
        }
    }
    if (bits > 0) symbols += kSymbols[(buffer << (5 - bits)) & 31u];

    std::string grouped;
    for (size_t i = 0; i < symbols.size(); ++i) {
        if (i > 0 && i % 4 == 0) grouped += '-';
        grouped += symbols[i];
    }
    return grouped;
}

std::optional<Decoded> Decode(std::string_view code, const std::vector<std::string>& quizCategories,
                              const std::vector<std::string>& wordBlocksCategories, std::string* error) {
    auto refuse = [error](const char* why) -> std::optional<Decoded> {
        if (error) *error = why;
        return std::nullopt;
    };
    std::vector<uint8_t> bytes;
    uint32_t buffer = 0;
    int bits = 0;
    for (char c : code) {
        if (c == '-' || c == ' ') continue;
        const int v = SymbolValue(c);
        if (v < 0) return refuse("it holds a character that is not a code symbol");
        buffer = (buffer << 5) | static_cast<uint32_t>(v);
        bits += 5;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<uint8_t>(buffer >> bits));
        }
        buffer &= (1u << bits) - 1u;
    }
    // The unused bits of the last symbol are written as 0: anything else is another code.
    if (bits >= 5 || buffer != 0) return refuse("its last symbol does not end a code");
    if (bytes.size() < 6) return refuse("it is too short");
    const uint8_t version = bytes[0];
    if (version < kFirstVersion || version > kVersion) return refuse("it was made by another version of the game");

    const std::vector<uint8_t> body(bytes.begin(), bytes.end() - 4);
    uint32_t stored = 0;
    for (size_t i = bytes.size() - 4; i < bytes.size(); ++i) stored = (stored << 8) | bytes[i];
    if (Crc32(body) != stored) return refuse("its checksum does not match (a symbol is wrong or missing)");

    Reader header(body, body.size());
    header.Byte();
    const uint32_t length = header.Varint();
    const size_t start = header.Position();
    if (!header.ok() || length != body.size() - start) return refuse("its length does not match");

    const std::vector<uint8_t> payload(body.begin() + static_cast<std::ptrdiff_t>(start), body.end());
    Reader r(payload, payload.size());
    Decoded d;
    Progress& p = d.progress;
    p.coins = r.Int();
    p.language = r.Int();
    const uint8_t switches = r.Byte();
    p.music = (switches & 1) != 0;
    p.sounds = (switches & 2) != 0;
    p.streakCurrent = r.Int();
    p.streakBest = r.Int();
    p.streakLastDay = r.Int();
    if (version >= 2) {
        const std::vector<bool> days = r.Bits();
        for (size_t i = days.size(); i-- > 0;)
            if (days[i] && static_cast<long long>(p.streakLastDay) - static_cast<long long>(i) >= 0)
                p.dailySolvedDays.push_back(p.streakLastDay - static_cast<int>(i));
    }
    p.quizSolved = r.Categories(quizCategories);
    p.wordBlocksHints = r.Int();
    p.wordBlocksCompleted = r.Categories(wordBlocksCategories);
    if (!r.ok() || !r.AtEnd()) return refuse("its contents cannot be read");
    d.id = stored;
    return d;
}

Streak MergeStreak(Streak a, Streak b) {
    if (a.count <= 0) return b.count > 0 ? b : Streak{0, std::max(a.lastDay, b.lastDay)};
    if (b.count <= 0) return a;
    if (b.lastDay > a.lastDay || (b.lastDay == a.lastDay && b.count > a.count)) std::swap(a, b);
    // 64 bits: counts and days from a code are any non-negative int.
    const long long aStart = static_cast<long long>(a.lastDay) - a.count + 1;
    const long long bStart = static_cast<long long>(b.lastDay) - b.count + 1;
    if (b.lastDay < aStart - 1) return a;
    const long long joined = static_cast<long long>(a.lastDay) - std::min(aStart, bStart) + 1;
    return {static_cast<int>(std::min<long long>(joined, INT_MAX)), a.lastDay};
}

Progress MergeFromCode(const Progress& device, const Progress& code) {
    Progress out = device;
    out.coins = std::max(device.coins, code.coins);
    out.language = code.language;
    out.music = code.music;
    out.sounds = code.sounds;
    const Streak run = MergeStreak({device.streakCurrent, device.streakLastDay}, {code.streakCurrent, code.streakLastDay});
    out.streakCurrent = run.count;
    // The latest day paid stays the latest of both, run or no run: a day never pays twice.
    out.streakLastDay = std::max({device.streakLastDay, code.streakLastDay, run.lastDay});
    out.streakBest = std::max({device.streakBest, code.streakBest, run.count});
    out.dailySolvedDays = UnionDays(device.dailySolvedDays, code.dailySolvedDays);
    out.quizSolved = Union(device.quizSolved, code.quizSolved);
    out.wordBlocksHints = std::max(device.wordBlocksHints, code.wordBlocksHints);
    out.wordBlocksCompleted = Union(device.wordBlocksCompleted, code.wordBlocksCompleted);
    return out;
}

}  // namespace transfer
