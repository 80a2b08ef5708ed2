/*
 * Walks the dynamic linker's list of loaded objects and copies each name; returning 0 keeps the
 * walk going.
 */
#include "loaded_libraries.h"

#ifdef Q_OS_LINUX
#include <link.h>
#endif

QList<QByteArray> loadedLibraries()
{
    QList<QByteArray> loaded;
#ifdef Q_OS_LINUX
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *list) {
            static_cast<QList<QByteArray> *>(list)->append(QByteArray(info->dlpi_name));
            return 0;
        },
        &loaded);
#endif
    return loaded;
}
