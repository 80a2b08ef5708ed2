#pragma once

#include <QLibrary>
#include <QMutex>
#include <QString>

// A shared library opened when one of its functions is first called rather than at the start:
// the first window needs none of these, and each library linked in costs every start its loading.
// The library stays loaded for the rest of the run. Safe to use from any thread.
class LazyLibrary
{
public:
    // name: the file's name without "lib" and suffix ("pq"); version: the major number of its
    // file name on Unix; package: what to install when it is missing, for the message.
    LazyLibrary(const QString &name, int version, const QString &package);
    LazyLibrary(const LazyLibrary &) = delete;
    LazyLibrary &operator=(const LazyLibrary &) = delete;

    // The function named symbol; throws TarvinError, in Russian, when the library cannot be
    // loaded or lacks the function.
    template <class Function> Function *function(const char *symbol)
    {
        return reinterpret_cast<Function *>(address(symbol));
    }

    // The file name the message names: "libpq.so.5".
    QString fileName() const { return m_fileName; }

private:
    QFunctionPointer address(const char *symbol);

    QMutex m_mutex;
    QLibrary m_library;
    QString m_fileName;
    QString m_package;
};
