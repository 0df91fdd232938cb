#include "engine/Texture.h"

#include <algorithm>
#include <atomic>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include "engine/Log.h"

namespace engine {
namespace {
std::atomic<uint64_t> g_nextTextureId{1};
}

Texture2D::Texture2D(int width, int height)
    : width_(width < 0 ? 0 : width),
      height_(height < 0 ? 0 : height),
      id_(g_nextTextureId++),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0) {}

Texture2D::Texture2D(FromFile, int width, int height, std::string source)
    : width_(width), height_(height), id_(g_nextTextureId++), source_(std::move(source)), pending_(true) {}

void Texture2D::Decode() const {
    pending_ = false;
    const size_t size = static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4;
    if (byBackend_) {
        pixels_.assign(size, 0);
        return;
    }
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(source_.c_str(), &w, &h, &n, 4);
    if (!data || w != width_ || h != height_) {
        log::Error("Texture2D: cannot decode picture \"" + source_ + "\": " +
                   (data ? std::string("its size changed since it was opened") : stbi_failure_reason()) +
                   "; it stays transparent");
        stbi_image_free(data);
        pixels_.assign(size, 0);
        return;
    }
    pixels_.assign(data, data + size);
    stbi_image_free(data);
}

bool Texture2D::CopyPixelsFrom(const Texture2D& src, int srcX, int srcY, int w, int h) {
    if (srcX < 0 || srcY < 0 || w < 0 || h < 0 || srcX + w > src.width_ || srcY + h > src.height_) {
        log::Error("Texture2D: rectangle (" + std::to_string(srcX) + ", " + std::to_string(srcY) + ", " +
                   std::to_string(w) + ", " + std::to_string(h) + ") lies outside the source texture of " +
                   std::to_string(src.width_) + "x" + std::to_string(src.height_));
        return false;
    }
    // The source's pixels are not here to copy: this texture shows that rectangle of it instead.
    const Region* through = src.region();
    const Texture2D& from = through ? *through->texture : src;
    if (from.byBackend_) {
        if (w < width_ || h < height_) {
            log::Error("Texture2D: only a whole texture can be filled from the picture \"" + from.source_ +
                       "\", which the backend loads; it stays transparent");
            return false;
        }
        region_ = {from.weak_from_this().lock(), srcX + (through ? through->x : 0),
                   srcY + (through ? through->y : 0)};
        return region_.texture != nullptr;
    }
    region_ = {};
    if (pending_) Decode();
    if (src.pending_) src.Decode();
    const int cw = w < width_ ? w : width_;
    const int ch = h < height_ ? h : height_;
    for (int row = 0; row < ch; ++row) {
        const size_t at = (static_cast<size_t>(srcY + row) * src.width_ + srcX) * 4;
        const size_t to = static_cast<size_t>(row) * width_ * 4;
        std::copy_n(src.pixels_.begin() + static_cast<long>(at), cw * 4, pixels_.begin() + static_cast<long>(to));
    }
    return true;
}

Color32 Texture2D::GetPixel(int x, int y) const {
    if (pending_) Decode();
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
    const size_t i = (static_cast<size_t>(y) * width_ + x) * 4;
    return {pixels_[i], pixels_[i + 1], pixels_[i + 2], pixels_[i + 3]};
}

void Texture2D::SetPixel(int x, int y, Color32 c) {
    if (pending_) Decode();
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    const size_t i = (static_cast<size_t>(y) * width_ + x) * 4;
    pixels_[i] = c.r;
    pixels_[i + 1] = c.g;
    pixels_[i + 2] = c.b;
    pixels_[i + 3] = c.a;
}

std::shared_ptr<Texture2D> Texture2D::LoadPng(const std::string& path) {
    int w = 0, h = 0, n = 0;
    if (!stbi_info(path.c_str(), &w, &h, &n) || w <= 0 || h <= 0) {
        log::Error("Texture2D: cannot read picture \"" + path + "\": " + stbi_failure_reason());
        return nullptr;
    }
    // Refused now, as decoding it would be: its pixels would not fit in memory.
    constexpr long long kMaxPixels = 1LL << 26;
    if (static_cast<long long>(w) * h > kMaxPixels) {
        log::Error("Texture2D: cannot read picture \"" + path + "\": " + std::to_string(w) + "x" +
                   std::to_string(h) + " is too large");
        return nullptr;
    }
    return std::shared_ptr<Texture2D>(new Texture2D(FromFile{}, w, h, path));
}

std::shared_ptr<Texture2D> Texture2D::LoadedByBackend(const std::string& source, int width, int height) {
    auto tex = std::shared_ptr<Texture2D>(new Texture2D(FromFile{}, std::max(0, width), std::max(0, height), source));
    tex->byBackend_ = true;
    return tex;
}

bool Texture2D::WritePng(const std::string& path, int width, int height, const uint8_t* rgba) {
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba, width * 4)) {
        log::Error("Texture2D: cannot write picture \"" + path + "\"");
        return false;
    }
    return true;
}

}  // namespace engine
