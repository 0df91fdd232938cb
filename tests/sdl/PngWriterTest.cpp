#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/Texture.h"
#include "engine/backends/sdl2/PngWriter.h"

namespace {

using engine::sdl2::PngRows;
using engine::sdl2::WritePngStreamed;

struct Picture {
    int width, height;
    std::vector<uint8_t> rgba;
};

// Flat bands, a gradient and noise, so every filter type wins somewhere.
Picture MakePicture(int width, int height) {
    Picture p{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
    std::mt19937 rng(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* px = &p.rgba[(static_cast<size_t>(y) * width + x) * 4];
            const int kind = (y / 3) % 3;
            for (int c = 0; c < 4; ++c)
                px[c] = kind == 0   ? static_cast<uint8_t>(40 * c)
                        : kind == 1 ? static_cast<uint8_t>(x * 3 + y + c)
                                    : static_cast<uint8_t>(rng());
        }
    return p;
}

PngRows RowsOf(const Picture& p) {
    return [&p](int y, int count, uint8_t* out) {
        std::copy_n(p.rgba.begin() + static_cast<long>(y) * p.width * 4,
                    static_cast<size_t>(count) * p.width * 4, out);
        return true;
    };
}

class PngWriterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("png-writer-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
};

TEST_F(PngWriterTest, WritesWhatIsReadBack) {
    // One pixel; one band exactly; bands and a short last band; a wide strip.
    const std::pair<int, int> sizes[] = {{1, 1}, {16, 32}, {33, 70}, {300, 5}};
    for (auto [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const Picture p = MakePicture(w, h);
        const std::string path = (dir / "shot.png").string();
        std::string error;
        ASSERT_TRUE(WritePngStreamed(path, w, h, RowsOf(p), error)) << error;
        auto back = engine::Texture2D::LoadPng(path);
        ASSERT_TRUE(back);
        ASSERT_EQ(back->width(), w);
        ASSERT_EQ(back->height(), h);
        EXPECT_EQ(back->pixels(), p.rgba);
        EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    }
}

TEST_F(PngWriterTest, AFailedWriteKeepsTheOlderFileAndSaysWhy) {
    const Picture p = MakePicture(20, 40);
    const std::string path = (dir / "shot.png").string();
    std::string error;
    ASSERT_TRUE(WritePngStreamed(path, 20, 40, RowsOf(p), error));
    const auto before = std::filesystem::file_size(path);

    const PngRows broken = [](int y, int, uint8_t*) { return y < 32; };
    EXPECT_FALSE(WritePngStreamed(path, 20, 40, broken, error));
    EXPECT_NE(error.find("rows from 32"), std::string::npos) << error;
    EXPECT_EQ(std::filesystem::file_size(path), before);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    error.clear();
    const std::string nowhere = (dir / "missing" / "shot.png").string();
    EXPECT_FALSE(WritePngStreamed(nowhere, 20, 40, RowsOf(p), error));
    EXPECT_NE(error.find(nowhere), std::string::npos) << error;

    error.clear();
    EXPECT_FALSE(WritePngStreamed(path, 0, 40, RowsOf(p), error));
    EXPECT_NE(error.find("0x40"), std::string::npos) << error;
}

}  // namespace
