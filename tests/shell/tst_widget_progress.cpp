/*
 * Runs timed loops under a Progress::Task and watches, from a callback at each step, whether the
 * reporter has a dialog on screen. One reporter, m_progress, is installed before the first test
 * and taken out after the last, so the tests share it and each relies on the one before having
 * left no dialog behind. The cases differ in how long the work lasts, whether it may be cancelled
 * and whether a transaction is open around it.
 */
#include "core/pause.h"
#include "core/progress.h"
#include "core/session_state.h"
#include "data/connection/db_connection.h"
#include "shell/widget_progress.h"
#include "test_database.h"
#include "test_env.h"

#include <QElapsedTimer>
#include <QProgressDialog>
#include <QPushButton>
#include <QtTest>

// The progress dialog of the program: nothing for quick work, the dialog with its cancel for long work.
class TestWidgetProgress : public QObject
{
    Q_OBJECT
    WidgetProgress m_progress;

    // Work of 1000 steps that takes about ms milliseconds; returns whether it was cancelled.
    bool work(int ms, bool cancellable, const std::function<void(int step)> &meanwhile = {})
    {
        Progress::Task task(QStringLiteral("Проверка остатков товара…"), 1000, cancellable);
        QElapsedTimer t;
        t.start();
        for (int step = 1; step <= 1000; ++step) {
            // Paces the steps evenly: with ms = 3000, step 600 is not passed before 1800 ms. The
            // wait sleeps and handles no events itself.
            while (t.elapsed() < qint64(ms) * step / 1000)
                QThread::usleep(200);
            // Called before advance(), so a click made in the callback can already end the work at
            // the same step.
            if (meanwhile)
                meanwhile(step);
            if (!task.advance(step))
                return true;
        }
        return false;
    }

private slots:
    void init() { SKIP_ROWS_OF_UNAVAILABLE_ENGINES(); }
    void initTestCase()
    {
        testEnvironment();
        Progress::setReporter(&m_progress);
    }
    // The reporter is a member of this object, so it is taken out before the object goes.
    void cleanupTestCase() { Progress::setReporter(nullptr); }

    void quickWorkShowsNothing()
    {
        bool shown = false;
        QVERIFY(
            !work(200, true, [&](int) { shown = shown || (m_progress.dialog() && m_progress.dialog()->isVisible()); }));
        QVERIFY(!shown);
        QVERIFY(!m_progress.dialog());
    }

    void longWorkShowsTheDialogAndCanBeCancelled()
    {
        bool shown = false;
        const bool cancelled = work(3000, true, [&](int step) {
            QProgressDialog *d = m_progress.dialog();
            if (d && d->isVisible()) {
                shown = true;
                QCOMPARE(d->labelText(), QStringLiteral("Проверка остатков товара…"));
                QVERIFY(d->value() > 0);
                // Past 1800 of the 3000 ms: the dialog has been up for a while, and enough steps
                // remain for the click to stop the loop. A failed check in here leaves only the
                // lambda; the work goes on.
                if (step > 600) {
                    auto *cancel = d->findChild<QPushButton *>();
                    QVERIFY(cancel);
                    QCOMPARE(cancel->text(), QStringLiteral("Отмена"));
                    cancel->click();
                }
            }
        });
        QVERIFY(shown);
        QVERIFY(cancelled);
        QVERIFY(!m_progress.dialog());
    }

    void workThatCannotStopHasNoCancel()
    {
        bool shown = false;
        QVERIFY(!work(1500, false, [&](int step) {
            QProgressDialog *d = m_progress.dialog();
            if (d && d->isVisible()) {
                shown = true;
                QVERIFY(!d->findChild<QPushButton *>() || !d->findChild<QPushButton *>()->isVisible());
                // Step 900 comes at about 1350 ms; the last hundred steps would show it if Escape
                // cancelled the work.
                if (step == 900)
                    QTest::keyClick(d, Qt::Key_Escape);
            }
        }));
        QVERIFY(shown);
    }

    // Long work inside a write's transaction brings no dialog up and runs no event loop: a timer due
    // meanwhile waits for the commit, and the work goes on to its end.
    void workInsideATransactionRunsNoEvents_data() { TestDatabase::addEngineRows(); }
    void workInsideATransactionRunsNoEvents()
    {
        QFETCH(QString, engine);
        SessionState.CurrentConnection = sessionConnection(TestDatabase::create(engine));
        bool shown = false;
        bool timerRan = false;
        bool timerRanInside = false;
        {
            // The inner scope ends the transaction before the connection is reset below.
            DbTransaction transaction(*SessionState.CurrentConnection);
            QTimer::singleShot(0, [&] { timerRan = true; });
            QVERIFY(!work(1500, true, [&](int) {
                shown = shown || (m_progress.dialog() && m_progress.dialog()->isVisible());
                timerRanInside = timerRanInside || timerRan;
            }));
            transaction.commit();
        }
        SessionState.CurrentConnection.reset();
        QVERIFY(!shown);
        QVERIFY(!timerRanInside);
        // Only now does an event loop run, which proves that the timer was held up and not lost.
        QTRY_VERIFY(timerRan);
    }
};

QTEST_MAIN(TestWidgetProgress)
#include "tst_widget_progress.moc"
