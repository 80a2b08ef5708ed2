#include "db_connection.h"

#include "connection_loss.h"
#include "connection_string.h"
#include "core/notification_bus.h"
#include "core/notification_codes.h"
#include "data/sqlite/sqlite_functions.h"
#include "db_error.h"
#include "qt_cursor.h"
#include "seat_notices.h"
#include "sql_dialect.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMap>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <chrono>
#include <sqlite3.h>

namespace {

QString newConnectionName()
{
    return QStringLiteral("tarvin-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Drops a Qt connection that never became a DbConnection.
void discard(const QString &name)
{
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

sqlite3 *sqliteHandleOf(const QSqlDatabase &db)
{
    const QVariant v = db.driver()->handle();
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3 *const *>(v.constData());
    return nullptr;
}

constexpr int BusyTimeoutMs = 5000;

} // namespace

// A new Qt connection to the target, opened: its name, or an empty name and the driver's reason.
static QString openQtConnection(const ConnectionTarget &target, DbConnection::Access access, QString *failure)
{
    const QString name = newConnectionName();
    {
        QSqlDatabase db;
        switch (target.engine) {
        case Engine::Sqlite: {
            // Qt's driver would make a new empty file for a wrong path; a missing file is an error here.
            const QFileInfo file(target.database);
            if (!file.exists())
                throw DbError(QStringLiteral("Файл базы данных не найден: %1").arg(target.database));
            if (!file.isFile())
                throw DbError(QStringLiteral("Это не файл базы данных: %1").arg(target.database));
            db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(target.database);
            db.setConnectOptions(
                QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs) +
                (access == DbConnection::Access::ReadOnly ? QStringLiteral(";QSQLITE_OPEN_READONLY") : QString()));
            break;
        }
        case Engine::PostgreSql:
            db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            db.setDatabaseName(target.database);
            db.setHostName(target.host);
            if (target.port > 0)
                db.setPort(target.port);
            db.setUserName(target.user);
            db.setPassword(target.password);
            db.setConnectOptions(QStringLiteral("connect_timeout=10"));
            break;
        case Engine::Odbc:
            db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
            db.setDatabaseName(target.odbcString);
            break;
        }
        if (!db.isValid()) {
            *failure = QStringLiteral("драйвер Qt для этой базы данных не установлен");
        } else {
            // Money comes back as exact decimal text, not as a binary floating number.
            db.setNumericalPrecisionPolicy(QSql::HighPrecision);
            if (!db.open())
                *failure = qtDriverText(db.lastError());
        }
    }
    if (failure->isEmpty())
        return name;
    discard(name);
    return {};
}

std::shared_ptr<DbConnection> DbConnection::open(const QString &connectionString, Access access)
{
    SeatNotices::install();
    const ConnectionTarget target = resolveConnectionString(connectionString);
    std::shared_ptr<DbConnection> connection(new DbConnection);
    connection->m_engine = target.engine;
    connection->m_connectionString = connectionString;
    connection->m_description = target.description;
    connection->m_access = access;

    QString failure;
    const QString name = openQtConnection(target, access, &failure);
    if (name.isEmpty())
        throw DbError(QStringLiteral("Не удалось подключиться к базе данных %1.").arg(target.description), failure);

    connection->m_qtName = name;
    try {
        connection->prepareSession();
    } catch (const DbError &e) {
        connection.reset(); // closes and removes the Qt connection
        throw DbError(QStringLiteral("Не удалось открыть базу данных %1.").arg(target.description), e.driverText());
    }
    return connection;
}

void DbConnection::prepareSession()
{
    switch (m_engine) {
    case Engine::Sqlite:
        m_sqlite = sqliteHandleOf(database());
        if (!m_sqlite)
            throw DbError(QStringLiteral("Драйвер SQLite не дал доступа к соединению."));
        // Reading the schema proves it is a database at all; then the journal for shared use
        // and writes that survive a power cut. Switching to WAL writes the file: not for a reader.
        execNative(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        if (m_access == Access::ReadWrite) {
            execNative(QStringLiteral("PRAGMA journal_mode=WAL"));
            execNative(QStringLiteral("PRAGMA synchronous=FULL"));
        }
        sqlite3_busy_timeout(m_sqlite, BusyTimeoutMs);
        // Every name reaches SQLite in double quotes: a misspelt one must be an error, not a text.
        sqlite3_db_config(m_sqlite, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        sqlite3_db_config(m_sqlite, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
        registerUnicodeFunctions(m_sqlite);
        break;
    case Engine::PostgreSql:
        execNative(QStringLiteral("SET client_encoding TO 'UTF8'"));
        if (m_access == Access::ReadOnly)
            execNative(QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"));
        // A new session listens anew: the server forgot what the lost one listened to.
        SeatNotices::listen(*this);
        break;
    case Engine::Odbc:
        break;
    }
}

DbConnection::~DbConnection()
{
    if (m_qtName.isEmpty())
        return;
    if (m_inTransaction) {
        try {
            rollback();
        } catch (...) {
        }
    }
    discard(m_qtName);
}

QSqlDatabase DbConnection::database()
{
    if (m_lost)
        reconnect();
    return QSqlDatabase::database(m_qtName, false);
}

void DbConnection::execNative(const QString &sql)
{
    QSqlQuery query(database());
    if (!query.exec(sql)) {
        throwIfLost(query.lastError(), sql);
        throw statementError(query.lastError(), sql);
    }
}

void DbConnection::throwIfLost(const QSqlError &error, const QString &statement)
{
    if (noteLoss(error))
        throw DbError::connectionLost(m_lostText, statement);
}

bool DbConnection::noteLoss(const QSqlError &error)
{
    if (!m_lost && !connectionBroken(QSqlDatabase::database(m_qtName, false), m_engine, error))
        return false;
    if (!m_lost)
        markLost(qtDriverText(error));
    return true;
}

void DbConnection::allowReconnection()
{
    if (!m_transactionLost)
        m_mayReconnect = true;
}

void DbConnection::markLost(const QString &driverText)
{
    m_lost = true;
    m_lostText = driverText;
    // The server has ended the transaction with its session; its owner still has to end it here.
    if (m_inTransaction) {
        m_transactionLost = true;
        setInTransaction(false);
    }
    holdReconnectionUntilNextAction();
}

void DbConnection::holdReconnectionUntilNextAction()
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application)
        return;
    m_mayReconnect = false;
    QMetaObject::invokeMethod(
        application,
        [weak = weak_from_this()] {
            if (const auto connection = weak.lock())
                connection->m_mayReconnect = true;
        },
        Qt::QueuedConnection);
}

void DbConnection::reconnect()
{
    // Within the action that met the loss, or in what is left of its transaction, a new session would
    // write the rest without what the server already took back.
    if (m_transactionLost || !m_mayReconnect)
        throw DbError::connectionLost(m_lostText);
    // A new Qt connection, not the old one reopened: Qt's driver does not close a connection that broke,
    // and would keep its dead socket and what it listened to. Its queries still held elsewhere only fail.
    discard(m_qtName);
    m_qtName.clear();
    QString failure;
    const QString name = openQtConnection(resolveConnectionString(m_connectionString), m_access, &failure);
    if (name.isEmpty()) {
        holdReconnectionUntilNextAction();
        throw DbError::stillUnreachable(m_description, failure);
    }
    m_qtName = name;
    m_lost = false;
    try {
        prepareSession();
    } catch (const DbError &e) {
        if (!m_lost)
            markLost(e.driverText());
        throw DbError::stillUnreachable(m_description, e.driverText());
    }
}

void DbConnection::beginTransaction()
{
    if (m_transactionLost)
        throw DbError::connectionLost(m_lostText);
    if (m_inTransaction)
        throw DbError(QStringLiteral("Транзакция уже начата: вложенные транзакции не поддерживаются."));
    if (m_engine == Engine::Sqlite) {
        // IMMEDIATE takes the write lock now, so a second program waits here (busy timeout)
        // instead of failing in the middle of a sale.
        execNative(QStringLiteral("BEGIN IMMEDIATE"));
    } else {
        QSqlDatabase db = database();
        if (!db.transaction()) {
            throwIfLost(db.lastError());
            throw DbError(QStringLiteral("Не удалось начать транзакцию."), qtDriverText(db.lastError()));
        }
    }
    setInTransaction(true);
}

void DbConnection::commit()
{
    if (m_transactionLost) {
        m_transactionLost = false;
        throw DbError::connectionLost(m_lostText);
    }
    if (!m_inTransaction)
        throw DbError(QStringLiteral("Нет начатой транзакции для подтверждения."));
    const QList<std::pair<int, int>> announced = m_announced;
    const QList<std::pair<int, int>> held = m_held;
    const QString notCommitted =
        QStringLiteral("База данных не подтвердила транзакцию и отменила её: ничего из сделанного в ней не записано.");
    switch (m_engine) {
    case Engine::Sqlite:
        // SQLite rolls back by itself after some failures (a full disk, for example).
        if (m_sqlite && sqlite3_get_autocommit(m_sqlite)) {
            setInTransaction(false);
            throw DbError(notCommitted);
        }
        execNative(QStringLiteral("COMMIT"));
        break;
    case Engine::PostgreSql: {
        // Qt's driver tells a COMMIT that the server answered with ROLLBACK from a real one.
        QSqlDatabase db = database();
        const bool committed = db.commit();
        // Either way the server has ended the transaction.
        setInTransaction(false);
        if (committed)
            break;
        // The server may have taken the COMMIT before the connection broke: the outcome is unknown here.
        if (noteLoss(db.lastError()))
            throw DbError::commitUnanswered(m_lostText);
        // A ROLLBACK for an answer carries no text of the server's own (the driver leaves an empty "()").
        const QSqlError error = db.lastError();
        QString serverText = error.databaseText().trimmed();
        if (serverText.endsWith(QLatin1String("()")))
            serverText.chop(2);
        throw DbError(notCommitted, serverText.trimmed().isEmpty() ? QString() : qtDriverText(error));
    }
    case Engine::Odbc: {
        QSqlDatabase db = database();
        if (!db.commit()) {
            if (noteLoss(db.lastError()))
                throw DbError::commitUnanswered(m_lostText);
            throw DbError(QStringLiteral("Не удалось подтвердить транзакцию."), qtDriverText(db.lastError()));
        }
        break;
    }
    }
    setInTransaction(false);
    sendAnnouncements(announced);
    for (const auto &[code, argument] : held)
        NotificationBus::postLocally(code, argument);
}

void DbConnection::rollback()
{
    // The server took it back when the connection broke.
    if (m_transactionLost) {
        m_transactionLost = false;
        return;
    }
    if (!m_inTransaction)
        return;
    // Whatever happens, the connection is out of the transaction afterwards.
    setInTransaction(false);
    if (m_engine == Engine::Sqlite) {
        // SQLite may have rolled back by itself already (for example after a full disk).
        if (m_sqlite && !sqlite3_get_autocommit(m_sqlite))
            execNative(QStringLiteral("ROLLBACK"));
        return;
    }
    QSqlDatabase db = database();
    if (!db.rollback()) {
        throwIfLost(db.lastError());
        throw DbError(QStringLiteral("Не удалось отменить транзакцию."), qtDriverText(db.lastError()));
    }
}

void DbConnection::setInTransaction(bool open)
{
    // A transaction announces its own work only, and only when it is committed.
    m_announced.clear();
    m_held.clear();
    m_inTransaction = open;
    if (open)
        m_inputHold.emplace();
    else
        m_inputHold.reset();
}

void DbConnection::announce(int code, int argument)
{
    // What a transaction lost with the server did is not done: nobody is told of it.
    if (m_engine != Engine::PostgreSql || m_transactionLost)
        return;
    const std::pair<int, int> notice(code, argument);
    if (!m_inTransaction)
        sendAnnouncements({notice});
    else if (!m_announced.contains(notice))
        m_announced.append(notice);
}

void DbConnection::holdNotice(int code, int argument)
{
    m_held.append({code, argument});
    if (Notify::sharedBetweenSeats(code))
        announce(code, argument);
}

void DbConnection::sendAnnouncements(const QList<std::pair<int, int>> &notices)
{
    // Never a new session for a notice: it would make the action that lost the old one go on.
    if (notices.isEmpty() || m_lost)
        return;
    SeatNotices::Message message;
    message.seat = SeatNotices::seatId();
    message.sentAtUs =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    for (const auto &[code, argument] : notices)
        message.notices.append({code, argument});
    for (const QString &payload : SeatNotices::payloads(message)) {
        QSqlQuery query(database());
        query.prepare(QStringLiteral("SELECT pg_notify(?, ?)"));
        query.addBindValue(QString::fromLatin1(SeatNotices::Channel));
        query.addBindValue(payload);
        if (!query.exec())
            qWarning("Tarvin: other workstations were not told of a change: %s", qPrintable(query.lastError().text()));
    }
}

QString DbConnection::translate(const QString &sql)
{
    auto it = m_translations.constFind(sql);
    if (it != m_translations.constEnd())
        return *it;
    if (m_translations.size() > 4096)
        m_translations.clear();
    return *m_translations.insert(sql, translateSql(sql, m_engine));
}

void DbConnection::runScript(const QString &script)
{
    // The schema scripts hold no ';' inside quotes, so a statement ends at every ';'.
    QString statement;
    for (const QString &line : script.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1String("--")) || trimmed.isEmpty())
            continue;
        statement += line + QLatin1Char('\n');
        if (trimmed.endsWith(QLatin1Char(';'))) {
            execNative(statement.trimmed());
            statement.clear();
        }
    }
    if (!statement.trimmed().isEmpty())
        execNative(statement.trimmed());
}

std::shared_ptr<DbConnection> sessionConnection(const QString &connectionString)
{
    static QMap<QString, std::weak_ptr<DbConnection>> open;
    if (auto existing = open.value(connectionString).lock())
        return existing;
    auto connection = DbConnection::open(connectionString);
    open.removeIf([](const auto &entry) { return entry.value().expired(); });
    open.insert(connectionString, connection);
    return connection;
}

DbTransaction::DbTransaction(DbConnection &connection) : m_connection(connection)
{
    m_connection.beginTransaction();
}

DbTransaction::~DbTransaction()
{
    if (m_done)
        return;
    try {
        m_connection.rollback();
    } catch (...) {
        // A destructor must not throw; the connection is out of the transaction either way.
    }
}

void DbTransaction::commit()
{
    m_connection.commit();
    m_done = true;
}

StatementSavepoint::StatementSavepoint(DbConnection &connection) : m_connection(connection)
{
    if (m_connection.engine() != Engine::PostgreSql || !m_connection.inTransaction())
        return;
    m_connection.execNative(QStringLiteral("SAVEPOINT tarvin_statement"));
    m_set = true;
}

StatementSavepoint::~StatementSavepoint()
{
    // A lost connection took the savepoint and its transaction with it.
    if (!m_set || m_connection.isLost())
        return;
    try {
        m_connection.execNative(QStringLiteral("ROLLBACK TO SAVEPOINT tarvin_statement"));
        m_connection.execNative(QStringLiteral("RELEASE SAVEPOINT tarvin_statement"));
    } catch (...) {
        // A destructor must not throw; a connection that cannot even do this fails its commit.
    }
}

void StatementSavepoint::release()
{
    if (!m_set)
        return;
    m_connection.execNative(QStringLiteral("RELEASE SAVEPOINT tarvin_statement"));
    m_set = false;
}
