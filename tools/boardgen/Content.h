#pragma once
#include <optional>
#include <string>
#include <vector>

namespace boardgen {

/// One level to generate: its board id and its words.
struct LevelWords {
    std::string boardId;
    std::string category;
    int index = 0;
    std::vector<std::string> words;
};

/// The word-blocks content file's levels, in category and level order. On a malformed file, nothing,
/// and error names the file and the place in it.
std::optional<std::vector<LevelWords>> LoadContentLevels(const std::string& path, std::string& error);

/// Levels from command-line word lists ("CAT,DOG,OWL"), numbered from 0 in the given category.
std::vector<LevelWords> LevelsFromLists(const std::string& category, const std::vector<std::string>& lists);

/// One line per word that a board file cannot hold (empty, holding "," or "_", not UTF-8, or holding a
/// letter outside the Basic Multilingual Plane, which would take two tiles), naming level and word.
std::vector<std::string> FindUnstorableWords(const std::vector<LevelWords>& levels);

}  // namespace boardgen
