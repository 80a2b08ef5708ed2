// An administrator's login, from pressing "Принять" in the login dialog to a usable main window, on a
// SQLite catalogue of 1 000 articles and on one of 1 000 000 (each with a delivery and a sale). The
// login's work besides its own statements (the copy of the day, the check of the stock counters)
// may go on beside a usable window; what the user waits for is timed. The last line is the ratio
// of the large catalogue's login to the small one's, each the median of its runs.
//
//   build/bench_login [large articles]      (BENCH_SMOKE: 1 000 and 3 000 articles, one run)

#include "bench_ratio.h"
#include "bench_smoke.h"
#include "core/session_state.h"
#include "core/user_prompt.h"
#include "data/schema/schema.h"
#include "data/sqlite/sqlite_file.h"
#include "scripted_prompt.h"
#include "shell/login_dialog.h"
#include "shell/main_window.h"
#include "shell/session_backup.h"
#include "shell/session_login.h"
#include "shell/startup.h"
#include "shell/stock_check_at_login.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

namespace {

const int Runs = fullOrSmoke(7, 1);

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

QString makeCatalogue(const QTemporaryDir &dir, int articles)
{
    const QString file = dir.filePath(QStringLiteral("shop-%1.db").arg(articles));
    createSqliteDatabase(file);
    SqliteFile db(file, SqliteFile::Mode::ReadWrite);
    const QString series =
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ").arg(articles);
    db.runScript(series +
                 QStringLiteral("INSERT INTO \"товар\" (id, named, n1, price, \"in\", \"out\", remainder) "
                                "SELECT i, 'Товар ' || i, 'N-' || i, 100.0, 5, 1, 4 FROM n;\n") +
                 series +
                 QStringLiteral("INSERT INTO \"приход\" (id_goods, quantity, price, date) SELECT i, 5, 1.0, "
                                "'2024-01-05' FROM n;\n") +
                 series +
                 QStringLiteral("INSERT INTO \"уход\" (id_goods, quantity, price, date) SELECT i, 1, 1.0, "
                                "'2024-02-01' FROM n;\nANALYZE;\n"));
    return sqliteConnectionString(file);
}

// One login with the password (typed twice for the first one); the time until the window is usable.
double loginMs(ProgramWindows &w, const QString &cs, bool first)
{
    ScriptedPrompt prompt;
    QElapsedTimer timer;
    prompt.answerDialog([&](QDialog *d) {
        auto *login = static_cast<TFLogin *>(d);
        login->edPassword->setText(QStringLiteral("пароль"));
        login->edPassword_new->setText(first ? QStringLiteral("пароль") : QString());
        login->cbNew->setChecked(true);
        login->cbConnectionString->setChecked(true);
        login->edConnectionString->setText(cs);
        timer.start();
        return login->btOkClick() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    w.main->ALogin->trigger();
    const double ms = timer.nsecsElapsed() / 1e6;
    if (!SessionState.IsAdministrator)
        qFatal("the login was not an administrator's");
    // What goes on beside the window ends before the next run.
    while (w.session->backup()->busy() || w.session->stockCheck()->busy())
        QTest::qWait(10);
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    qputenv("TARVIN_SETTINGS", dir.filePath(QStringLiteral("tarvin.reg")).toUtf8());
    qputenv("TARVIN_PAUSE_SCALE", "0");
    QApplication app(argc, argv);
    const int large = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : fullOrSmoke(1000000, 3000);
    const int small = 1000;
    out() << "filling " << small << " and " << large << " articles…\n";
    out().flush();
    const QString smallCs = makeCatalogue(dir, small);
    const QString largeCs = makeCatalogue(dir, large);

    std::unique_ptr<ProgramWindows> w = createProgramWindows();
    w->main->resize(1000, 700);
    w->main->show();
    loginMs(*w, smallCs, true); // sets the administrator's password
    loginMs(*w, largeCs, false);
    RunRatios ratios;
    QList<double> smallMs, largeMs;
    for (int r = 0; r < Runs; ++r) {
        const double a = loginMs(*w, smallCs, false);
        const double b = loginMs(*w, largeCs, false);
        smallMs << a;
        largeMs << b;
        ratios.add(b, a);
    }
    out() << "administrator login at " << small << ": " << QString::number(RunRatios::median(smallMs), 'f', 1)
          << " ms\nadministrator login at " << large << ": " << QString::number(RunRatios::median(largeMs), 'f', 1)
          << " ms\nratio administrator login at " << large << " / at " << small << " articles: " << ratios.text()
          << "\n";
    w.reset();
    SessionState = SessionStateData();
    return 0;
}
