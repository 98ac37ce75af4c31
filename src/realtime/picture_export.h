#pragma once
// Saving what the main window shows as "5300wave.bmp" in the start directory.
#include <cstdint>
#include <span>
#include <string>

#include "ui/canvas.h"

namespace rxq {

inline constexpr const char* kPictureFileName = "5300wave.bmp";
inline constexpr int kPictureSaved = 0;
inline constexpr int kPictureEmpty = -1;
inline constexpr int kPictureCannotCreate = -5;
inline constexpr int kPictureFileHeaderFailed = -6;
inline constexpr int kPictureInfoHeaderFailed = -7;
inline constexpr int kPictureRowsFailed = -8;
inline constexpr int kPictureRenameFailed = -9;

// Writes an encoded picture to fd in its three parts; 0, or the code of the part that failed.
int writePictureParts(int fd, std::span<const uint8_t> file);

// Reads the picture area of `client` off the canvas in one step and writes it to a temporary file
// that replaces the picture only once complete, so a failed save keeps the previous one. A picture
// the user may not write (no write bit for the user's class, even for root) is left alone: -5. The
// new picture keeps the old one's permission bits.
int saveCurvePicture(const ui::Canvas& canvas, const ui::Rect& client, int screenWidth, int screenHeight,
                     const std::string& directory);

}  // namespace rxq
