#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace engine {

/// A hash for string keys that also looks up by string_view without making a string.
struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

/// A hashed map by text. For keys that share long prefixes ("PlayerPrefsArray:Bool:…",
/// "atlas.json#…"), where an ordered map compares those prefixes at every step.
template <class V>
using StringMap = std::unordered_map<std::string, V, StringHash, std::equal_to<>>;

}  // namespace engine
