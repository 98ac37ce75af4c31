#pragma once
// The main window's canvas: a QImage painted without antialiasing, with the pixel rules of the
// scripted canvas (ui/raster.h) for lines and rectangle outlines.
#include <functional>

#include <QFont>
#include <QImage>

#include "ui/canvas.h"

namespace ui::qt {

class QtCanvas final : public ui::Canvas {
public:
    // changed: called after every drawing operation (the window schedules a repaint).
    QtCanvas(int width, int height, QFont font, std::function<void()> changed);

    int width() const override { return image_.width(); }
    int height() const override { return image_.height(); }
    void fillRect(const Rect& r, Color brush) override;
    void rectangle(const Rect& r, Color pen, Color brush) override;
    void line(int x0, int y0, int x1, int y1, Color pen) override;
    void text(int x, int y, std::string_view utf8, Color color) override;
    void drawImage(int x, int y, const Image& image) override;
    Color pixel(int x, int y) const override;
    Image readRect(const Rect& r) const override;

    const QImage& image() const { return image_; }
    // The client area changed (the window's frame became known): keeps the top left of the picture.
    void resize(int width, int height);

private:
    void plot(int x, int y, Color c);

    QImage image_;
    QFont font_;
    std::function<void()> changed_;
};

}  // namespace ui::qt
