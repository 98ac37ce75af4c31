#pragma once
// A small RGBA picture drawn by our own code: module icons, status bitmaps.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ui/geometry.h"

namespace ui {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB, row by row; alpha 0 is transparent

    Image() = default;
    Image(int w, int h, uint32_t fill = 0) : width(w), height(h), pixels(size_t(w) * size_t(h), fill) {}
    uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    void set(int x, int y, uint32_t argb)
    {
        if (x >= 0 && y >= 0 && x < width && y < height)
            pixels[size_t(y) * size_t(width) + size_t(x)] = argb;
    }
};

inline constexpr uint32_t argb(Color c, uint8_t a = 255)
{
    return (uint32_t(a) << 24) | (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | uint32_t(c.b);
}

}  // namespace ui
