#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine {

/// An RGBA8 picture in memory. Pixel rows run from the top of the picture down.
class Texture2D {
public:
    Texture2D(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    /// Unique per texture for the whole run; backends key their GPU copies on it.
    uint64_t id() const { return id_; }
    /// Bumped by Apply(); backends upload again when it changes.
    uint64_t version() const { return version_; }
    /// Where the texture was loaded from, or "" for one made at run time.
    const std::string& source() const { return source_; }

    const std::vector<uint8_t>& pixels() const { return pixels_; }
    /// Copies a rectangle (top-left origin) of RGBA8 pixels; clipped to both textures.
    /// Returns false and logs when the rectangle lies outside the source.
    bool CopyPixelsFrom(const Texture2D& src, int srcX, int srcY, int w, int h);
    Color32 GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color32 c);
    /// Publishes pixel changes to the renderer.
    void Apply() { ++version_; }

    /// Decodes a PNG file; nullptr and an error line when it cannot be read.
    static std::shared_ptr<Texture2D> LoadPng(const std::string& path);
    /// Writes RGBA8 rows to a PNG file.
    static bool WritePng(const std::string& path, int width, int height, const uint8_t* rgba);

private:
    int width_, height_;
    uint64_t id_;
    uint64_t version_ = 1;
    std::string source_;
    std::vector<uint8_t> pixels_;
};

/// A rectangle of a texture, in pixels with its origin at the texture's top-left.
struct Sprite {
    std::shared_ptr<Texture2D> texture;
    Rect rect;
    std::string name;
    /// Pixels per world unit when drawn by a sprite renderer.
    float pixelsPerUnit = 100.0f;
};

/// A sound loaded by the backend from a file of the data folder.
struct AudioClip {
    std::string name;
    std::string path;  ///< full path of the file
};

}  // namespace engine
