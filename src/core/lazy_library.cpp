/*
 * Resolves functions from a library that is loaded at the first request. The constructor only sets
 * the file name; address() loads the library if needed and looks the symbol up, all under the
 * mutex, so two threads cannot load it at once. Either failure leaves as a TarvinError naming the
 * file and the package.
 */
#include "lazy_library.h"

#include "tarvin_error.h"

#include <QMutexLocker>

namespace {

// For "sodium" and 23 this gives libsodium.dll, libsodium.23.dylib or libsodium.so.23.
QString platformFileName(const QString &name, int version)
{
#ifdef Q_OS_WIN
    Q_UNUSED(version);
    return QStringLiteral("lib%1.dll").arg(name);
#elif defined(Q_OS_MACOS)
    return QStringLiteral("lib%1.%2.dylib").arg(name, QString::number(version));
#else
    return QStringLiteral("lib%1.so.%2").arg(name, QString::number(version));
#endif
}

} // namespace

LazyLibrary::LazyLibrary(const QString &name, int version, const QString &package)
    : m_fileName(platformFileName(name, version)), m_package(package)
{
    // With its major version: the unversioned name is a development package's link.
    m_library.setFileName(m_fileName);
}

QFunctionPointer LazyLibrary::address(const char *symbol)
{
    QMutexLocker lock(&m_mutex);
    if (!m_library.isLoaded() && !m_library.load())
        throw TarvinError(QStringLiteral("Не удалось загрузить библиотеку %1 (её ставит пакет %2): %3")
                              .arg(m_fileName, m_package, m_library.errorString()));
    if (QFunctionPointer f = m_library.resolve(symbol))
        return f;
    throw TarvinError(QStringLiteral("В библиотеке %1 нет функции %2: установлена слишком старая версия пакета %3.")
                          .arg(m_fileName, QString::fromLatin1(symbol), m_package));
}
