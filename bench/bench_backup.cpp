// tarvin-db --backup of a large SQLite database, against what one would do by hand with the sqlite3
// shell: its .backup, PRAGMA integrity_check of the copy and sha256sum of it. Each run times both
// sides once, taking turns at going first; the last line is the median ratio.
//
//   build/bench_backup [articles]      (BENCH_SMOKE: 1 000 articles, one run)

#include "bench_ratio.h"
#include "bench_smoke.h"
#include "data/schema/schema.h"
#include "data/sqlite/sqlite_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// Nine runs in full and one in smoke. The loop in main gives the first turn to the tool on even
// runs, so it leads in five of nine, and the single smoke run starts with the tool.
const int Runs = fullOrSmoke(9, 1);

QTextStream &out()
{
    // Built on the first call and then shared, so text from different callers stays in order in
    // one buffer.
    static QTextStream stream(stdout);
    return stream;
}

// Every article with two deliveries and three sales, and a name long enough to fill pages.
void fill(const QString &file, int articles)
{
    SqliteFile db(file, SqliteFile::Mode::ReadWrite);
    // Ends without a semicolon because it heads each INSERT in turn: a WITH clause is visible only
    // to the statement it belongs to. The row 1 is produced before the WHERE is tested, so a count
    // of 0 still gives one article.
    const QString series =
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ").arg(articles);
    // The figures agree with each other: deliveries of 6 and 4 make the 10 in "in", three sales of
    // 1 make the 3 in "out", and 7 remain. The id is set to i so that the movements can refer to
    // it.
    db.runScript(series +
                 QStringLiteral("INSERT INTO \"товар\" (id, named, n1, price, \"in\", \"out\", remainder) "
                                "SELECT i, 'Колодки тормозные передние, комплект ' || i, 'N-' || i, 100.0, 10, 3, 7 "
                                "FROM n;\n") +
                 series +
                 QStringLiteral("INSERT INTO \"приход\" (id_goods, quantity, price, date) SELECT i, 6, 1.0, "
                                "'2024-01-05' FROM n UNION ALL SELECT i, 4, 1.0, '2024-01-09' FROM n;\n") +
                 series +
                 QStringLiteral("INSERT INTO \"уход\" (id_goods, quantity, price, date) SELECT i, 1, 1.0, '2024-02-01' "
                                "FROM n UNION ALL SELECT i, 1, 1.0, '2024-02-02' FROM n UNION ALL "
                                "SELECT i, 1, 1.0, '2024-02-03' FROM n;\n"));
}

// True only when the program started, ended by itself and returned 0. It waits without a time
// limit, since a large copy may take long. Standard output is discarded, while errors still reach
// the console.
bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Leaves nothing of the previous copy, so each timing starts from the same state. A file that is
// not there makes remove return false, which is ignored.
void removeCopy(const QString &copy)
{
    for (const char *suffix : {"", ".sha256", "-journal", "-wal", "-shm"})
        QFile::remove(copy + QLatin1String(suffix));
}

// Wall time in milliseconds, with the start of the process included. The old copy is removed
// before the clock starts.
double toolMs(const QString &database, const QString &copy)
{
    removeCopy(copy);
    QElapsedTimer t;
    t.start();
    if (!run(QStringLiteral(TARVIN_DB), {QStringLiteral("--backup"), database, copy}))
        qFatal("tarvin-db --backup failed");
    return t.nsecsElapsed() / 1e6;
}

// The three programs run one after another under one clock, so three process starts are counted.
// The checks need the finished copy, and the first failure ends the benchmark.
double shellMs(const QString &database, const QString &copy)
{
    removeCopy(copy);
    QElapsedTimer t;
    t.start();
    if (!run(QStringLiteral("sqlite3"), {database, QStringLiteral(".backup '%1'").arg(copy)}) ||
        !run(QStringLiteral("sqlite3"), {copy, QStringLiteral("PRAGMA integrity_check")}) ||
        !run(QStringLiteral("sha256sum"), {copy}))
        qFatal("the sqlite3 shell's backup failed");
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int articles = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : fullOrSmoke(200000, 1000);
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("shop.db"));
    createSqliteDatabase(database);
    fill(database, articles);
    // Two deliveries and three sales make five movements an article: 200 000 articles give 1 000
    // 000.
    out() << articles << " articles, " << articles * 5 << " movements, "
          << QString::number(QFileInfo(database).size() / 1048576.0, 'f', 1) << " MB\n";
    out().flush();
    const QString copy = dir.filePath(QStringLiteral("copy.db"));
    toolMs(database, copy); // both sides once, for the page cache
    shellMs(database, copy);
    RunRatios ratios;
    QList<double> tool, shell;
    for (int r = 0; r < Runs; ++r) {
        double a = 0, b = 0;
        if (r % 2 == 0) {
            a = toolMs(database, copy);
            b = shellMs(database, copy);
        } else {
            b = shellMs(database, copy);
            a = toolMs(database, copy);
        }
        tool << a;
        shell << b;
        ratios.add(a, b);
    }
    // These medians are taken for each side separately, so their quotient can differ from the
    // ratio below, which is built from the pairs of each run.
    out() << "tarvin-db --backup: " << QString::number(RunRatios::median(tool), 'f', 0) << " ms\n"
          << "sqlite3 .backup + integrity_check + sha256sum: " << QString::number(RunRatios::median(shell), 'f', 0)
          << " ms\n"
          << "ratio backup / sqlite3 shell: " << ratios.text() << "\n";
    return 0;
}
