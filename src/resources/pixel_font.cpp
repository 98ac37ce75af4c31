/*
 * Draws short texts into an image pixel by pixel from a built-in table of tiny glyphs. Each
 * character takes a cell of four columns, three for the glyph and one blank.
 */
#include "resources/pixel_font.h"

#include <array>

namespace rxq::resources {

namespace {

// Rows of a glyph, top first; bit 2 is the left column.
using Glyph = std::array<uint8_t, 5>;

Glyph glyph(char c)
{
    switch (c) {
    case '0': return {7, 5, 5, 5, 7};
    case '1': return {2, 6, 2, 2, 7};
    case '2': return {7, 1, 7, 4, 7};
    case '3': return {7, 1, 3, 1, 7};
    case '4': return {5, 5, 7, 1, 1};
    case '5': return {7, 4, 7, 1, 7};
    case '6': return {7, 4, 7, 5, 7};
    case '7': return {7, 1, 2, 2, 2};
    case '8': return {7, 5, 7, 5, 7};
    case '9': return {7, 5, 7, 1, 7};
    case '?': return {7, 1, 3, 0, 2};
    case '!': return {2, 2, 2, 0, 2};
    default: return {0, 0, 0, 0, 0};
    }
}

}  // namespace

int pixelTextWidth(std::string_view text)
{
    // The last glyph has no blank column after it, hence the minus one: two characters take 2 * 4
    // - 1 = 7 pixels. Empty text would give -1 and is caught first.
    return text.empty() ? 0 : int(text.size()) * 4 - 1;
}

// Only set bits are written, so the background shows through the gaps. 4 >> col tests bit 2 for
// the left column and bit 0 for the right one.
int drawPixelText(ui::Image& image, int x, int y, std::string_view text, uint32_t argb)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const Glyph g = glyph(text[i]);
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 3; ++col)
                if (g[size_t(row)] & (4 >> col))
                    image.set(x + int(i) * 4 + col, y + row, argb);
    }
    return pixelTextWidth(text);
}

}  // namespace rxq::resources
