#include "catalogue/producers_and_countries.h"
#include "catalogue/suppliers.h"
#include "catalogue/tuning.h"
#include "controls/data_module.h"
#include "core/session_state.h"
#include "loaded_libraries.h"
#include "movements/clear_sale.h"
#include "movements/sale_dialog.h"
#include "printing/about_box.h"
#include "printing/form_income_print.h"
#include "printing/form_preview_tags.h"
#include "printing/printer_page.h"
#include "shell/login_dialog.h"
#include "shell/main_window.h"
#include "shell/startup.h"
#include "test_env.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStyle>
#include <QtTest>

// Start-up shows the main window and nothing else: the windows made with it leave their insides
// and the printer (and its print-support plugin) to their first showing, and the database client
// libraries stay unloaded until a login or a password needs them.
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

    // The windows made with it wait empty until first shown or used: their fields, lists and
    // layouts were a good part of the start.
    void windowsMadeWithItWaitEmpty_data()
    {
        QTest::addColumn<QWidget *>("window");
        const QList<QWidget *> windows{w->login, w->tuning,     w->about,       w->country,  w->makers,
                                       w->sale,  w->tagPreview, w->listPreview, w->clearSale};
        for (QWidget *window : windows)
            QTest::newRow(window->metaObject()->className()) << window;
    }
    void windowsMadeWithItWaitEmpty()
    {
        QFETCH(QWidget *, window);
        QVERIFY(!window->isVisible());
        QVERIFY(!window->layout());
        QCOMPARE(window->findChildren<QWidget *>(), QList<QWidget *>());
    }

    // No style sheet at start: Qt's style sheet machinery (its parser, and a style laid over the
    // widgets it reaches) cost a millisecond of every start.
    void startUpUsesNoStyleSheet()
    {
        QVERIFY(qApp->styleSheet().isEmpty());
        const QList<QWidget *> widgets = w->main->findChildren<QWidget *>() << w->main.get();
        for (const QWidget *widget : widgets) {
            QVERIFY2(widget->styleSheet().isEmpty(), qPrintable(widget->objectName()));
            QVERIFY2(qstrcmp(widget->style()->metaObject()->className(), "QStyleSheetStyle") != 0,
                     qPrintable(widget->objectName()));
        }
    }

    // The logo and the commands' pictures are drawn at every start: nothing is kept of them in the
    // cache folder (a first start writing them was slower than drawing them at every start).
    void startUpKeepsNoPicture()
    {
        w->main->grab();
        const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
        QVERIFY(cache.startsWith(testEnvironment().path(QString())));
        QDirIterator files(cache, QDir::Files, QDirIterator::Subdirectories);
        QVERIFY2(!files.hasNext(), qPrintable(files.hasNext() ? files.next() : QString()));
    }

#ifdef Q_OS_LINUX
    void startUpLoadsNoDatabaseClientLibrary_data()
    {
        QTest::addColumn<QByteArray>("library");
        for (const char *name : {"libpq.so", "libodbc.so", "libodbcinst.so", "libsodium.so"})
            QTest::newRow(name) << QByteArray(name);
    }
    void startUpLoadsNoDatabaseClientLibrary()
    {
        QFETCH(QByteArray, library);
        const QList<QByteArray> loaded = loadedLibraries();
        // The listing names the libraries by their files: Qt's own is among them.
        QVERIFY(
            std::any_of(loaded.begin(), loaded.end(), [](const QByteArray &p) { return p.contains("libQt6Core"); }));
        for (const QByteArray &path : loaded)
            QVERIFY2(!path.mid(path.lastIndexOf('/') + 1).startsWith(library), path.constData());
    }
#endif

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
