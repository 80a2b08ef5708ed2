#include "version_info.h"

#include "tarvin_version.h"

#include <QCoreApplication>

namespace {
const QString RussianTable = QStringLiteral("StringFileInfo\\041904E3\\");
}

#ifdef Q_OS_WIN

#include <QDir>
#include <vector>
#include <windows.h>

// The table comes from the version resource (src/tarvin.rc.in).
QString ReadVersionString(const QString &fileName, const QString &key)
{
    const std::wstring path = QDir::toNativeSeparators(fileName).toStdWString();
    DWORD unused = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &unused);
    if (size == 0)
        return {};
    std::vector<char> buffer(size, 0);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, buffer.data()))
        return {};
    const std::wstring query = (QStringLiteral("\\") + RussianTable + key).toStdWString();
    void *value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(buffer.data(), query.c_str(), &value, &length) || !value)
        return {};
    QString text = QString::fromWCharArray(static_cast<const wchar_t *>(value), qsizetype(length));
    const qsizetype end = text.indexOf(QChar(u'\0'));
    if (end >= 0)
        text.truncate(end);
    return text;
}

#else

#include "elf_section.h"

namespace {

// This program's table, a path and its value to a line. Kept by the linker although nothing refers
// to it: it is read from the file.
// clang-format off
[[gnu::used, gnu::section(TARVIN_VERSION_SECTION)]] const char versionData[] =
    "VS_VERSION_INFO\0"
    "VarFileInfo\\Translation\0" "0x0419 0x04E3\0"
    TARVIN_VERSION_STRINGS
    "\0";
// clang-format on

// The value of path in a table; names compare without regard to letter case, as on Windows.
QString valueOf(const QByteArray &table, const QString &path)
{
    QList<QByteArray> texts = table.split('\0');
    if (texts.value(0) != "VS_VERSION_INFO")
        return {};
    for (qsizetype i = 1; i + 1 < texts.size() && !texts.at(i).isEmpty(); i += 2)
        if (QString::fromUtf8(texts.at(i)).compare(path, Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(texts.at(i + 1));
    return {};
}

} // namespace

QString ReadVersionString(const QString &fileName, const QString &key)
{
    const QByteArray table = readElfSection(fileName, QByteArrayLiteral(TARVIN_VERSION_SECTION));
    if (table.isEmpty())
        return {};
    return valueOf(table, RussianTable + key);
}

#endif

QString programFileVersion()
{
    return ReadVersionString(QCoreApplication::applicationFilePath(), QStringLiteral("FileVersion"));
}
