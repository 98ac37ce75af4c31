/*
 * Paints into an in-memory 32-bit image that its owner can show. Fills, text and pictures go
 * through a short-lived QPainter, while lines and outlines are set pixel by pixel through plot, at
 * the positions ui/raster.h gives. Each operation that draws finishes its painter first and then
 * calls changed_, so the callback finds the image complete and not being painted. Resizing and
 * reading back do not call it.
 */
#include "ui/qt/qt_canvas.h"

#include <algorithm>
#include <cstring>

#include <QPainter>

#include "ui/qt/qt_text.h"
#include "ui/raster.h"

namespace ui::qt {

namespace {

QColor toQColor(Color c) { return QColor(c.r, c.g, c.b); }

}  // namespace

QtCanvas::QtCanvas(int width, int height, QFont font, std::function<void()> changed)
    : image_(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32), font_(std::move(font)),
      changed_(std::move(changed))
{
    image_.fill(Qt::white);
    font_.setStyleStrategy(QFont::NoAntialias);
}

void QtCanvas::resize(int width, int height)
{
    // copy serves only to get an image of the new size and the same format. The fill then
    // overwrites it, since copy leaves the area beyond the old picture black.
    QImage resized = image_.copy(0, 0, std::max(width, 1), std::max(height, 1));
    resized.fill(Qt::white);
    // The temporary painter ends with this statement, before the image is moved.
    QPainter(&resized).drawImage(0, 0, image_);
    image_ = std::move(resized);
}

void QtCanvas::plot(int x, int y, Color c)
{
    // Clipping happens here, so lines and outlines may run off the canvas.
    if (x >= 0 && y >= 0 && x < image_.width() && y < image_.height())
        image_.setPixel(x, y, qRgb(c.r, c.g, c.b));
}

void QtCanvas::fillRect(const Rect& r, Color brush)
{
    // An empty or inverted rectangle draws nothing and reports no change.
    if (r.width() <= 0 || r.height() <= 0)
        return;
    QPainter p(&image_);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRect(r.left, r.top, r.width(), r.height()), toQColor(brush));
    p.end();
    changed_();
}

void QtCanvas::rectangle(const Rect& r, Color pen, Color brush)
{
    const RectangleParts parts = rectangleParts(r);
    if (parts.empty)
        return;
    // A rectangle too thin for an interior still gets its outline. The painter's scope ends before
    // plot writes to the image directly.
    if (parts.interior.width() > 0 && parts.interior.height() > 0) {
        QPainter p(&image_);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillRect(QRect(parts.interior.left, parts.interior.top, parts.interior.width(), parts.interior.height()),
                   toQColor(brush));
    }
    forEachOutlinePixel(r, [&](int x, int y) { plot(x, y, pen); });
    changed_();
}

void QtCanvas::line(int x0, int y0, int x1, int y1, Color pen)
{
    forEachLinePixel(x0, y0, x1, y1, [&](int x, int y) { plot(x, y, pen); });
    changed_();
}

void QtCanvas::text(int x, int y, std::string_view utf8, Color color)
{
    QPainter p(&image_);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setFont(font_);
    p.setPen(toQColor(color));
    // The rectangle only anchors the text at its top left corner; TextDontClip lets longer text
    // run past it.
    p.drawText(QRect(x, y, image_.width(), image_.height()), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
               toQt(utf8));
    p.end();
    changed_();
}

void QtCanvas::drawImage(int x, int y, const Image& image)
{
    QPainter p(&image_);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(QPoint(x, y), toQImage(image));
    p.end();
    changed_();
}

Color QtCanvas::pixel(int x, int y) const
{
    // Positions off the canvas read as black.
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height())
        return kBlack;
    const QRgb c = image_.pixel(x, y);
    return Color{uint8_t(qRed(c)), uint8_t(qGreen(c)), uint8_t(qBlue(c))};
}

Image QtCanvas::readRect(const Rect& r) const
{
    Image out(std::max(r.width(), 0), std::max(r.height(), 0));
    // RGB32 scan lines are 0xFFRRGGBB words already: whole row segments are copied at once.
    const int x0 = std::max(r.left, 0), x1 = std::min(r.right, image_.width());
    // Without this return a negative width would turn into a huge byte count below.
    if (x1 <= x0)
        return out;
    // Only the overlap with the canvas is copied. With r.left = -2 and r.right = 3 each row is 5
    // pixels wide, x0 is 0 and x1 is 3, so 3 pixels land at column 2 of the row.
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, image_.height()); ++y) {
        const auto* line = reinterpret_cast<const uint32_t*>(image_.constScanLine(y));
        std::memcpy(&out.pixels[size_t(y - r.top) * size_t(out.width) + size_t(x0 - r.left)], line + x0,
                    size_t(x1 - x0) * sizeof(uint32_t));
    }
    return out;
}

}  // namespace ui::qt
