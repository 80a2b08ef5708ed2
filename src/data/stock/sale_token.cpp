#include "sale_token.h"

#include "data/connection/db_command.h"
#include "data/connection/db_connection.h"
#include "data/connection/db_error.h"
#include "data/connection/qt_cursor.h"
#include "data/schema/schema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {

// How long the lookup waits for the sale's old session to let go of its article.
constexpr int OldSessionWaitMs = 3000;

// A statement of PostgreSQL's own dialect, which the program's has no words for.
void runNative(DbConnection &connection, const QString &sql, const QVariant &value = {})
{
    QSqlQuery query(connection.database());
    bool ok = false;
    if (value.isValid()) {
        ok = query.prepare(sql);
        if (ok) {
            query.addBindValue(value);
            ok = query.exec();
        }
    } else {
        ok = query.exec(sql);
    }
    if (!ok) {
        connection.throwIfLost(query.lastError(), sql);
        throw statementError(query.lastError(), sql);
    }
}

} // namespace

QString NewSaleToken(DbConnection &connection)
{
    if (!hasSchemaPart(connection, SchemaPart::SaleTokens))
        return {};
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

SaleOutcome FindSaleByToken(DbConnection &connection, int goodsId, const QString &token)
{
    if (token.isEmpty())
        return SaleOutcome::Unknown;
    // The sale's transaction is over, whatever the server made of it: a new session may ask.
    connection.allowReconnection();
    try {
        DbTransaction transaction(connection);
        const bool postgres = connection.engine() == Engine::PostgreSql;
        if (postgres) {
            // The sale's transaction holds its article's row to its end. The server may not have seen its
            // session go yet and would still commit a COMMIT that reaches it late: once the row is free,
            // what the token finds is final.
            runNative(connection, QStringLiteral("SET LOCAL lock_timeout = %1").arg(OldSessionWaitMs));
            runNative(connection, QStringLiteral("SELECT 1 FROM \"товар\" WHERE \"id\" = ? FOR SHARE"), goodsId);
        }
        DbCommand command(connection.shared_from_this());
        DbRecordSet rows;
        command.setCommandText(QStringLiteral("SELECT count(*) FROM [Уход] WHERE [token] = ?"));
        command.addParameter(token);
        command.open(rows);
        const bool found = !rows.eof() && rows.field(0).asInteger() > 0;
        rows.close();
        if (found)
            return SaleOutcome::Recorded;
        // Elsewhere nothing waited for the old session: its sale may still come.
        return postgres ? SaleOutcome::NotRecorded : SaleOutcome::Unknown;
    } catch (const std::exception &) {
        return SaleOutcome::Unknown;
    }
}
