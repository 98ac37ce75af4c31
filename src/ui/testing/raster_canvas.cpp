/*
 * Draws into an array of colours, clipped to the canvas, and records texts instead of painting
 * them. Fills and rectangles also drop the text records whose origin they cover, while lines and
 * images leave the records alone. Reading back uses the same pixels and records, so results depend
 * on the order of the drawing calls.
 */
#include "ui/testing/raster_canvas.h"

#include <algorithm>

#include "ui/raster.h"

namespace ui::testing {

RasterCanvas::RasterCanvas(int width, int height, Color background)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), pixels_(size_t(width_) * size_t(height_), background)
{
}

void RasterCanvas::plot(int x, int y, Color c)
{
    // Rows lie one after another: on a canvas 10 wide, (3, 2) is element 2 * 10 + 3 = 23.
    if (x >= 0 && y >= 0 && x < width_ && y < height_)
        pixels_[size_t(y) * size_t(width_) + size_t(x)] = c;
}

void RasterCanvas::erase(const Rect& r)
{
    std::erase_if(texts_, [&](const TextRecord& t) { return r.contains({t.x, t.y}); });
}

void RasterCanvas::fillRect(const Rect& r, Color brush)
{
    const int x0 = std::max(r.left, 0), x1 = std::min(r.right, width_);
    const int y0 = std::max(r.top, 0), y1 = std::min(r.bottom, height_);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            pixels_[size_t(y) * size_t(width_) + size_t(x)] = brush;
    // Takes the unclipped rectangle, so records with an origin off the canvas go too.
    erase(r);
}

void RasterCanvas::rectangle(const Rect& r, Color pen, Color brush)
{
    const RectangleParts parts = rectangleParts(r);
    if (parts.empty)
        return;
    // For a rectangle one or two pixels wide the interior has no columns, and the fill paints
    // nothing.
    fillRect(parts.interior, brush);
    forEachOutlinePixel(r, [&](int x, int y) { plot(x, y, pen); });
    erase(r);  // a text starting on the outline is painted over as well
}

void RasterCanvas::line(int x0, int y0, int x1, int y1, Color pen)
{
    forEachLinePixel(x0, y0, x1, y1, [&](int x, int y) { plot(x, y, pen); });
}

void RasterCanvas::text(int x, int y, std::string_view utf8, Color color)
{
    texts_.push_back({x, y, std::string(utf8), color});
}

void RasterCanvas::drawImage(int x, int y, const Image& image)
{
    for (int iy = 0; iy < image.height; ++iy)
        for (int ix = 0; ix < image.width; ++ix) {
            const uint32_t p = image.at(ix, iy);
            // A fully transparent pixel leaves the canvas as it is.
            if ((p >> 24) == 0)
                continue;
            const int px = x + ix, py = y + iy;
            if (px >= 0 && py >= 0 && px < width_ && py < height_)
                plot(px, py, blend(pixel(px, py), p));
        }
}

Color RasterCanvas::pixel(int x, int y) const
{
    // Outside the canvas the answer is black, whatever the background.
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return kBlack;
    return pixels_[size_t(y) * size_t(width_) + size_t(x)];
}

Image RasterCanvas::readRect(const Rect& r) const
{
    // The image has the size asked for even where r leaves the canvas: with r.left = -2, canvas
    // column 0 lands in output column 2.
    Image out(std::max(r.width(), 0), std::max(r.height(), 0));
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, height_); ++y)
        for (int x = std::max(r.left, 0); x < std::min(r.right, width_); ++x)
            out.set(x - r.left, y - r.top, argb(pixels_[size_t(y) * size_t(width_) + size_t(x)]));
    return out;
}

std::vector<TextRecord> RasterCanvas::textsAt(int x, int y) const
{
    std::vector<TextRecord> out;
    for (const auto& t : texts_)
        if (t.x == x && t.y == y)
            out.push_back(t);
    return out;
}

int RasterCanvas::count(const Rect& r, Color c) const
{
    int n = 0;
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, height_); ++y)
        for (int x = std::max(r.left, 0); x < std::min(r.right, width_); ++x)
            n += pixels_[size_t(y) * size_t(width_) + size_t(x)] == c;
    return n;
}

}  // namespace ui::testing
