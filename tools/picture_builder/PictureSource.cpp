#include "tools/picture_builder/PictureSource.h"

#include <set>

#include "engine/Log.h"
#include "engine/Utf8.h"

namespace picture_builder {

bool ParsePictureSource(const std::string& text, const std::string& fileName, std::vector<PictureLine>& out) {
    bool ok = true;
    std::set<std::string> names;
    size_t start = 0;
    int lineNumber = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') {
            if (end == text.size()) break;
            continue;
        }
        const auto where = fileName + ":" + std::to_string(lineNumber) + ": ";
        const size_t tab = line.find('\t');
        std::vector<char32_t> cps;
        if (tab == std::string::npos || tab == 0 || tab + 1 >= line.size()) {
            engine::log::Error(where + "expected \"<name>\\t<emoji sequence>\"");
            ok = false;
        } else if (!engine::utf8::Decode(line.substr(tab + 1), cps)) {
            engine::log::Error(where + "the emoji sequence is not valid UTF-8");
            ok = false;
        } else if (!names.insert(line.substr(0, tab)).second) {
            engine::log::Error(where + "picture \"" + line.substr(0, tab) + "\" is listed twice");
            ok = false;
        } else {
            out.push_back({line.substr(0, tab), line.substr(tab + 1), lineNumber});
        }
        if (end == text.size()) break;
    }
    return ok;
}

}  // namespace picture_builder
