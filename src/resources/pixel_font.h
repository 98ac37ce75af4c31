#pragma once
// A 3 x 5 pixel font for the digits and a few marks drawn on our icons.
#include <cstdint>
#include <string_view>

#include "ui/image.h"

namespace rxq::resources {

// Draws the text with its top-left corner at (x, y), one blank column between glyphs; characters
// without a glyph leave a blank. Returns the width drawn.
int drawPixelText(ui::Image& image, int x, int y, std::string_view text, uint32_t argb);

// Width of the text in this font.
int pixelTextWidth(std::string_view text);

}  // namespace rxq::resources
