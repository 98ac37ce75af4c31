#pragma once
// Dialog units to pixels: a horizontal unit is a quarter of the dialog font's average character
// width, a vertical unit an eighth of its height.
#include "ui/geometry.h"

namespace ui::qt {

struct DialogBaseUnits {
    int x = 6;   // average character width in pixels
    int y = 13;  // character height in pixels
};

inline int unitsToPixelsX(int du, DialogBaseUnits b) { return (du * b.x + 2) / 4; }
inline int unitsToPixelsY(int du, DialogBaseUnits b) { return (du * b.y + 4) / 8; }

inline Rect unitsToPixels(const Rect& r, DialogBaseUnits b)
{
    return {unitsToPixelsX(r.left, b), unitsToPixelsY(r.top, b), unitsToPixelsX(r.right, b), unitsToPixelsY(r.bottom, b)};
}

}  // namespace ui::qt
