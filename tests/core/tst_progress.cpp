/*
 * Checks how a running task reports its progress and learns that it should stop. A Progress::Task
 * begins when constructed and ends with its scope; a RecordingProgress created before it notes the
 * calls and, through cancelAfter, plays the user who cancels. The last test follows a cancel up to
 * the command guard.
 */
#include "core/command_guard.h"
#include "core/progress.h"
#include "recording_progress.h"
#include "scripted_prompt.h"
#include "test_env.h"

#include <QTest>

class TestProgress : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { testEnvironment(); }

    void withoutAReporterNothingCancels()
    {
        Progress::Task task(QStringLiteral("Работа"), 10);
        QVERIFY(task.advance(5));
        QVERIFY(!task.cancelled());
    }

    void onlyTheOutermostTaskIsShown()
    {
        RecordingProgress progress;
        {
            Progress::Task outer(QStringLiteral("Внешняя"), 2);
            {
                Progress::Task inner(QStringLiteral("Внутренняя"), 100);
                inner.advance(50);
            }
            outer.advance(1);
        }
        QCOMPARE(progress.begun.size(), 1);
        QCOMPARE(progress.begun.first().text, QStringLiteral("Внешняя"));
        // The inner task's 50 is missing here, and it adds nothing to begun or ended either.
        QCOMPARE(progress.advances, QList<qint64>({1}));
        QCOMPARE(progress.ended, 1);
    }

    void anInnerTaskHearsTheCancel()
    {
        RecordingProgress progress;
        progress.cancelAfter = 0;
        Progress::Task outer(QStringLiteral("Внешняя"), 2);
        Progress::Task inner(QStringLiteral("Внутренняя"), 100);
        // The inner task is not shown, yet its very first advance returns false, since cancelAfter
        // is 0.
        QVERIFY(!inner.advance(1));
        QVERIFY_THROWS_EXCEPTION(Progress::Cancelled, inner.advanceOrThrow(2));
    }

    void workThatCannotStopIsNeverCancelled()
    {
        RecordingProgress progress;
        progress.cancelAfter = 0;
        // The final false makes the task uncancellable, so advance() stays true although the
        // reporter would cancel at once.
        Progress::Task task(QStringLiteral("Запись"), 3, false);
        QVERIFY(task.advance(1));
        QVERIFY(!task.cancelled());
        QVERIFY(!progress.begun.first().cancellable);
    }

    // The backup of a file learns its size as it goes: the callback passes the total on.
    void callbackForAHelper()
    {
        RecordingProgress progress;
        Progress::Task task(QStringLiteral("Копия"), 0);
        const auto callback = Progress::callbackFor(task);
        QVERIFY(callback(10, 100));
        // The total is still 100, so this call begins nothing new.
        QVERIFY(callback(100, 100));
        QCOMPARE(progress.begun.size(), 2); // the unknown total, then 100
        QCOMPARE(progress.begun.last().total, 100);
        QCOMPARE(progress.advances, QList<qint64>({10, 100}));
        // Two advances are already recorded, so the third is refused.
        progress.cancelAfter = 2;
        QVERIFY(!callback(100, 100));
    }

    void advancesStayWithinTheTotal()
    {
        RecordingProgress progress;
        Progress::Task task(QStringLiteral("Работа"), 10);
        task.advance(15);
        task.advance(-1);
        // Values are held between 0 and the total of 10: 15 becomes 10 and -1 becomes 0.
        QCOMPARE(progress.advances, QList<qint64>({10, 0}));
    }

    // The user stopped the work: the command ends without an error box.
    void theCommandGuardShowsNothingForACancel()
    {
        ScriptedPrompt prompt;
        // The guard still returns false, so the caller can tell that the command did not finish.
        QVERIFY(!runGuarded([] { throw Progress::Cancelled(); }));
        QVERIFY(prompt.shown.isEmpty());
    }
};

QTEST_MAIN(TestProgress)
#include "tst_progress.moc"
