// Writes the program's class icon, as our own code draws it, to a PNG for the desktop's menu.
//   rxq_icon_png OUT.png [SIZE]   (SIZE in pixels, default the icon's own 32)
#include <QImage>

#include <cstdio>
#include <cstdlib>

#include "resources/icons.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: rxq_icon_png OUT.png [SIZE]\n");
        return 2;
    }
    const ui::Image icon = rxq::resources::classIcon();
    QImage image(icon.width, icon.height, QImage::Format_ARGB32);
    for (int y = 0; y < icon.height; ++y)
        for (int x = 0; x < icon.width; ++x)
            image.setPixel(x, y, icon.at(x, y));
    const int size = argc > 2 ? std::atoi(argv[2]) : icon.width;
    if (size <= 0 || size > 1024) {
        std::fprintf(stderr, "rxq_icon_png: bad size %s\n", argv[2]);
        return 2;
    }
    // Pixel art: scaled by whole pixels, never smoothed.
    if (size != icon.width)
        image = image.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (!image.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "rxq_icon_png: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
