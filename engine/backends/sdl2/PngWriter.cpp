#include "engine/backends/sdl2/PngWriter.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace engine::sdl2 {
namespace {

constexpr int kBandRows = 32;

// PNG numbers are big-endian.
void PutU32(uint8_t* out, uint32_t v) {
    out[0] = static_cast<uint8_t>(v >> 24);
    out[1] = static_cast<uint8_t>(v >> 16);
    out[2] = static_cast<uint8_t>(v >> 8);
    out[3] = static_cast<uint8_t>(v);
}

bool WriteChunk(std::FILE* f, const char type[4], const uint8_t* data, size_t size) {
    uint8_t head[8], tail[4];
    PutU32(head, static_cast<uint32_t>(size));
    std::memcpy(head + 4, type, 4);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    if (size > 0) crc = crc32(crc, data, static_cast<uInt>(size));
    PutU32(tail, static_cast<uint32_t>(crc));
    return std::fwrite(head, 1, 8, f) == 8 && (size == 0 || std::fwrite(data, 1, size, f) == size) &&
           std::fwrite(tail, 1, 4, f) == 4;
}

uint8_t Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
    return static_cast<uint8_t>(pb <= pc ? b : c);
}

// Filters one row the five PNG ways and keeps the one with the smallest sum of signed bytes, the
// usual guess at what compresses best. out: 1 + stride bytes.
void FilterRow(const uint8_t* row, const uint8_t* prev, size_t stride, std::vector<uint8_t>& out,
               std::vector<uint8_t>& trial) {
    long best = -1;
    for (uint8_t type = 0; type < 5; ++type) {
        trial[0] = type;
        long sum = 0;
        for (size_t i = 0; i < stride; ++i) {
            const int a = i >= 4 ? row[i - 4] : 0, b = prev ? prev[i] : 0,
                      c = (prev && i >= 4) ? prev[i - 4] : 0;
            int pred = 0;
            switch (type) {
                case 1:
                    pred = a;
                    break;
                case 2:
                    pred = b;
                    break;
                case 3:
                    pred = (a + b) / 2;
                    break;
                case 4:
                    pred = Paeth(a, b, c);
                    break;
                default:
                    break;
            }
            const uint8_t v = static_cast<uint8_t>(row[i] - pred);
            trial[i + 1] = v;
            sum += v < 128 ? v : 256 - v;
        }
        if (best < 0 || sum < best) {
            best = sum;
            out.swap(trial);
        }
    }
}

}  // namespace

bool WritePngStreamed(const std::string& path, int width, int height, const PngRows& rows,
                      std::string& error) {
    if (width <= 0 || height <= 0 || width > (1 << 20) / 4 || height > (1 << 20)) {
        error =
            "the picture size " + std::to_string(width) + "x" + std::to_string(height) + " cannot be written";
        return false;
    }
    const std::string temp = path + ".tmp";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        error = "cannot write " + temp + ": " + std::strerror(errno);
        return false;
    }
    const size_t stride = static_cast<size_t>(width) * 4;
    bool ok = std::fwrite("\x89PNG\r\n\x1a\n", 1, 8, f) == 8;
    uint8_t ihdr[13] = {0, 0, 0, 0, 0, 0, 0,
                        0, 8, 6, 0, 0, 0};  // 8-bit RGBA, deflate, filtered, not interlaced
    PutU32(ihdr, static_cast<uint32_t>(width));
    PutU32(ihdr + 4, static_cast<uint32_t>(height));
    ok = ok && WriteChunk(f, "IHDR", ihdr, sizeof ihdr);

    z_stream z{};
    ok = ok && deflateInit(&z, 6) == Z_OK;
    const bool zOpen = ok;
    std::vector<uint8_t> band(stride * kBandRows), prev(stride), filtered(stride + 1), trial(stride + 1);
    std::vector<uint8_t> packed(1 << 16);
    bool havePrev = false;
    for (int y = 0; ok && y < height; y += kBandRows) {
        const int count = std::min(kBandRows, height - y);
        if (!rows(y, count, band.data())) {
            error = "the rows from " + std::to_string(y) + " cannot be read";
            ok = false;
            break;
        }
        for (int r = 0; ok && r < count; ++r) {
            const uint8_t* row = band.data() + static_cast<size_t>(r) * stride;
            FilterRow(row, havePrev ? prev.data() : nullptr, stride, filtered, trial);
            std::memcpy(prev.data(), row, stride);
            havePrev = true;
            const bool last = y + r + 1 == height;
            z.next_in = filtered.data();
            z.avail_in = static_cast<uInt>(filtered.size());
            do {
                z.next_out = packed.data();
                z.avail_out = static_cast<uInt>(packed.size());
                const int rc = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
                if (rc == Z_STREAM_ERROR) {
                    ok = false;
                    break;
                }
                const size_t have = packed.size() - z.avail_out;
                if (have > 0) ok = WriteChunk(f, "IDAT", packed.data(), have);
            } while (ok && z.avail_out == 0);
        }
    }
    if (zOpen) deflateEnd(&z);
    ok = ok && WriteChunk(f, "IEND", nullptr, 0);
    const bool closed = std::fclose(f) == 0;
    if (ok && !closed) ok = false;
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
        error = "cannot rename " + temp + " to " + path + ": " + std::strerror(errno);
        std::remove(temp.c_str());
        return false;
    }
    if (!ok) {
        if (error.empty()) error = "cannot write " + temp + " (is the disk full?)";
        std::remove(temp.c_str());
    }
    return ok;
}

}  // namespace engine::sdl2
