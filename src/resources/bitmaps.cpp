/*
 * Draws the small 16 by 16 icons in code and returns the one matching a resource id. Three shapes,
 * a lamp, a connector and an exclamation mark, are reused with different colours; pixels outside
 * the shape stay 0.
 */
#include "resources/bitmaps.h"

#include "resources/pixel_font.h"

namespace rxq::resources {

namespace {

constexpr int kSize = 16;
constexpr uint32_t kOutline = 0xFF202020;

ui::Image lamp(uint32_t colour)
{
    ui::Image img(kSize, kSize, 0);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // Doubled coordinates put the centre between pixels 7 and 8, keeping the disc
            // symmetric. In row 7, x = 1 gives 170 and is outside, x = 2 gives 122 and is outline,
            // x = 3 gives 82 and is filled.
            const int dx = 2 * x - 15, dy = 2 * y - 15;
            const int d = dx * dx + dy * dy;
            if (d <= 13 * 13)
                img.set(x, y, d >= 11 * 11 ? kOutline : colour);
        }
    img.set(5, 5, 0xFFFFFFFF);  // a glint
    img.set(6, 5, 0xFFFFFFFF);
    return img;
}

ui::Image connector(uint32_t colour)
{
    ui::Image img(kSize, kSize, 0);
    for (int y = 2; y < 11; ++y)
        for (int x = 3; x < 13; ++x)
            img.set(x, y, (y == 2 || y == 10 || x == 3 || x == 12) ? kOutline : colour);
    for (int pin = 0; pin < 3; ++pin)
        for (int y = 11; y < 15; ++y) {
            img.set(5 + pin * 3, y, colour);
            img.set(6 + pin * 3, y, colour);
        }
    return img;
}

ui::Image mark(uint32_t colour, uint32_t ink)
{
    ui::Image img(kSize, kSize, 0);
    for (int y = 1; y < 15; ++y)
        for (int x = 1; x < 15; ++x)
            img.set(x, y, (y == 1 || y == 14 || x == 1 || x == 14) ? kOutline : colour);
    // Drawn twice, one pixel apart, to thicken the stroke.
    drawPixelText(img, 7, 5, "!", ink);
    drawPixelText(img, 6, 5, "!", ink);
    return img;
}

}  // namespace

ui::Image bitmap(int resourceId)
{
    switch (resourceId) {
    case kBitmapOutputLamp: return lamp(0xFF00C000);
    case kBitmapInputLamp: return lamp(0xFFE00000);
    case kBitmapErrorMark: return mark(0xFFE00000, 0xFFFFFFFF);
    case kBitmapWarningMark: return mark(0xFFFFD800, 0xFF000000);
    case kBitmapItuChannel: return connector(0xFF1E50E0);
    case kBitmapSensorChannel: return connector(0xFFE01E1E);
    // An unknown id yields a default-constructed image.
    default: return {};
    }
}

}  // namespace rxq::resources
