#pragma once
// The drawing surface of the main window, used the way the module map and the real-time view draw:
// solid pens and brushes, rectangles, lines, transparent text, icons, pixel read-back.
#include <string_view>

#include "ui/geometry.h"
#include "ui/image.h"

namespace ui {

class Canvas {
public:
    virtual ~Canvas() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // Fills r (right/bottom exclusive) with a solid brush.
    virtual void fillRect(const Rect& r, Color brush) = 0;
    // Outline with a 1-pixel pen and interior with a brush, as the window system's Rectangle: the
    // outline covers left..right-1 and top..bottom-1.
    virtual void rectangle(const Rect& r, Color pen, Color brush) = 0;
    // A 1-pixel line from (x0,y0) towards (x1,y1); the last pixel is not drawn.
    virtual void line(int x0, int y0, int x1, int y1, Color pen) = 0;
    // UTF-8 text with its top-left corner at (x,y), transparent background.
    virtual void text(int x, int y, std::string_view utf8, Color color) = 0;
    // An icon (alpha-blended, alpha 0 leaves the background) with its top-left corner at (x,y).
    virtual void drawImage(int x, int y, const Image& image) = 0;
    virtual Color pixel(int x, int y) const = 0;
    // The pixels of r in one read, row by row as 0xFFRRGGBB; pixels outside the canvas, which the
    // window cannot report, have alpha 0.
    virtual Image readRect(const Rect& r) const = 0;
};

}  // namespace ui
