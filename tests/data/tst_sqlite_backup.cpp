/*
 * Exercises the whole life of a SQLite copy: making it while another connection writes, checking
 * it, and restoring it over a missing, closed or open database. Each test with a real database
 * gets a fresh one and places its copies in the same directory, so leftovers can be found by
 * listing names. The ledger and its totals change together in single transactions, which lets a
 * test tell a consistent copy from a torn one. Digests compare rows where file layout may differ,
 * and raw bytes are compared where a file must not have been touched at all.
 */
#include "data/connection/connection_string.h"
#include "data/connection/db_error.h"
#include "data/copies/sqlite_backup.h"
#include "data/copies/sqlite_restore.h"
#include "data/sqlite/sqlite_file.h"
#include "test_databases.h"
#include "test_env.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>

// Copies of a SQLite database made while the store works, and putting one back.
class TestSqliteBackup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { testEnvironment(); }
    void copyWhileAnotherConnectionWritesIsOneMomentOfTheDatabase();
    void copyCarriesTheProgramSchemaAndPassesItsCheck();
    void cancelledCopyLeavesNothing();
    void damagedCopyIsRefused_data();
    void damagedCopyIsRefused();
    void restoreKeepsTheFileItReplaces();
    void restoreRefusesADatabaseInUse();
    void restoreRefusesWhatIsNoDatabase();
};

namespace {

QString fileOf(const QString &connectionString)
{
    return resolveConnectionString(connectionString).database;
}

// Lines with their amounts and one row of totals: each write adds a line and its amount to the
// totals in one transaction, so a copy of one moment has totals that agree with its lines.
void addLedger(const QString &file, int lines)
{
    SqliteFile db(file, SqliteFile::Mode::ReadWrite);
    // Write-ahead logging lets a reader and a writer work at the same time, which the test with a
    // running Writer relies on. The mode is stored in the file, so later connections get it too.
    db.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    db.exec(QStringLiteral("CREATE TABLE ledger (id INTEGER PRIMARY KEY, amount INTEGER, filler BLOB)"));
    db.exec(QStringLiteral("CREATE TABLE totals (n INTEGER, s INTEGER)"));
    db.exec(QStringLiteral("BEGIN"));
    db.exec(QStringLiteral("WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < %1) "
                           "INSERT INTO ledger (amount, filler) SELECT i % 97, randomblob(400) FROM k")
                .arg(lines));
    db.exec(QStringLiteral("INSERT INTO totals SELECT count(*), sum(amount) FROM ledger"));
    db.exec(QStringLiteral("COMMIT"));
}

// First column of the first row; an empty text when the query returns no row, which toInt() then
// turns into 0.
QString one(SqliteFile &db, const QString &sql)
{
    return db.column(sql).value(0);
}

// Every row of the ledger and the totals, as one digest.
QByteArray ledgerDigest(const QString &file)
{
    // Sorting by id and hashing values instead of file bytes makes two databases with the same
    // rows agree even if their pages are laid out differently.
    SqliteFile db(file, SqliteFile::Mode::ReadOnly);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString &row :
         db.column(QStringLiteral("SELECT id || ':' || amount || ':' || hex(filler) FROM ledger ORDER BY id")))
        hash.addData(row.toUtf8());
    hash.addData(one(db, QStringLiteral("SELECT n || ':' || s FROM totals")).toUtf8());
    return hash.result();
}

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray bytesOf(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A writer on a connection and a thread of its own, as a second workstation is.
class Writer
{
public:
    explicit Writer(const QString &file)
    {
        // The connection is opened inside the thread's function, so it is created, used and closed
        // on that one thread. The thread starts in the constructor body, when the flags and
        // counters declared below already hold their first values.
        m_thread.reset(QThread::create([this, file] {
            try {
                SqliteFile db(file, SqliteFile::Mode::ReadWrite);
                for (int i = 1; !m_stop.load(); ++i) {
                    // Takes the write lock at once, so a conflict with another writer shows here
                    // and not halfway through the transaction.
                    db.exec(QStringLiteral("BEGIN IMMEDIATE"));
                    db.exec(
                        QStringLiteral("INSERT INTO ledger (amount, filler) VALUES (%1, randomblob(400))").arg(i % 89));
                    db.exec(QStringLiteral("UPDATE totals SET n = n + 1, s = s + %1").arg(i % 89));
                    db.exec(QStringLiteral("COMMIT"));
                    // Counted only after COMMIT, so the number may lag behind the database for a
                    // moment but never runs ahead of it. The lower bound on copied lines depends
                    // on this.
                    ++m_commits;
                }
            } catch (const DbError &e) {
                // An exception must not leave the thread's function, as that would end the whole
                // program; the text is kept for the test to report.
                m_error = e.message();
            }
        }));
        m_thread->start();
    }
    // A failed check returns from the test early, and destroying a QThread that still runs is
    // fatal, so the destructor stops it as well.
    ~Writer() { stop(); }
    // May be called twice, by the test and again by the destructor: waiting for a finished thread
    // returns at once.
    void stop()
    {
        m_stop = true;
        m_thread->wait();
    }
    int commits() const { return m_commits.load(); }
    // The text has no lock of its own, so read it only after stop(), whose wait ensures that the
    // thread has finished writing it.
    QString error() const { return m_error; }

private:
    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_commits{0};
    QString m_error;
};

} // namespace

void TestSqliteBackup::copyWhileAnotherConnectionWritesIsOneMomentOfTheDatabase()
{
    FreshDatabase db(Engine::Sqlite);
    const QString file = fileOf(db.connectionString());
    addLedger(file, 20000); // some 2 500 pages: the copy takes several steps
    const QString copy = QFileInfo(file).dir().filePath(QStringLiteral("copy.db"));

    Writer writer(file);
    // Makes sure the writer is really at work before the copy begins.
    QTRY_VERIFY(writer.commits() > 0);
    int steps = 0;
    int writesDuring = 0;
    const int before = writer.commits();
    // Between two steps of the copy the writer commits at least once more.
    const BackupOutcome outcome = backupSqliteDatabase(file, copy, [&](qint64, qint64) {
        ++steps;
        const int seen = writer.commits();
        // Limits the wait for the next commit. If the writer has failed or is shut out, the
        // callback still returns, and the count of writes below fails instead of the test hanging.
        QDeadlineTimer deadline(5000);
        while (writer.commits() == seen && !deadline.hasExpired())
            QThread::msleep(1);
        writesDuring = writer.commits() - before;
        // Returning false cancels the copy, so one that keeps starting over ends at step 200 as
        // Cancelled and fails the comparison with Made.
        return steps < 200; // a copy that starts over at each write would never end
    });
    // Has to come before the error and the final count are read: only now can neither of them
    // change.
    writer.stop();
    QVERIFY2(writer.error().isEmpty(), qPrintable(writer.error()));
    QCOMPARE(outcome, BackupOutcome::Made);
    QVERIFY(steps >= 3);
    // Each callback waited for at least one new commit, so fewer writes than steps means that the
    // writer was held up during the copy.
    QVERIFY(writesDuring >= steps);

    SqliteFile copied(copy, SqliteFile::Mode::ReadOnly);
    // One moment of the database: the totals agree with the lines, no transaction is half there.
    QCOMPARE(one(copied, QStringLiteral("SELECT n FROM totals")),
             one(copied, QStringLiteral("SELECT count(*) FROM ledger")));
    QCOMPARE(one(copied, QStringLiteral("SELECT s FROM totals")),
             one(copied, QStringLiteral("SELECT sum(amount) FROM ledger")));
    const int lines = one(copied, QStringLiteral("SELECT count(*) FROM ledger")).toInt();
    // Commits counted before the copy began must be in it, and none beyond the final count can be.
    // With 3 before and 40 at the end, the copy may hold 20003 to 20040 lines.
    QVERIFY(lines >= 20000 + before);
    QVERIFY(lines <= 20000 + writer.commits());
    // The source was switched to write-ahead logging, but the copy must be in rollback mode, so
    // that it stands as one file without a log beside it.
    QCOMPARE(one(copied, QStringLiteral("PRAGMA journal_mode")), QStringLiteral("delete"));

    // Put back in place of a new file, it holds the same rows as the copy.
    const QString restored = QFileInfo(file).dir().filePath(QStringLiteral("restored.db"));
    // The empty result means that no file stood at the target, so none was set aside.
    QCOMPARE(restoreSqliteDatabase(copy, restored), QString());
    QCOMPARE(ledgerDigest(restored), ledgerDigest(copy));
}

void TestSqliteBackup::copyCarriesTheProgramSchemaAndPassesItsCheck()
{
    FreshDatabase db(Engine::Sqlite);
    const QString file = fileOf(db.connectionString());
    db.run(
        QStringLiteral("INSERT INTO \"товар\" (\"id\", \"named\", \"n1\") VALUES (1, 'Фильтр масляный', 'W 712/75');"));
    const QString copy = QFileInfo(file).dir().filePath(QStringLiteral("copy.db"));
    QList<qint64> seen;
    QCOMPARE(backupSqliteDatabase(file, copy,
                                  [&](qint64 done, qint64 total) {
                                      seen << done << total;
                                      return true;
                                  }),
             BackupOutcome::Made);
    const SqliteCopyCheck check = checkSqliteCopy(copy);
    QVERIFY2(check.ok(), qPrintable(check.problem));
    QVERIFY(QFile::exists(checksumFileOf(copy)));
    // Nothing writes between the copy and this count, so the tables and row numbers must match
    // exactly.
    SqliteFile source(file, SqliteFile::Mode::ReadOnly);
    QCOMPARE(check.rowCounts, tableRowCounts(source));
    QVERIFY(check.rowCounts.contains({QStringLiteral("товар"), 1}));
    // The search index's shadow tables are copied and counted like any other.
    bool shadow = false;
    for (const auto &t : check.rowCounts)
        shadow = shadow || t.first.startsWith(QStringLiteral("товар_поиск_"));
    QVERIFY(shadow);
}

// The callback refuses at its first call. The pattern copy* also catches a checksum or partial
// file whose name begins like the copy's.
void TestSqliteBackup::cancelledCopyLeavesNothing()
{
    FreshDatabase db(Engine::Sqlite);
    const QString file = fileOf(db.connectionString());
    addLedger(file, 5000);
    const QString copy = QFileInfo(file).dir().filePath(QStringLiteral("copy.db"));
    QCOMPARE(backupSqliteDatabase(file, copy, [](qint64, qint64) { return false; }), BackupOutcome::Cancelled);
    const QStringList left = QFileInfo(file).dir().entryList({QStringLiteral("copy*")}, QDir::Files);
    QCOMPARE(left, QStringList());
}

// With the checksum file beside the copy, a changed byte anywhere must be noticed, even inside
// stored data. Without it only the database's own structure can give the damage away, so those
// rows hit the header, a tree page or the length.
void TestSqliteBackup::damagedCopyIsRefused_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("keepChecksum");
    QTest::newRow("database header, checksum beside") << "header" << true;
    QTest::newRow("a page of the ledger, checksum beside") << "middle" << true;
    QTest::newRow("the last page, checksum beside") << "end" << true;
    QTest::newRow("database header, no checksum") << "header" << false;
    QTest::newRow("a page of the ledger's tree, no checksum") << "tree" << false;
    QTest::newRow("cut short, no checksum") << "cut" << false;
}

void TestSqliteBackup::damagedCopyIsRefused()
{
    QFETCH(QString, where);
    QFETCH(bool, keepChecksum);
    FreshDatabase db(Engine::Sqlite);
    const QString file = fileOf(db.connectionString());
    addLedger(file, 3000);
    const QString copy = QFileInfo(file).dir().filePath(QStringLiteral("copy.db"));
    QCOMPARE(backupSqliteDatabase(file, copy), BackupOutcome::Made);
    if (!keepChecksum)
        QVERIFY(QFile::remove(checksumFileOf(copy)));

    QByteArray bytes = bytesOf(copy);
    const int page = 4096;
    if (where == QLatin1String("cut")) {
        bytes.truncate(bytes.size() / 2);
    } else {
        // Offset 0 serves the "header" case, which has no branch of its own.
        qsizetype at = 0;
        if (where == QLatin1String("middle"))
            at = bytes.size() / 2 + 1000;
        else if (where == QLatin1String("end"))
            at = bytes.size() - 100;
        else if (where == QLatin1String("tree")) {
            // The ledger's root page: a b-tree page header the check reads.
            SqliteFile c(copy, SqliteFile::Mode::ReadOnly);
            // SQLite numbers pages from 1, so root page 5 would start at (5 - 1) * 4096 = 16384.
            at =
                (one(c, QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'ledger'")).toInt() - 1) * page;
        }
        // Overwrites 40 bytes in place. In the "end" case they run from size - 100 to size - 61,
        // so the file keeps its length and only its content is wrong.
        for (int i = 0; i < 40; ++i)
            bytes[at + i] = char(0xA5 ^ i);
    }
    {
        // The block closes the file, so the damaged bytes are on disk before the check opens it.
        QFile f(copy);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QVERIFY(!checkSqliteCopy(copy).ok());

    // Over a database of its own, which stays exactly as it was.
    const QString target = QFileInfo(file).dir().filePath(QStringLiteral("target.db"));
    QVERIFY(QFile::copy(file, target));
    const QByteArray before = bytesOf(target);
    try {
        restoreSqliteDatabase(copy, target);
        QFAIL("a damaged copy was restored");
    } catch (const DbError &e) {
        // The message must say both that the copy did not pass the check and, in the next line,
        // that the database was not changed.
        QVERIFY2(e.message().contains(QStringLiteral("не прошла проверку")), qPrintable(e.message()));
        QVERIFY(e.message().contains(QStringLiteral("не изменена")));
    }
    QCOMPARE(bytesOf(target), before);
    // The wildcard would also show a journal, a half-restored file or a set-aside original; a
    // refusal may leave none of them.
    QCOMPARE(QFileInfo(file).dir().entryList({QStringLiteral("target.db*")}, QDir::Files), QStringList{"target.db"});
}

void TestSqliteBackup::restoreKeepsTheFileItReplaces()
{
    FreshDatabase db(Engine::Sqlite);
    const QString file = fileOf(db.connectionString());
    addLedger(file, 100);
    const QString copy = QFileInfo(file).dir().filePath(QStringLiteral("copy.db"));
    QCOMPARE(backupSqliteDatabase(file, copy), BackupOutcome::Made);
    const QByteArray copied = ledgerDigest(copy);
    {
        // The block closes this connection before the restore, which refuses a database that is
        // open elsewhere. Deleting lines without touching the totals is enough to give the file a
        // different digest from the copy's.
        SqliteFile later(file, SqliteFile::Mode::ReadWrite);
        later.exec(QStringLiteral("DELETE FROM ledger WHERE id > 10"));
    }
    const QByteArray changed = ledgerDigest(file);
    // The store's group may read and write the database; the copy was made with other rights.
    const auto shared = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup |
                        QFile::WriteGroup;
    QVERIFY(QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser));
    QVERIFY(QFile::setPermissions(file, shared));

    const QString kept = restoreSqliteDatabase(copy, file);
    // The restored file takes the rights of the file it replaces, not those of the copy; otherwise
    // the group would lose access after a restore.
    QCOMPARE(QFile::permissions(file), shared);
    QVERIFY(kept.startsWith(file + QStringLiteral(".before-restore-")));
    QCOMPARE(ledgerDigest(file), copied);
    // The returned path leads to the state just before the restore, with ten lines left, so the
    // replaced data can still be reached.
    QCOMPARE(ledgerDigest(kept), changed);
    QVERIFY(!QFile::exists(file + QStringLiteral(".restoring")));
}

void TestSqliteBackup::restoreRefusesADatabaseInUse()
{
    FreshDatabase db(Engine::Sqlite);
    const QString file = fileOf(db.connectionString());
    addLedger(file, 100);
    const QString copy = QFileInfo(file).dir().filePath(QStringLiteral("copy.db"));
    QCOMPARE(backupSqliteDatabase(file, copy), BackupOutcome::Made);
    const QByteArray before = ledgerDigest(file);
    {
        // Open and idle, as the program is between two sales.
        db.connection();
        try {
            restoreSqliteDatabase(copy, file);
            QFAIL("a database in use was replaced");
        } catch (const DbError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("открыта другой программой")), qPrintable(e.message()));
        }
        QCOMPARE(ledgerDigest(file), before);
        // No set-aside file may exist, so the refusal has to come before the original is moved.
        QVERIFY(QFileInfo(file).dir().entryList({QStringLiteral("*.before-restore-*")}, QDir::Files).isEmpty());
    }
}

void TestSqliteBackup::restoreRefusesWhatIsNoDatabase()
{
    QTemporaryDir dir;
    const QString notes = dir.filePath(QStringLiteral("notes.db"));
    QFile f(notes);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Long enough not to fail merely for being short, but without the signature that opens every
    // SQLite database file.
    f.write(QByteArray(8192, 'x'));
    f.close();
    try {
        restoreSqliteDatabase(notes, dir.filePath(QStringLiteral("shop.db")));
        QFAIL("a file that is no database was restored");
    } catch (const DbError &e) {
        QVERIFY(e.message().contains(QStringLiteral("не прошла проверку")));
    }
    // The target did not exist beforehand, and a refused restore must not create it.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("shop.db"))));
}

QTEST_GUILESS_MAIN(TestSqliteBackup)
#include "tst_sqlite_backup.moc"
