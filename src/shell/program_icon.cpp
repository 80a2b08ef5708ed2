/*
 * Pairs six square sizes with their PNG resource paths and lets iconFromFiles make the icon of
 * them.
 */
#include "program_icon.h"

#include "file_icon.h"

QIcon programIcon()
{
    // The sizes the build draws (src/shell/CMakeLists.txt).
    QList<std::pair<QSize, QString>> files;
    for (int side : {16, 24, 32, 48, 64, 128})
        files.append({QSize(side, side), QStringLiteral(":/tarvin/icons/tarvin-%1.png").arg(side)});
    return iconFromFiles(files);
}
