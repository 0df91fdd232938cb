#pragma once
#include <string>
#include <vector>

namespace picture_builder {

/// One picture of a source file: its name in the atlas and the emoji it shows.
struct PictureLine {
    std::string name;
    std::string emoji;  ///< UTF-8
    int lineNumber = 0;
};

/// Parses "<name>\t<emoji sequence>" lines; blank lines and lines starting with "#" are skipped.
/// Returns false and logs one error per bad line, naming the file and the line.
bool ParsePictureSource(const std::string& text, const std::string& fileName, std::vector<PictureLine>& out);

}  // namespace picture_builder
