#pragma once
// Text between the system's conventions (UTF-8, "\r\n" line breaks) and Qt's.
#include <string>
#include <string_view>

#include <QString>

#include "ui/image.h"

class QImage;

namespace ui::qt {

// UTF-8 with "\r\n" (or a lone "\n") to a QString with "\n", in the language the program shows.
QString toQt(std::string_view utf8);
// A QString to UTF-8, "\n" kept as it is.
std::string fromQt(const QString& s);
// A QString to UTF-8 with every line break as "\r\n" (multi-line edits).
std::string fromQtCrLf(const QString& s);
// An ARGB image as a QImage.
QImage toQImage(const Image& image);

}  // namespace ui::qt
