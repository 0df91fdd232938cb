// Renders the quiz pictures: each data/quiz/pictures/src/<Category>.txt becomes an atlas
// data/quiz/pictures/<Category>.png with its data/quiz/pictures/<Category>.json.
#include <algorithm>
#include <array>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/Files.h"
#include "engine/Log.h"
#include "tools/picture_builder/AtlasWriter.h"
#include "tools/picture_builder/EmojiRenderer.h"
#include "tools/picture_builder/PictureSource.h"

namespace fs = std::filesystem;
using picture_builder::EmojiRenderer;
using picture_builder::PictureLine;

namespace {

constexpr int kColumns = 4;

void Usage() {
    std::cerr << "usage: picture_builder [--tile PIXELS] [--font FAMILY] <data dir> [Category ...]\n"
                 "  renders <data dir>/quiz/pictures/src/<Category>.txt (every one when none is named)\n";
}

bool BuildAtlas(EmojiRenderer& renderer, const fs::path& dataDir, const std::string& category, int tile) {
    // The name becomes part of two paths; one with folders in it would read and write elsewhere.
    if (!picture_builder::IsCategoryName(category)) {
        engine::log::Error(
            "picture_builder: \"" + category +
            "\" is not a category name (the name of a file in quiz/pictures/src, without .txt)");
        return false;
    }
    const fs::path src = dataDir / "quiz" / "pictures" / "src" / (category + ".txt");
    const engine::FileRead text = engine::ReadWholeFile(src.string());
    if (!text.bytes) {
        engine::log::Error("picture_builder: cannot read " +
                           (text.error.empty() ? src.string() + ": no such file" : text.error));
        return false;
    }
    std::vector<PictureLine> lines;
    if (!picture_builder::ParsePictureSource(*text.bytes, src.string(), lines)) return false;
    if (lines.empty()) {
        engine::log::Error(src.string() + ": no pictures");
        return false;
    }

    const int columns = std::min<int>(kColumns, static_cast<int>(lines.size()));
    const int rows = (static_cast<int>(lines.size()) + columns - 1) / columns;
    const int width = columns * tile, height = rows * tile;
    std::vector<uint8_t> atlas(static_cast<size_t>(width) * height * 4, 0);
    std::vector<picture_builder::AtlasPicture> pictures;
    bool ok = true;
    std::vector<uint8_t> px;
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto where = src.string() + ":" + std::to_string(lines[i].lineNumber) + ": ";
        if (!renderer.RenderTile(lines[i].emoji, tile, where, px)) {
            ok = false;
            continue;
        }
        const int x = static_cast<int>(i % columns) * tile, y = static_cast<int>(i / columns) * tile;
        for (int row = 0; row < tile; ++row) {
            std::copy_n(&px[static_cast<size_t>(row) * tile * 4], static_cast<size_t>(tile) * 4,
                        &atlas[(static_cast<size_t>(y + row) * width + x) * 4]);
        }
        pictures.push_back({lines[i].name, {x, y, tile, tile}});
    }
    // A failed source leaves the atlas already on disk untouched.
    if (!ok) return false;

    const fs::path outDir = dataDir / "quiz" / "pictures";
    if (!picture_builder::WriteAtlas(outDir, category, atlas, width, height, pictures)) return false;
    const fs::path png = outDir / (category + ".png");
    engine::log::Info("picture_builder: " + png.string() + " (" + std::to_string(lines.size()) +
                      " pictures)");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int tile = 256;
    std::string family = "Noto Color Emoji";
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--tile" || arg == "--font") && i + 1 < argc) {
            const std::string value = argv[++i];
            if (arg == "--font") {
                family = value;
                continue;
            }
            try {
                size_t used = 0;
                tile = std::stoi(value, &used);
                if (used != value.size() || tile < 16 || tile > 1024) throw std::out_of_range("tile");
            } catch (const std::exception&) {
                engine::log::Error(
                    "picture_builder: --tile wants a whole number of pixels from 16 to 1024, got \"" + value +
                    "\"");
                return 2;
            }
        } else if (arg == "-h" || arg == "--help") {
            Usage();
            return 0;
        } else if (arg.starts_with("-")) {
            engine::log::Error("picture_builder: unknown or incomplete option \"" + arg + "\"");
            Usage();
            return 2;
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.empty()) {
        Usage();
        return 2;
    }
    const fs::path dataDir = positional[0];
    std::vector<std::string> categories(positional.begin() + 1, positional.end());
    if (categories.empty()) {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(dataDir / "quiz" / "pictures" / "src", ec)) {
            if (entry.path().extension() == ".txt") categories.push_back(entry.path().stem().string());
        }
        if (ec) {
            engine::log::Error("picture_builder: cannot list " + (dataDir / "quiz/pictures/src").string() +
                               ": " + ec.message());
            return 1;
        }
        std::sort(categories.begin(), categories.end());
    }

    EmojiRenderer renderer;
    if (!renderer.Open(family)) return 1;
    bool ok = true;
    for (const auto& c : categories) ok = BuildAtlas(renderer, dataDir, c, tile) && ok;
    return ok ? 0 : 1;
}
