#pragma once
// The pixel rules both backends share, so that what a test reads from the scripted canvas is what
// the window shows: the window system's line (Bresenham, last pixel excluded) and its rectangle.
#include <cstdlib>

#include "ui/geometry.h"

namespace ui {

// Calls plot(x, y) for every pixel of the line from (x0,y0) towards (x1,y1), the end point excluded.
template <class Plot>
void forEachLinePixel(int x0, int y0, int x1, int y1, Plot&& plot)
{
    const int dx = std::abs(x1 - x0);
    const int dy = std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    const bool xMajor = dx >= dy;
    const int major = xMajor ? dx : dy;
    const int minor = xMajor ? dy : dx;
    int err = 2 * minor - major;  // a tie does not step the minor axis
    for (int i = 0; i < major; ++i) {
        plot(x0, y0);
        if (err > 0) {
            (xMajor ? y0 : x0) += xMajor ? sy : sx;
            err -= 2 * major;
        }
        err += 2 * minor;
        (xMajor ? x0 : y0) += xMajor ? sx : sy;
    }
}

// The parts of a window-system rectangle: the 1-pixel outline on left..right-1 and top..bottom-1,
// and the interior inside it. Empty rectangles draw nothing.
struct RectangleParts {
    bool empty = true;
    Rect interior;  // may be empty
};

inline RectangleParts rectangleParts(const Rect& r)
{
    if (r.right <= r.left || r.bottom <= r.top)
        return {};
    return {false, Rect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}};
}

// Calls plot(x, y) for every outline pixel of a rectangle, each once.
template <class Plot>
void forEachOutlinePixel(const Rect& r, Plot&& plot)
{
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    for (int x = r.left; x < r.right; ++x) {
        plot(x, r.top);
        if (r.bottom - 1 != r.top)
            plot(x, r.bottom - 1);
    }
    for (int y = r.top + 1; y < r.bottom - 1; ++y) {
        plot(r.left, y);
        if (r.right - 1 != r.left)
            plot(r.right - 1, y);
    }
}

// Alpha blend of an 0xAARRGGBB pixel over a colour.
inline Color blend(Color under, uint32_t argbPixel)
{
    const unsigned a = argbPixel >> 24;
    if (a == 255)
        return Color{uint8_t(argbPixel >> 16), uint8_t(argbPixel >> 8), uint8_t(argbPixel)};
    auto mix = [a](unsigned top, unsigned bottom) { return uint8_t((top * a + bottom * (255 - a) + 127) / 255); };
    return Color{mix((argbPixel >> 16) & 0xFF, under.r), mix((argbPixel >> 8) & 0xFF, under.g), mix(argbPixel & 0xFF, under.b)};
}

}  // namespace ui
