#pragma once
// A software canvas with the window system's pixel rules, for tests: every pixel can be read back,
// and texts are kept as draw records (position, text, colour) instead of glyphs. A fill or a
// rectangle that covers a text's origin removes its record, as it would paint over it.
#include <string>
#include <vector>

#include "ui/canvas.h"

namespace ui::testing {

struct TextRecord {
    int x = 0;
    int y = 0;
    std::string text;
    Color color;
    friend bool operator==(const TextRecord&, const TextRecord&) = default;
};

class RasterCanvas final : public Canvas {
public:
    RasterCanvas(int width, int height, Color background = kWhite);

    int width() const override { return width_; }
    int height() const override { return height_; }
    void fillRect(const Rect& r, Color brush) override;
    void rectangle(const Rect& r, Color pen, Color brush) override;
    void line(int x0, int y0, int x1, int y1, Color pen) override;
    void text(int x, int y, std::string_view utf8, Color color) override;
    void drawImage(int x, int y, const Image& image) override;
    Color pixel(int x, int y) const override;
    Image readRect(const Rect& r) const override;

    // The texts now on the canvas, in drawing order.
    const std::vector<TextRecord>& texts() const { return texts_; }
    // The texts drawn at (x, y).
    std::vector<TextRecord> textsAt(int x, int y) const;
    // Pixels of colour c inside r.
    int count(const Rect& r, Color c) const;

private:
    void plot(int x, int y, Color c);
    void erase(const Rect& r);

    int width_;
    int height_;
    std::vector<Color> pixels_;
    std::vector<TextRecord> texts_;
};

}  // namespace ui::testing
