#include "ui/qt/qt_text.h"

#include <QImage>

namespace ui::qt {

QString toQt(std::string_view utf8)
{
    QString s = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}

std::string fromQt(const QString& s)
{
    return s.toStdString();
}

std::string fromQtCrLf(const QString& s)
{
    QString t = s;
    t.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return t.toStdString();
}

QImage toQImage(const Image& image)
{
    QImage out(image.width, image.height, QImage::Format_ARGB32);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            out.setPixel(x, y, image.at(x, y));
    return out;
}

}  // namespace ui::qt
