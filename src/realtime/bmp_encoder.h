#pragma once
// The curve picture's file format: an uncompressed 24-bit bitmap, rows stored bottom-up.
#include <cstdint>
#include <vector>

#include "ui/geometry.h"
#include "ui/image.h"

namespace rxq {

inline constexpr int kBmpFileHeaderSize = 14;
inline constexpr int kBmpInfoHeaderSize = 40;

// The part of the client area the picture holds: 10 rows off the top and 60 off the bottom, cut at
// the screen, both sizes made even. Empty when nothing is left.
ui::Rect pictureArea(const ui::Rect& client, int screenWidth, int screenHeight);

// Bytes of one stored row: 3 per pixel, padded to a multiple of 4.
int bmpRowBytes(int width);

// The whole file: both headers, then the rows of `pixels` bottom row first, blue green red, with
// the pixels the window could not report (alpha 0) stored as white.
std::vector<uint8_t> encodeBmp(const ui::Image& pixels);

}  // namespace rxq
