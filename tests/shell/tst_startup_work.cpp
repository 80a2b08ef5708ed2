#include "controls/data_module.h"
#include "core/session_state.h"
#include "printing/form_income_print.h"
#include "printing/form_preview_tags.h"
#include "printing/printer_page.h"
#include "shell/main_window.h"
#include "shell/startup.h"
#include "test_env.h"

#include <QAction>
#include <QtTest>

// Start-up shows the main window and nothing else: the windows made with it leave the printer
// (and its print-support plugin) to their first showing.
class TestStartupWork : public QObject
{
    Q_OBJECT
    std::unique_ptr<ProgramWindows> w;

private slots:
    void initTestCase()
    {
        testEnvironment();
        SessionState = SessionStateData();
        w = createProgramWindows();
        w->main->show();
        QVERIFY(QTest::qWaitForWindowExposed(w->main.get()));
    }
    void cleanupTestCase() { w.reset(); }

    void startUpOpensNoPrinter()
    {
        QVERIFY(TDataModule1::instance());
        QVERIFY(!TDataModule1::instance()->printerOpened());
    }

    // Shown, each preview asks the printer and offers printing only when it answers.
    void aPreviewShownAsksThePrinter()
    {
        w->listPreview->show();
        QVERIFY(TDataModule1::instance()->printerOpened());
        const bool answers = printerAnswers(TDataModule1::instance()->printer());
        QCOMPARE(w->listPreview->PrintPages->isEnabled(), answers);
        w->listPreview->hide();

        w->tagPreview->show();
        QCOMPARE(w->tagPreview->doPrint->isEnabled(), answers);
        QCOMPARE(w->tagPreview->setPrinter->isEnabled(), answers);
        w->tagPreview->close();
    }
};

QTEST_MAIN(TestStartupWork)
#include "tst_startup_work.moc"
