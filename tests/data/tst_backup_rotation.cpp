/*
 * Checks which dated copies of a database are kept and how the copy of the day is made. The first
 * three tests give BackupRotation names, paths and dates and touch no disk. The last one runs
 * DailyBackup in a temporary folder, with a real SQLite database and twenty older copies. The rule
 * behind the expected lists is that the fourteen newest copies up to today stay, as does the
 * earliest copy of each month, and the rest go.
 */
#include "data/copies/backup_rotation.h"
#include "data/copies/daily_backup.h"
#include "data/copies/sqlite_backup.h"
#include "data/sqlite/sqlite_file.h"
#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Which dated copies of a database stay, and the copy of the day made beside it.
class TestBackupRotation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { testEnvironment(); }
    // Qt Test calls a slot ending in _data first and then runs the slot of the plain name once for
    // each row.
    void namesCarryTheDatabaseAndTheDay_data();
    void namesCarryTheDatabaseAndTheDay();
    void folderIsBesideTheDatabaseUnlessSet_data();
    void folderIsBesideTheDatabaseUnlessSet();
    void keepsFourteenCopiesAndTheFirstOfEachMonth_data();
    void keepsFourteenCopiesAndTheFirstOfEachMonth();
    void copyOfTheDayIsMadeOnceAndOldOnesGo();
};

namespace {

// Never opened: copiesToRemove is handed the path and a list of names, and the "shop" in it
// decides which names count.
const QString Database = QStringLiteral("/srv/shop.db");

// Must spell names as BackupRotation::copyName does for Database: 2026-12-19 gives
// shop-2026-12-19.db.
QString named(const QString &day)
{
    return QStringLiteral("shop-") + day + QStringLiteral(".db");
}

// The copies of every day from first to last, both included.
QStringList days(const QString &first, const QString &last)
{
    // Days are added on the calendar, so a range may cross a month: 2026-11-29 to 2026-12-01 gives
    // three names. A first day after the last gives an empty list.
    QStringList names;
    for (QDate d = QDate::fromString(first, Qt::ISODate); d <= QDate::fromString(last, Qt::ISODate); d = d.addDays(1))
        names << named(d.toString(Qt::ISODate));
    return names;
}

} // namespace

void TestBackupRotation::namesCarryTheDatabaseAndTheDay_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QDate>("day");
    // Qt Test stores a plain literal as a QString, which matches the columns declared above.
    QTest::newRow("a copy") << "/srv/shop.db"
                            << "shop-2026-12-19.db" << QDate(2026, 12, 19);
    // Without a suffix of its own the database still gets copies that end in .db.
    QTest::newRow("a database without suffix") << "/srv/магазин"
                                               << "магазин-2026-01-01.db" << QDate(2026, 1, 1);
    // An invalid QDate marks a name that is no copy of this database. Here "shop" is merely the
    // start of "shop2", which must not be enough.
    QTest::newRow("a copy of another database") << "/srv/shop.db"
                                                << "shop2-2026-12-19.db" << QDate();
    QTest::newRow("its checksum") << "/srv/shop.db"
                                  << "shop-2026-12-19.db.sha256" << QDate();
    // Month and day need two digits; otherwise one day could have several names.
    QTest::newRow("a day spelt otherwise") << "/srv/shop.db"
                                           << "shop-2026-1-19.db" << QDate();
    QTest::newRow("no such day") << "/srv/shop.db"
                                 << "shop-2026-02-30.db" << QDate();
    QTest::newRow("a copy being made") << "/srv/shop.db"
                                       << "shop-2026-12-19.db.partial" << QDate();
}

void TestBackupRotation::namesCarryTheDatabaseAndTheDay()
{
    QFETCH(QString, database);
    QFETCH(QString, fileName);
    QFETCH(QDate, day);
    QCOMPARE(BackupRotation::copyDay(database, fileName), day);
    // The way back from day to name is checked for real copies only, as the other rows have no day
    // to build a name from.
    if (day.isValid())
        QCOMPARE(BackupRotation::copyName(database, day), fileName);
}

void TestBackupRotation::folderIsBesideTheDatabaseUnlessSet_data()
{
    QTest::addColumn<QString>("configured");
    QTest::addColumn<QString>("folder");
    QTest::newRow("not set") << ""
                             << "/srv/store/backups";
    // Blanks alone count as not set, and the folder is then "backups" beside the database.
    QTest::newRow("blank") << "  "
                           << "/srv/store/backups";
    QTest::newRow("absolute") << "/mnt/usb/копии"
                              << "/mnt/usb/копии";
    // Taken from the folder of the database, not the working folder: /srv/store and ../copies give
    // /srv/copies.
    QTest::newRow("relative to the database") << "../copies"
                                              << "/srv/copies";
}

void TestBackupRotation::folderIsBesideTheDatabaseUnlessSet()
{
    QFETCH(QString, configured);
    QFETCH(QString, folder);
    QCOMPARE(BackupRotation::folderFor(QStringLiteral("/srv/store/shop.db"), configured), folder);
}

void TestBackupRotation::keepsFourteenCopiesAndTheFirstOfEachMonth_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QStringList>("removed");

    QTest::newRow("fewer than fourteen: all stay")
        << days("2026-12-10", "2026-12-19") << QDate(2026, 12, 19) << QStringList();
    QTest::newRow("fourteen: all stay") << days("2026-12-06", "2026-12-19") << QDate(2026, 12, 19) << QStringList();
    // The newest fourteen are the 2nd to the 15th; the 1st falls outside them and stays as the
    // first copy of December.
    QTest::newRow("fifteen in one month: the oldest is the month's first and stays")
        << days("2026-12-01", "2026-12-15") << QDate(2026, 12, 15) << QStringList();
    // Ten copies of December and November 27 to 30 make fourteen. Of the seven left, November 20
    // is the month's earliest, so the 21st to the 26th go.
    QTest::newRow("three weeks over two months: November's first copy stays")
        << days("2026-11-20", "2026-12-10") << QDate(2026, 12, 10) << days("2026-11-21", "2026-11-26");
    QTest::newRow("a year of firsts stays")
        << (QStringList{named("2026-01-01"), named("2026-02-01"), named("2026-03-01"), named("2026-03-02")} +
            days("2026-12-01", "2026-12-19"))
        << QDate(2026, 12, 19) << (QStringList{named("2026-03-02")} + days("2026-12-02", "2026-12-05"));
    // The first copy of a month need not be from its first day: May 4 stays and May 5 goes, while
    // June 2 is the only copy of June.
    QTest::newRow("a month closed on its first day keeps its first copy")
        << (QStringList{named("2026-05-04"), named("2026-05-05"), named("2026-06-02")} +
            days("2026-12-06", "2026-12-19"))
        << QDate(2026, 12, 19) << QStringList{named("2026-05-05")};
    // Sixteen copies on every second day: the newest fourteen reach back to December 5, December 1
    // is the month's first, and December 3 alone goes.
    QTest::newRow("days without copies: fourteen copies, not fourteen days")
        << QStringList{named("2026-12-01"), named("2026-12-03"), named("2026-12-05"), named("2026-12-07"),
                       named("2026-12-09"), named("2026-12-11"), named("2026-12-13"), named("2026-12-15"),
                       named("2026-12-17"), named("2026-12-19"), named("2026-12-21"), named("2026-12-23"),
                       named("2026-12-25"), named("2026-12-27"), named("2026-12-29"), named("2026-12-31")}
        << QDate(2026, 12, 31) << QStringList{named("2026-12-03")};
    // The twenty copies dated after today are neither counted among the fourteen nor removed;
    // counting them would have pushed out all of December but its first.
    QTest::newRow("copies from a clock set ahead push out no copy of today")
        << (days("2027-06-01", "2027-06-20") + days("2026-12-01", "2026-12-19")) << QDate(2026, 12, 19)
        << days("2026-12-02", "2026-12-05");
    QTest::newRow("other files and other databases are never named")
        << (days("2026-11-01", "2026-12-19") + QStringList{"shop-2026-11-05.db.sha256", "other-2026-11-05.db",
                                                           "shop-2026-11-5.db", "notes.txt", "shop.db",
                                                           "shop-2026-11-05.db.partial"})
        << QDate(2026, 12, 19) << days("2026-11-02", "2026-11-30") + days("2026-12-02", "2026-12-05");
}

void TestBackupRotation::keepsFourteenCopiesAndTheFirstOfEachMonth()
{
    QFETCH(QStringList, files);
    QFETCH(QDate, today);
    QFETCH(QStringList, removed);
    // The order of the result is left open, so both lists are sorted. Duplicates are taken out of
    // the expected list only, so a name returned twice fails.
    QStringList got = BackupRotation::copiesToRemove(Database, files, today);
    QStringList expected = removed;
    got.sort();
    expected.sort();
    expected.removeDuplicates();
    QCOMPARE(got, expected);
}

void TestBackupRotation::copyOfTheDayIsMadeOnceAndOldOnesGo()
{
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("shop.db"));
    {
        SqliteFile db(database, SqliteFile::Mode::Create);
        // The mode is stored in the database file and lasts beyond this connection. The block ends
        // the connection before the copy is made.
        db.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        db.exec(QStringLiteral("CREATE TABLE t (x)"));
        db.exec(QStringLiteral("INSERT INTO t VALUES (1)"));
    }
    const QString folder = dir.filePath(QStringLiteral("backups"));
    QVERIFY(QDir().mkpath(folder));
    // Copies of twenty days before, each with its checksum.
    for (const QString &name : days("2026-11-29", "2026-12-18")) {
        // Empty files will do, because the rotation goes by name; opening them for writing creates
        // them.
        QFile(QDir(folder).filePath(name)).open(QIODevice::WriteOnly);
        QFile(checksumFileOf(QDir(folder).filePath(name))).open(QIODevice::WriteOnly);
    }
    const QDate today(2026, 12, 19);
    const DailyBackup::Result made = DailyBackup::makeTodaysCopy(database, folder, today, false);
    QCOMPARE(made.kind, DailyBackup::Result::Kind::Made);
    QCOMPARE(made.copy, QDir(folder).filePath(QStringLiteral("shop-2026-12-19.db")));
    QVERIFY(checkSqliteCopy(made.copy).ok());
    // Kept: November's first copy, December's first, and the fourteen newest.
    QStringList left = QDir(folder).entryList({QStringLiteral("*.db")}, QDir::Files);
    // entryList sorts by name, which for these dates is also the order of time. Of 21 copies 16
    // stay, and the pattern leaves the .sha256 files out.
    QCOMPARE(left,
             QStringList{named("2026-11-29")} + QStringList{named("2026-12-01")} + days("2026-12-06", "2026-12-19"));
    // As many checksums as copies: the new copy has brought its own, and each removed copy has
    // taken its checksum along.
    QCOMPARE(QDir(folder).entryList({QStringLiteral("*.sha256")}, QDir::Files).size(), left.size());
    // Compared without sorting, so the removed names have to come oldest first.
    QCOMPARE(made.removed, QStringList{named("2026-11-30")} + days("2026-12-02", "2026-12-05"));

    // The second login of the day finds the copy there and leaves it.
    const QDateTime written = QFileInfo(made.copy).lastModified();
    const DailyBackup::Result again = DailyBackup::makeTodaysCopy(database, folder, today, false);
    // An unchanged time of writing shows that the second call did not make the copy again.
    QCOMPARE(again.kind, DailyBackup::Result::Kind::AlreadyMade);
    QCOMPARE(QFileInfo(made.copy).lastModified(), written);
    QCOMPARE(DailyBackup::lastGoodCopy(database, folder), written);
}

QTEST_GUILESS_MAIN(TestBackupRotation)
#include "tst_backup_rotation.moc"
