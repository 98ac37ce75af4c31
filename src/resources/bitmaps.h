#pragma once
// The small status marks of the dialogs, drawn by our own code (16 x 16).
#include "ui/image.h"

namespace rxq::resources {

inline constexpr int kBitmapOutputLamp = 112;     // a green lamp
inline constexpr int kBitmapInputLamp = 118;      // a red lamp: the input is on
inline constexpr int kBitmapErrorMark = 148;      // red: a channel error
inline constexpr int kBitmapWarningMark = 149;    // yellow: a channel warning
inline constexpr int kBitmapItuChannel = 164;     // blue connector: an ITU channel
inline constexpr int kBitmapSensorChannel = 1007; // red connector: a sensor channel

// The bitmap by its number; an empty image for an unknown number.
ui::Image bitmap(int resourceId);

}  // namespace rxq::resources
