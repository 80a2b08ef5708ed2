/*
 * Registers one SQLite file with ODBC under a given name. The name is checked first, then the name
 * and the file's absolute path go into an attribute block, and the installer is asked to add it. A
 * refused name and a refused request both end in DbError, the second with the installer's own
 * explanation.
 */
#include "dsn_registration.h"

#include "data/connection/db_error.h"
#include "data/odbc/odbc_attribute_block.h"
#include "data/odbc/odbc_environment.h"
#include "data/odbc/odbc_installer.h"
#include "data/odbc/odbc_library.h"

#include <QFileInfo>
#include <odbcinst.h>

namespace {

QString installerError()
{
    DWORD code = 0;
    char message[SQL_MAX_MESSAGE_LENGTH] = {};
    WORD length = 0;
    // A message too long for the buffer returns another status but still sets length, so the
    // shortened text is used.
    if (LibOdbcInst::SQLInstallerError(1, &code, message, sizeof message, &length) == SQL_SUCCESS || length > 0)
        return QString::fromUtf8(message);
    return QStringLiteral("установщик ODBC не сообщил причину");
}

} // namespace

void registerSqliteDataSource(const QString &name, const QString &databaseFile)
{
    if (!IsValidDataSourceName(name) || name.trimmed().isEmpty())
        throw DbError(QStringLiteral("Недопустимое имя источника данных: \"%1\". Имя — от 1 до 32 знаков, "
                                     "без знаков []{}(),;?*=!@\\.")
                          .arg(name));
    // Programs started in other directories will open this path.
    const QByteArray file = QFileInfo(databaseFile).absoluteFilePath().toUtf8();
    // The same request as the login's, so the tool and the program write data sources alike.
    const QByteArray block = OdbcAttributeBlock(
        {"DSN=" + name.toUtf8(), "Database=" + file, QByteArrayLiteral("Description=") + QString("Тарвин").toUtf8()});
    if (!OdbcConfigDataSource(OdbcRequest::AddDataSource, OdbcDriverName, block))
        throw DbError(QStringLiteral("Не удалось зарегистрировать источник данных \"%1\".").arg(name),
                      installerError());
}
