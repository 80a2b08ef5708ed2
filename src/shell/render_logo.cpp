// Draws the main window's logo at build time and writes its pixels (premultiplied ARGB32, rows
// top to bottom, in the machine's order) for the program to keep as they are.
#include "logo_picture.h"

#include <QSaveFile>
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fputs("render_logo FILE\n", stderr);
        return 2;
    }
    const QImage image = drawLogoPicture();
    QSaveFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "%s: cannot write\n", argv[1]);
        return 1;
    }
    for (int y = 0; y < image.height(); ++y)
        if (file.write(reinterpret_cast<const char *>(image.constScanLine(y)), qint64(image.width()) * 4) !=
            qint64(image.width()) * 4) {
            std::fprintf(stderr, "%s: cannot write\n", argv[1]);
            return 1;
        }
    return file.commit() ? 0 : 1;
}
