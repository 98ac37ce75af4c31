/*
 * Converts text and images between the program's forms and Qt's. Text on its way to Qt is first
 * exchanged for its shown wording, and the two ways back differ only in their line breaks.
 */
#include "ui/qt/qt_text.h"

#include <QImage>

#include "resources/texts.h"

namespace ui::qt {

QString toQt(std::string_view utf8)
{
    // Every text the program shows passes here: the one place the interface's language applies.
    const std::string shown = rxq::resources::shownText(utf8);
    QString s = QString::fromUtf8(shown.data(), qsizetype(shown.size()));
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
    // Expects lone "\n" breaks, since an existing "\r\n" would become "\r\r\n".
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
