#include "wordblocks/SaveNode.h"

#include <cctype>
#include <charconv>

namespace {
const SaveNode& MissingNode() {
    static const SaveNode missing;
    return missing;
}
}  // namespace

class SaveParser {
  public:
    explicit SaveParser(std::string_view t) : t_(t) {}

    bool ParseDocument(SaveNode& out, std::string& error) {
        SkipBlanks();
        if (!ParseNode(out, 0)) {
            error = error_ + " at byte " + std::to_string(pos_);
            return false;
        }
        SkipBlanks();
        if (pos_ != t_.size()) {
            error = "text after the end at byte " + std::to_string(pos_);
            return false;
        }
        if (out.kind_ != SaveNode::Kind::Object) {
            error = "the text is not an object";
            return false;
        }
        return true;
    }

  private:
    void SkipBlanks() {
        while (pos_ < t_.size() && std::isspace(static_cast<unsigned char>(t_[pos_]))) ++pos_;
    }
    bool Fail(std::string why) {
        error_ = std::move(why);
        return false;
    }
    // A backslash escapes a quote or a backslash; before anything else it stands for itself, so a
    // text written before escaping reads as it did.
    bool ParseString(std::string& out) {
        ++pos_;  // opening quote
        out.clear();
        for (;;) {
            const size_t end = t_.find_first_of("\"\\", pos_);
            if (end == std::string_view::npos) return Fail("a text without its closing quote");
            out.append(t_.substr(pos_, end - pos_));
            pos_ = end + 1;
            if (t_[end] == '"') return true;
            if (pos_ < t_.size() && (t_[pos_] == '"' || t_[pos_] == '\\')) {
                out += t_[pos_++];
            } else {
                out += '\\';
            }
        }
    }
    bool ParseNode(SaveNode& out, int depth) {
        if (depth > 32) return Fail("nesting too deep");
        SkipBlanks();
        if (pos_ >= t_.size()) return Fail("the text ends where a value was expected");
        const char c = t_[pos_];
        if (c == '{') {
            out.kind_ = SaveNode::Kind::Object;
            ++pos_;
            SkipBlanks();
            if (pos_ < t_.size() && t_[pos_] == '}') return ++pos_, true;
            for (;;) {
                SkipBlanks();
                if (pos_ >= t_.size() || t_[pos_] != '"') return Fail("a key was expected");
                std::string key;
                if (!ParseString(key)) return false;
                SkipBlanks();
                if (pos_ >= t_.size() || t_[pos_] != ':') return Fail("\":\" was expected");
                ++pos_;
                SaveNode value;
                if (!ParseNode(value, depth + 1)) return false;
                out.members_.emplace_back(std::move(key), std::move(value));
                SkipBlanks();
                if (pos_ < t_.size() && t_[pos_] == ',') {
                    ++pos_;
                    continue;
                }
                if (pos_ < t_.size() && t_[pos_] == '}') return ++pos_, true;
                return Fail("\",\" or \"}\" was expected");
            }
        }
        if (c == '[') {
            out.kind_ = SaveNode::Kind::Array;
            ++pos_;
            SkipBlanks();
            if (pos_ < t_.size() && t_[pos_] == ']') return ++pos_, true;
            for (;;) {
                SaveNode item;
                if (!ParseNode(item, depth + 1)) return false;
                out.items_.push_back(std::move(item));
                SkipBlanks();
                if (pos_ < t_.size() && t_[pos_] == ',') {
                    ++pos_;
                    continue;
                }
                if (pos_ < t_.size() && t_[pos_] == ']') return ++pos_, true;
                return Fail("\",\" or \"]\" was expected");
            }
        }
        out.kind_ = SaveNode::Kind::Value;
        if (c == '"') return ParseString(out.text_);
        const size_t start = pos_;
        while (pos_ < t_.size() && (std::isalnum(static_cast<unsigned char>(t_[pos_])) || t_[pos_] == '-' ||
                                    t_[pos_] == '+' || t_[pos_] == '.'))
            ++pos_;
        if (pos_ == start) return Fail(std::string("unexpected \"") + c + "\"");
        out.text_.assign(t_.substr(start, pos_ - start));
        return true;
    }
    std::string_view t_;
    size_t pos_ = 0;
    std::string error_;
};

std::optional<SaveNode> SaveNode::Parse(std::string_view text, std::string& error) {
    SaveNode root;
    SaveParser p(text);
    if (!p.ParseDocument(root, error)) return std::nullopt;
    return root;
}

const SaveNode& SaveNode::operator[](std::string_view key) const {
    for (const auto& [k, v] : members_)
        if (k == key) return v;
    return MissingNode();
}

const SaveNode& SaveNode::operator[](size_t index) const {
    return index < items_.size() ? items_[index] : MissingNode();
}

int32_t SaveNode::AsInt() const {
    int32_t v = 0;
    const char* b = text_.data();
    const char* e = b + text_.size();
    auto [ptr, ec] = std::from_chars(b, e, v);
    return (ec == std::errc() && ptr == e) ? v : 0;
}

bool SaveNode::AsBool() const {
    std::string lower;
    for (char ch : text_) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (lower == "true") return true;
    if (lower == "false") return false;
    return !text_.empty();
}
