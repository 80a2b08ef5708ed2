#include "dsn_registration.h"

#include "data/db_error.h"

#include <QFileInfo>
#include <odbcinst.h>

namespace {

QString installerError()
{
    DWORD code = 0;
    char message[SQL_MAX_MESSAGE_LENGTH] = {};
    WORD length = 0;
    if (SQLInstallerError(1, &code, message, sizeof message, &length) == SQL_SUCCESS || length > 0)
        return QString::fromUtf8(message);
    return QStringLiteral("установщик ODBC не сообщил причину");
}

} // namespace

void registerSqliteDataSource(const QString &name, const QString &databaseFile)
{
    if (name.trimmed().isEmpty() || name.contains(u'[') || name.contains(u']') || name.contains(u'='))
        throw DbError(QStringLiteral("Недопустимое имя источника данных: \"%1\".").arg(name));
    const QByteArray dsn = name.toUtf8();
    const QByteArray file = QFileInfo(databaseFile).absoluteFilePath().toUtf8();

    SQLSetConfigMode(ODBC_USER_DSN);
    const bool written = SQLWriteDSNToIni(dsn.constData(), "SQLite3") &&
                         SQLWritePrivateProfileString(dsn.constData(), "Database", file.constData(), "ODBC.INI") &&
                         SQLWritePrivateProfileString(dsn.constData(), "Description", "Тарвин", "ODBC.INI");
    const QString reason = written ? QString() : installerError();
    SQLSetConfigMode(ODBC_BOTH_DSN);
    if (!written)
        throw DbError(QStringLiteral("Не удалось зарегистрировать источник данных \"%1\".").arg(name), reason);
}
