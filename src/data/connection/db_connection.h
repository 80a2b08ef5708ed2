#pragma once

#include "core/pause.h"
#include "db_engine.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <atomic>
#include <memory>
#include <optional>

struct sqlite3;

// One physical connection to the database. A session has exactly one: every command and record
// set created with the session's connection string shares it, so a transaction begun on it
// covers every statement of a sale, and the windows that refresh meanwhile read what it wrote.
//
// A connection to a server may break (the network, the server restarted). The statement that meets
// that fails with DbError::connectionLost; the transaction it was in is gone with the server's session,
// and so is the connection's own state of it (the flag, the hold on user input). Every further
// statement of the same action fails the same way, and so does the rest of a transaction that was
// open: nothing of it may be written half. The first statement of a later action (once the event
// loop has run) opens the server session again, through the same set-up as the first time, on the
// same object: every command and record set holding it goes on.
class DbConnection : public std::enable_shared_from_this<DbConnection>
{
public:
    // ReadOnly: what only reads (a check of a copy) opens a SQLite file read-only, without the WAL mode
    // of shared use, so no byte of it changes; a server session refuses every write.
    enum class Access { ReadWrite, ReadOnly };

    // Opens the connection the string leads to ("DSN=N", "Provider=P;Persist Security Info=False;DSN=N",
    // "Driver=SQLite3;Database=/path/shop.db", "Driver=PostgreSQL Unicode;Server=...;Database=...;UID=...;PWD=...").
    // Throws DbError with the reason; nothing stays open after a failure.
    static std::shared_ptr<DbConnection> open(const QString &connectionString, Access access = Access::ReadWrite);
    ~DbConnection();
    DbConnection(const DbConnection &) = delete;
    DbConnection &operator=(const DbConnection &) = delete;

    Engine engine() const { return m_engine; }
    QString connectionString() const { return m_connectionString; }
    // The data source or file, for messages (never a password).
    QString description() const { return m_description; }

    // A transaction may not nest: beginning one while one is open throws DbError.
    void beginTransaction();
    // Throws DbError when the database did not make the transaction's work its own, also when it
    // rolled the transaction back by itself (PostgreSQL answers COMMIT so after a failed statement).
    // When the connection breaks while the COMMIT is on its way, the error isCommitUnanswered().
    void commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }

    // The Qt connection; opens the server session again after a loss (see above). Throws DbError.
    QSqlDatabase database();
    // The SQLite handle of this connection; nullptr on the other engines.
    sqlite3 *sqliteHandle() const { return m_sqlite; }

    // Tells the other workstations on this database of a notification (see seat_notices.h): at once
    // outside a transaction, after its commit inside one, never after a rollback. Nothing on engines
    // other than PostgreSQL. A notification that cannot be sent is lost, never an error of the sale.
    void announce(int code, int argument);
    // Keeps a notice posted inside the open transaction: after the commit it goes to this
    // workstation's windows and, when it concerns them, to the others; a rollback drops it.
    void holdNotice(int code, int argument);

    // A statement of the program's dialect as this engine runs it (cached per connection).
    QString translate(const QString &sql);

    // Runs a script of the engine's own dialect, statement by statement (the schema scripts).
    void runScript(const QString &script);

    // Whether the connection to the server broke and is not open again yet.
    bool isLost() const { return m_lost; }
    // Lets the next statement open a new session within the action that met the loss, once the
    // transaction the loss took is ended: for reading what became of a commit that lost its answer.
    void allowReconnection();
    // Every failing statement asks this before it reports its own error: when the error came from a
    // broken connection, the server session and its transaction are forgotten and
    // DbError::connectionLost is thrown; otherwise it returns.
    void throwIfLost(const class QSqlError &error, const QString &statement = {});

private:
    friend class StatementSavepoint;
    DbConnection() = default;
    void execNative(const QString &sql);
    void setInTransaction(bool open);
    // What every new server session needs before the program's first statement; runs again when a
    // lost connection is opened again.
    void prepareSession();
    void markLost(const QString &driverText);
    // Whether the error came from a broken connection (marked lost then).
    bool noteLoss(const QSqlError &error);
    void reconnect();
    // No new session within the action that met the failure: only once the event loop runs again.
    void holdReconnectionUntilNextAction();
    void sendAnnouncements(const QList<std::pair<int, int>> &notices);

    Engine m_engine = Engine::Odbc;
    Access m_access = Access::ReadWrite;
    QString m_connectionString;
    QString m_description;
    QString m_qtName; // the name of the QSqlDatabase connection
    sqlite3 *m_sqlite = nullptr;
    bool m_inTransaction = false;
    // No click or key may start anything while this connection's transaction is open.
    std::optional<UserInputHold> m_inputHold;
    QHash<QString, QString> m_translations;
    bool m_lost = false;
    // A transaction was open when the connection broke and its owner has not ended it yet.
    bool m_transactionLost = false;
    QString m_lostText; // what the driver said when the connection broke
    std::atomic<bool> m_mayReconnect = true;
    // What the open transaction announces once it is committed: (code, argument), each once.
    QList<std::pair<int, int>> m_announced;
    // The notices posted inside the open transaction, in order, for this workstation's windows.
    QList<std::pair<int, int>> m_held;
};

// The session's one connection for that string: the one already open for it, or a new one opened
// now. It stays open while anything holds it (SessionState.CurrentConnection does for the session).
std::shared_ptr<DbConnection> sessionConnection(const QString &connectionString);

// Begins a transaction and rolls it back when destroyed without commit(): a write of several
// statements either happens whole or not at all, whatever is thrown in between.
class DbTransaction
{
public:
    explicit DbTransaction(DbConnection &connection);
    ~DbTransaction();
    DbTransaction(const DbTransaction &) = delete;
    DbTransaction &operator=(const DbTransaction &) = delete;

    void commit();

private:
    DbConnection &m_connection;
    bool m_done = false;
};

// Inside a transaction on PostgreSQL one failing statement aborts the whole transaction, and its
// COMMIT then quietly rolls back. Each statement run while a transaction is open there goes under a
// savepoint of its own, so a failing one takes back only its own work and the transaction goes on,
// as it does on SQLite. Elsewhere this does nothing.
class StatementSavepoint
{
public:
    // Throws DbError when the savepoint cannot be set (the statement could not run either).
    explicit StatementSavepoint(DbConnection &connection);
    // Without release(): back to the savepoint, undoing what the statement did.
    ~StatementSavepoint();
    StatementSavepoint(const StatementSavepoint &) = delete;
    StatementSavepoint &operator=(const StatementSavepoint &) = delete;

    bool isSet() const { return m_set; }
    // The statement succeeded: its work stays in the transaction.
    void release();

private:
    DbConnection &m_connection;
    bool m_set = false;
};
