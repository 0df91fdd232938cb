#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// A node of the save file's JSON-like text: objects, arrays and raw values. In a string a backslash
/// escapes a double quote or a backslash (before anything else it is itself), and booleans may be
/// written True / False, so a standard JSON parser does not read it.
class SaveNode {
  public:
    enum class Kind { Missing, Value, Array, Object };
    /// Parses a whole text; nothing (and the reason with its byte offset in `error`) when it is not in
    /// the layout.
    static std::optional<SaveNode> Parse(std::string_view text, std::string& error);

    Kind kind() const { return kind_; }
    /// The member of an object, or a missing node.
    const SaveNode& operator[](std::string_view key) const;
    /// The item of an array, or a missing node.
    const SaveNode& operator[](size_t index) const;
    size_t Count() const { return kind_ == Kind::Array ? items_.size() : 0; }
    /// The raw text of a value ("" for a missing node, an array or an object).
    const std::string& AsText() const { return text_; }
    /// The text as a decimal integer, 0 when it is not one.
    int32_t AsInt() const;
    /// True / false in any case; otherwise true for any non-empty text.
    bool AsBool() const;

  private:
    friend class SaveParser;
    Kind kind_ = Kind::Missing;
    std::string text_;
    std::vector<SaveNode> items_;
    std::vector<std::pair<std::string, SaveNode>> members_;
};
