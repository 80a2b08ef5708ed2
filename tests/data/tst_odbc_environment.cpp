/*
 * Exercises listing, creating and removing ODBC data sources, and the attribute blocks handed to a
 * driver's set-up routine, with the real driver manager working on files in a temporary folder.
 * initTestCase points the driver manager at that folder once; init then restores the driver
 * registration and empties both data source files before each test and each data row. A test
 * writes the profile files, calls the code and reads back either the list of names or the files
 * themselves. Because the driver manager caches what it reads, a file changed after such a read
 * must be followed by forgetCachedProfile, or the old content still answers.
 */
#include "core/tarvin_error.h"
#include "data/connection/sql_text.h"
#include "data/odbc/odbc_attribute_block.h"
#include "data/odbc/odbc_environment.h"
#include "data/odbc/odbc_installer.h"
#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <odbcinst.h>

// The driver manager reads its files from a folder of the suite's own (ODBCSYSINI: odbcinst.ini
// and the system odbc.ini) and the user file ODBCINI; the machine's data sources stay untouched.
class TestOdbcEnvironment : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void creationFailureIsRaised();
    void noDataSourcesGivesEmptyList();
    void listsNames_data();
    void listsNames();
    void missingEnvironmentLeavesListAlone();
    void namesAreCutOnlyBetweenCharacters_data();
    void namesAreCutOnlyBetweenCharacters();

    void copyPadded_data();
    void copyPadded();
    void attributeBlockOfExample();
    void createBlockAddsDatabase();
    void removeBlock();
    void blockAlwaysEndsInDoubleNul_data();
    void blockAlwaysEndsInDoubleNul();

    void createListRemove_data();
    void createListRemove();
    void removeUnknownFails();
    void createRefusesBadValues_data();
    void createRefusesBadValues();
    void createdDataSourceOpens();
    void unknownDriverCreatesNothing();

    void setupRoutineIsTriedFirst_data();
    void setupRoutineIsTriedFirst();

private:
    QString sysPath(const QString &name) const { return m_dir.filePath(QStringLiteral("sys/") + name); }
    // Lies beside the sys folder and not in it, so a test can tell by the file alone whether a
    // data source was written for the user or for the system.
    QString userIni() const { return m_dir.filePath(QStringLiteral("user.ini")); }
    void writeFile(const QString &path, const QByteArray &text);
    QByteArray readFile(const QString &path);
    void registerDriver(const QByteArray &setupLibrary);
    QStringList dataSources();
    TExtProperties properties(const QString &name, const QString &file);

    // Deletes the folder and its files when the test object is destroyed, so the paths put into
    // ODBCSYSINI and ODBCINI hold for the whole run.
    QTemporaryDir m_dir;
};

// The pairs of the example data source, each followed by its NUL.
static const char kExample[] = "DSN=Parts1\0"
                               "DefaultDir=C:\\Data\\\0"
                               "DBQ=C:\\Data\\base.mdb\0"
                               "MaxBufferSize=2048\0"
                               "PageTimeout=5\0"
                               "MaxScanRows=8\0"
                               "Threads=10\0"
                               "UID=Admin\0";
// The explicit length keeps the inner NULs, where a plain char pointer would end after DSN=Parts1.
// Taking one off drops the literal's own closing NUL, so the array ends in the single NUL of the
// UID pair, 120 bytes in all.
static const QByteArray kExamplePairs(kExample, sizeof kExample - 1);

// Fills the text with NULs up to size, which must not be below the text's length: the 11 bytes of
// DSN=Parts1 with its NUL get 245 more to make 256.
static QByteArray padded(const QByteArray &text, int size)
{
    QByteArray block = text;
    block.append(size - text.size(), '\0');
    return block;
}

void TestOdbcEnvironment::initTestCase()
{
    testEnvironment();
    QVERIFY(m_dir.isValid());
    // The folder has to exist before init writes odbcinst.ini and odbc.ini into it, as opening a
    // file for writing creates no folders.
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("sys")));
    // unixODBC keeps the first ODBCSYSINI it reads, so both are set before any ODBC call.
    qputenv("ODBCSYSINI", QFile::encodeName(m_dir.filePath(QStringLiteral("sys"))));
    qputenv("ODBCINI", QFile::encodeName(userIni()));
    // Values inherited from the calling shell must not reach the tests; setupRoutineIsTriedFirst
    // sets both itself and clears them again.
    qunsetenv("TARVIN_FAKE_SETUP_LOG");
    qunsetenv("TARVIN_FAKE_SETUP_ANSWER");
}

// unixODBC keeps what it read from its files for 20 seconds, and forgets it all on any write
// through the installer; removing a section nobody has is such a write.
static void forgetCachedProfile()
{
    // The config mode belongs to the whole process, so it is saved here and put back at the end.
    // The initial value is what gets restored should the query leave the variable untouched.
    UWORD mode = ODBC_BOTH_DSN;
    SQLGetConfigMode(&mode);
    // Sends the dummy write to the user file, so the system odbc.ini is not involved.
    SQLSetConfigMode(ODBC_USER_DSN);
    // A null key name asks for the whole section to be removed; with no such section the file
    // keeps its data sources and just the cache is dropped.
    SQLWritePrivateProfileString("tarvin-no-such-section", nullptr, nullptr, "odbc.ini");
    SQLSetConfigMode(mode);
}

// Qt Test calls this before each data row too, so a data source left by one row, or by a test that
// failed half-way, is gone before the next begins.
void TestOdbcEnvironment::init()
{
    // Debian registers the driver with itself as set-up library, which offers no set-up routine.
    registerDriver("libsqlite3odbc.so");
    writeFile(sysPath(QStringLiteral("odbc.ini")), QByteArray());
    writeFile(userIni(), QByteArray());
    // Comes last, after both files are emptied; registerDriver has flushed already, but before
    // these two writes.
    forgetCachedProfile();
}

// Truncates, so the text replaces the file as a whole. The file is closed when the QFile leaves
// scope, which puts the bytes on disk before the driver manager looks. A failed open is recorded
// as a test failure, but QVERIFY2 returns from this helper alone and the calling test runs on.
void TestOdbcEnvironment::writeFile(const QString &path, const QByteArray &text)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    file.write(text);
}

// A file that can't be opened reads as empty, so a missing file and an empty one look alike to the
// caller.
QByteArray TestOdbcEnvironment::readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces odbcinst.ini with SQLite3 as the one registered driver. The Driver line stays the same
// and the Setup line varies, which decides whether a set-up routine can be found. The flush has to
// follow the write, or the former registration could still be served.
void TestOdbcEnvironment::registerDriver(const QByteArray &setupLibrary)
{
    writeFile(sysPath(QStringLiteral("odbcinst.ini")), "[SQLite3]\nDescription=SQLite3 ODBC Driver\n"
                                                       "Driver=libsqlite3odbc.so\nSetup=" +
                                                           setupLibrary + "\n");
    forgetCachedProfile();
}

// Takes a fresh environment for each call, so a list read after a change owes nothing to a handle
// opened before it.
QStringList TestOdbcEnvironment::dataSources()
{
    TODBCEnvironment env;
    QStringList names;
    env.ListDataSources(names);
    return names;
}

TExtProperties TestOdbcEnvironment::properties(const QString &name, const QString &file)
{
    TExtProperties p;
    p.DSN = name;
    p.DBQ = file;
    p.DefaultDir = QFileInfo(file).absolutePath() + QLatin1Char('/');
    return p;
}

// Stands in for the allocation of the environment handle and reports failure with a null handle,
// which a working driver manager can't be made to do on demand.
static bool failingAllocation(void **handle)
{
    *handle = nullptr;
    return false;
}

// If the constructor returned normally, message would stay empty and the comparison would fail, so
// the missing exception needs no check of its own.
void TestOdbcEnvironment::creationFailureIsRaised()
{
    QString message;
    try {
        TODBCEnvironment env(nullptr, failingAllocation);
    } catch (const TarvinError &e) {
        message = e.message();
    }
    QCOMPARE(message, QStringLiteral("Ошибка создания окружения ODBC"));
}

void TestOdbcEnvironment::noDataSourcesGivesEmptyList()
{
    TODBCEnvironment env;
    // Starts from a filled list to show that listing replaces the content even when there is
    // nothing to put in.
    QStringList names = {QStringLiteral("осталось от прошлого раза")};
    env.ListDataSources(names);
    QCOMPARE(names, QStringList());
}

void TestOdbcEnvironment::listsNames_data()
{
    QTest::addColumn<QByteArray>("userFile");
    QTest::addColumn<QByteArray>("systemFile");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("one user data source")
        << QByteArray("[Parts1]\nDriver=SQLite3\n") << QByteArray() << QStringList{"Parts1"};
    QTest::newRow("one system data source")
        << QByteArray() << QByteArray("[Shop]\nDriver=SQLite3\n") << QStringList{"Shop"};
    QTest::newRow("user and system alike") << QByteArray("[A]\nDriver=SQLite3\n[B]\nDriver=SQLite3\n")
                                           << QByteArray("[C]\nDriver=SQLite3\n") << QStringList{"A", "B", "C"};
    QTest::newRow("32 characters listed whole") << QByteArray("[abcdefghijklmnopqrstuvwxyz012345]\nDriver=SQLite3\n")
                                                << QByteArray() << QStringList{"abcdefghijklmnopqrstuvwxyz012345"};
    QTest::newRow("Cyrillic name") << QString("[Запчасти]\nDriver=SQLite3\n").toUtf8() << QByteArray()
                                   << QStringList{QStringLiteral("Запчасти")};
    // 64 bytes in the driver manager's UTF-8: the limit counts characters.
    const QString letters32 = QStringLiteral("АвтозапчастиМагазинНаЛеснойУлице");
    QTest::newRow("32 Cyrillic letters listed whole")
        << QString(u'[' + letters32 + QStringLiteral("]\nDriver=SQLite3\n")).toUtf8() << QByteArray()
        << QStringList{letters32};
}

void TestOdbcEnvironment::listsNames()
{
    QFETCH(QByteArray, userFile);
    QFETCH(QByteArray, systemFile);
    QFETCH(QStringList, expected);
    writeFile(userIni(), userFile);
    writeFile(sysPath(QStringLiteral("odbc.ini")), systemFile);

    // The order in which the driver manager names user and system sources is not part of the
    // check, hence the sort; the expected lists are written in sorted order.
    QStringList names = dataSources();
    names.sort();
    QCOMPARE(names, expected);
}

void TestOdbcEnvironment::missingEnvironmentLeavesListAlone()
{
    writeFile(userIni(), "[Parts1]\nDriver=SQLite3\n");
    QStringList names = {QStringLiteral("прежнее")};
    // Without an environment the list must stay as it was, unlike the case of a valid environment
    // with no data sources, which empties it.
    ListDataSources(nullptr, names);
    QCOMPARE(names, QStringList{QStringLiteral("прежнее")});
}

void TestOdbcEnvironment::namesAreCutOnlyBetweenCharacters_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");

    const QByteArray shop = QStringLiteral("Запчасти").toUtf8();
    QTest::newRow("whole name") << shop << QStringLiteral("Запчасти");
    // The name has 8 letters of two bytes each; 15 of the 16 bytes leave half of the last letter,
    // which is dropped whole, so 7 letters remain.
    QTest::newRow("last letter cut in its middle") << shop.left(shop.size() - 1) << QStringLiteral("Запчаст");
    QTest::newRow("three bytes of a four-byte character") << QByteArray("Parts\xF0\x9F\x94") << QStringLiteral("Parts");
    QTest::newRow("four-byte character whole") << QByteArray("Parts\xF0\x9F\x94\xA7") << QStringLiteral("Parts🔧");
    // The 66 bytes come out as 32 letters, 64 bytes: the limit counts characters here as well.
    QTest::newRow("33 letters keep 32") << QString(33, QChar(u'Ж')).toUtf8() << QString(32, QChar(u'Ж'));
    QTest::newRow("empty") << QByteArray() << QString();
}

void TestOdbcEnvironment::namesAreCutOnlyBetweenCharacters()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QCOMPARE(DataSourceNameFromBytes(bytes), name);
}

void TestOdbcEnvironment::copyPadded_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("short text padded with NUL") << 3 << QByteArray("ab") << QByteArray("ab\0\0", 4);
    QTest::newRow("text of n characters keeps its NUL") << 3 << QByteArray("abc") << QByteArray("abc\0", 4);
    // With n = 3 exactly four bytes are written, and a text of four or more fills them all, so the
    // result has no closing NUL. A reader must go by the length.
    QTest::newRow("longer text cut without NUL") << 3 << QByteArray("abcdef") << QByteArray("abcd");
    QTest::newRow("empty text") << 0 << QByteArray() << QByteArray("\0", 1);
}

void TestOdbcEnvironment::copyPadded()
{
    QFETCH(int, n);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);
    // A guard byte after the n + 1 bytes shows that nothing more is written.
    QByteArray buffer(n + 2, 'x');
    // The call inside this comparison fills the buffer that the next two lines inspect, so it has
    // to stay first.
    QCOMPARE(CopyPadded(buffer.data(), n, text), buffer.data());
    QCOMPARE(buffer.left(n + 1), expected);
    QCOMPARE(buffer.at(n + 1), 'x');
}

static TExtProperties exampleProperties()
{
    TExtProperties p;
    p.DSN = QStringLiteral("Parts1");
    p.DBQ = QStringLiteral("C:\\Data\\base.mdb");
    p.DefaultDir = QStringLiteral("C:\\Data\\");
    p.UID = QStringLiteral("Admin");
    return p;
}

// The pairs take 120 bytes and NULs fill the rest up to 256. The comparison is byte for byte, so
// the order of the pairs counts too.
void TestOdbcEnvironment::attributeBlockOfExample()
{
    const QByteArray block = OdbcAttributeBlock(DataSourcePairs(exampleProperties()));
    QCOMPARE(block.size(), 256);
    QCOMPARE(block, padded(kExamplePairs, 256));
}

void TestOdbcEnvironment::createBlockAddsDatabase()
{
    // The extra pair repeats the DBQ path under the key Database, after the UID pair. The length
    // 26 counts its 25 characters and one NUL; the literal's own closing NUL stays out.
    QCOMPARE(CreateDataSourceBlock(exampleProperties()),
             padded(kExamplePairs + QByteArray("Database=C:\\Data\\base.mdb\0", 26), 256));

    TExtProperties noUser = exampleProperties();
    noUser.UID.clear();
    // An empty user drops the pair altogether instead of leaving a bare UID= in the block.
    QVERIFY(!CreateDataSourceBlock(noUser).contains("UID="));
}

void TestOdbcEnvironment::removeBlock()
{
    QCOMPARE(RemoveDataSourceBlock(QStringLiteral("Parts1")), padded(QByteArray("DSN=Parts1\0", 11), 256));
}

void TestOdbcEnvironment::blockAlwaysEndsInDoubleNul_data()
{
    QTest::addColumn<int>("dirLength");
    QTest::addColumn<int>("fileLength");
    QTest::addColumn<int>("blockSize");

    // A data source "L" takes 81 bytes with its NULs besides the folder and the file path.
    QTest::newRow("fits with room") << 10 << 20 << 256;
    // 81 + 80 + 94 = 255 bytes of pairs, and the final NUL makes 256. One more character in the
    // path gives 257, so from there the block grows with its content and is neither cut nor
    // rounded up.
    QTest::newRow("last byte is the final NUL") << 80 << 94 << 256;
    QTest::newRow("one byte too long for 256") << 80 << 95 << 257;
    QTest::newRow("long path") << 300 << 310 << 81 + 300 + 310 + 1;
}

void TestOdbcEnvironment::blockAlwaysEndsInDoubleNul()
{
    QFETCH(int, dirLength);
    QFETCH(int, fileLength);
    QFETCH(int, blockSize);
    TExtProperties p;
    p.DSN = QStringLiteral("L");
    // The slash counts towards dirLength, so the folder is built one letter shorter.
    p.DefaultDir = QString(dirLength - 1, QLatin1Char('d')) + QLatin1Char('/');
    p.DBQ = QString(fileLength, QLatin1Char('f'));

    const QList<QByteArray> pairs = DataSourcePairs(p);
    const QByteArray block = OdbcAttributeBlock(pairs);
    QCOMPARE(block.size(), blockSize);
    QVERIFY(block.endsWith(QByteArray(2, '\0')));
    // Splitting the block must give back the same pairs, which shows that neither the padding nor
    // the double NUL yields an empty pair.
    QCOMPARE(OdbcAttributePairs(block), pairs);
}

void TestOdbcEnvironment::createListRemove_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("Cyrillic name") << QStringLiteral("Магазин");
    QTest::newRow("32 Cyrillic letters") << QStringLiteral("АвтозапчастиМагазинНаЛеснойУлице");
}

void TestOdbcEnvironment::createListRemove()
{
    QFETCH(QString, name);
    const QString database = m_dir.filePath(QStringLiteral("shop.db"));
    // The test doesn't make shop.db: registering a data source doesn't depend on the database file
    // being there.
    QVERIFY(CreateDataSource(properties(name, database)));
    QCOMPARE(dataSources(), QStringList{name});

    const QString user = QString::fromUtf8(readFile(userIni()));
    QVERIFY2(user.contains(QStringLiteral("Driver")) && user.contains(QStringLiteral("SQLite3")), qPrintable(user));
    QVERIFY2(user.contains(QStringLiteral("Database")) && user.contains(database), qPrintable(user));
    // The new data source belongs to the user, so the system file must stay empty.
    QVERIFY(readFile(sysPath(QStringLiteral("odbc.ini"))).trimmed().isEmpty());

    QVERIFY(RemoveDataSource(name));
    QCOMPARE(dataSources(), QStringList());
}

void TestOdbcEnvironment::removeUnknownFails()
{
    writeFile(userIni(), "[Other]\nDriver=SQLite3\n");
    QVERIFY(!RemoveDataSource(QStringLiteral("Parts1")));
    // A null name must fail as well and leave the other data source in place, as the list below
    // confirms.
    QVERIFY(!RemoveDataSource(QString()));
    QCOMPARE(dataSources(), QStringList{"Other"});
}

void TestOdbcEnvironment::createRefusesBadValues_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");

    const QString file = QStringLiteral("/tmp/shop.db");
    QTest::newRow("empty name") << QString() << file;
    QTest::newRow("name of 33 characters") << QString(33, QLatin1Char('n')) << file;
    QTest::newRow("name of 33 Cyrillic letters") << QString(33, QChar(u'ж')) << file;
    QTest::newRow("name with an exclamation mark") << QStringLiteral("Parts!") << file;
    QTest::newRow("name with a bracket") << QStringLiteral("Parts[1]") << file;
    // A line break in a name or path would end the line in the ini file, and what follows would be
    // read as a key or section of its own.
    QTest::newRow("name with a line break") << QStringLiteral("Parts\nDriver=x") << file;
    QTest::newRow("path with a line break") << QStringLiteral("Parts1") << QStringLiteral("/tmp/a\n[Evil]");
}

void TestOdbcEnvironment::createRefusesBadValues()
{
    QFETCH(QString, name);
    QFETCH(QString, file);
    QVERIFY(!CreateDataSource(properties(name, file)));
    // The return value alone wouldn't show a half-written section, so the list is checked too.
    QCOMPARE(dataSources(), QStringList());
}

void TestOdbcEnvironment::createdDataSourceOpens()
{
    const QString database = m_dir.filePath(QStringLiteral("opens.db"));
    {
        // Qt's own SQLite driver makes the file, so the row read back later through ODBC comes
        // from a database the code under test had no part in.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
        db.setDatabaseName(database);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE t (id INTEGER, name TEXT)")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO t VALUES (7, 'seven')")));
        db.close();
    }
    // The inner block has destroyed the database and query objects by now; Qt wants no copies of a
    // connection left when it is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("make"));

    QVERIFY(CreateDataSource(properties(QStringLiteral("OpensTest"), database)));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("odbc"));
        // Qt's driver itself puts "DSN=" in front of a name without DRIVER= or SERVER=.
        db.setDatabaseName(QStringLiteral("OpensTest"));
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        QSqlQuery q(db);
        QVERIFY2(q.exec(QStringLiteral("SELECT id, name FROM t")), qPrintable(q.lastError().text()));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 7);
        QCOMPARE(q.value(1).toString(), QStringLiteral("seven"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("odbc"));
    QVERIFY(RemoveDataSource(QStringLiteral("OpensTest")));
}

void TestOdbcEnvironment::unknownDriverCreatesNothing()
{
    // Makes sure the check answers yes with the usual registration; otherwise the no further down
    // would prove nothing.
    QVERIFY(OdbcDriverInstalled(OdbcDriverName));
    writeFile(sysPath(QStringLiteral("odbcinst.ini")), "[PostgreSQL Unicode]\nDriver=psqlodbcw.so\n");
    // The line above has just read odbcinst.ini, so without this the cached SQLite3 entry would
    // still be found.
    forgetCachedProfile();
    QVERIFY(!OdbcDriverInstalled(OdbcDriverName));
    QVERIFY(!CreateDataSource(properties(QStringLiteral("Parts1"), m_dir.filePath(QStringLiteral("shop.db")))));
    QCOMPARE(dataSources(), QStringList());
}

void TestOdbcEnvironment::setupRoutineIsTriedFirst_data()
{
    QTest::addColumn<bool>("routineAnswers");
    QTest::addColumn<bool>("remove");

    QTest::newRow("routine adds") << true << false;
    QTest::newRow("routine refuses to add") << false << false;
    QTest::newRow("routine removes") << true << true;
    QTest::newRow("routine refuses to remove") << false << true;
}

void TestOdbcEnvironment::setupRoutineIsTriedFirst()
{
    QFETCH(bool, routineAnswers);
    QFETCH(bool, remove);
    registerDriver(ODBC_FAKE_SETUP_PATH);
    const QString log = m_dir.filePath(QStringLiteral("setup.log"));
    // The rows share one log path, and a log left by the row before would pass for a call that
    // never came.
    QFile::remove(log);
    qputenv("TARVIN_FAKE_SETUP_LOG", QFile::encodeName(log));
    qputenv("TARVIN_FAKE_SETUP_ANSWER", routineAnswers ? "1" : "0");
    // Parts1 is in the file from the start, so either a direct removal or a direct creation would
    // change the text compared at the end.
    writeFile(userIni(), "[Parts1]\nDriver=SQLite3\n");

    const TExtProperties p = exampleProperties();
    const bool result = remove ? RemoveDataSource(p.DSN) : CreateDataSource(p);
    // Cleared before the first comparison, since a failing QCOMPARE leaves the function at once
    // and the variables would stay set for later tests.
    qunsetenv("TARVIN_FAKE_SETUP_LOG");
    qunsetenv("TARVIN_FAKE_SETUP_ANSWER");

    QCOMPARE(result, routineAnswers);
    // The routine got the block as it is, through its double NUL ...
    const QByteArray block = remove ? RemoveDataSourceBlock(p.DSN) : CreateDataSourceBlock(p);
    // The expected log starts with the request number on a line of its own, 1 for adding and 3 for
    // removing. The block follows up to its first double NUL, without the padding: removing Parts1
    // gives 12 bytes, the 11 of the pair and one more NUL.
    const QByteArray request = remove ? "3\n" : "1\n";
    QCOMPARE(readFile(log), request + block.left(block.indexOf(QByteArray(2, '\0')) + 2));
    // ... and its answer stands: the profile is not written behind its back.
    QCOMPARE(readFile(userIni()), QByteArray("[Parts1]\nDriver=SQLite3\n"));
}

QTEST_MAIN(TestOdbcEnvironment)
#include "tst_odbc_environment.moc"
