/*
 * Works out an even-sized picture area inside a client rectangle and encodes 32-bit pixels as an
 * uncompressed 24-bit BMP in memory. encodeBmp allocates the zeroed buffer at its final size, and
 * put16 and put32 fill in little-endian header fields by offset without checking bounds.
 */
#include "realtime/bmp_encoder.h"

#include <algorithm>

namespace rxq {

namespace {

void put16(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    out[at] = uint8_t(v);
    out[at + 1] = uint8_t(v >> 8);
}

void put32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    put16(out, at, v & 0xFFFF);
    put16(out, at + 2, v >> 16);
}

}  // namespace

ui::Rect pictureArea(const ui::Rect& client, int screenWidth, int screenHeight)
{
    ui::Rect a{client.left, client.top + 10, client.right, client.bottom - 60};
    a.left = std::max(a.left, 0);
    a.top = std::max(a.top, 0);
    a.right = std::min(a.right, screenWidth);
    a.bottom = std::min(a.bottom, screenHeight);
    int w = std::max(a.width(), 0);
    int h = std::max(a.height(), 0);
    // Rounds down to even sizes: a client area of 0,0 to 801,600 on a larger screen gives 0,10 to
    // 800,540.
    w -= w % 2;
    h -= h % 2;
    return {a.left, a.top, a.left + w, a.top + h};
}

// Rows are padded to a multiple of 4 bytes: width 5 needs 15 and takes 16.
int bmpRowBytes(int width) { return (3 * std::max(width, 0) + 3) / 4 * 4; }

std::vector<uint8_t> encodeBmp(const ui::Image& pixels)
{
    const int w = std::max(pixels.width, 0);
    const int h = std::max(pixels.height, 0);
    const size_t row = size_t(bmpRowBytes(w));
    const size_t dataOffset = kBmpFileHeaderSize + kBmpInfoHeaderSize;
    std::vector<uint8_t> out(dataOffset + row * size_t(h), 0);
    out[0] = 'B';
    out[1] = 'M';
    put32(out, 2, uint32_t(out.size()));
    put32(out, 10, uint32_t(dataOffset));
    put32(out, 14, kBmpInfoHeaderSize);
    put32(out, 18, uint32_t(w));
    put32(out, 22, uint32_t(h));
    put16(out, 26, 1);
    put16(out, 28, 24);
    // Too few pixels for the stated size leaves a well-formed, all-black picture instead of
    // reading past the end.
    if (pixels.pixels.size() < size_t(w) * size_t(h))
        return out;
    for (int y = 0; y < h; ++y) {
        // A positive height means the bottom row is stored first.
        uint8_t* stored = out.data() + dataOffset + row * size_t(h - 1 - y);
        const uint32_t* line = pixels.pixels.data() + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x, stored += 3) {
            // A pixel with zero alpha becomes white; other alpha values are dropped without
            // blending.
            const uint32_t p = (line[x] >> 24) == 0 ? 0xFFFFFFFFu : line[x];
            stored[0] = uint8_t(p);
            stored[1] = uint8_t(p >> 8);
            stored[2] = uint8_t(p >> 16);
        }
    }
    return out;
}

}  // namespace rxq
