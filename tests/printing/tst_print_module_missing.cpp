// A program whose print module is missing or of another version (built into a folder without it,
// or beside one of another version): the previews open without a printer, say why once in Russian,
// and no print or PDF command brings the program down.
#include "controls/data_module.h"
#include "controls/print_support.h"
#include "core/session_state.h"
#include "core/settings_store.h"
#include "printing/form_income_print.h"
#include "printing/form_preview_tags.h"
#include "printing/preview_panel.h"
#include "scripted_prompt.h"
#include "test_env.h"

#include <QAction>
#include <QFileInfo>
#include <QtTest>

class TestPrintModuleMissing : public QObject
{
    Q_OBJECT

    std::unique_ptr<SettingsStore> m_settings;
    QTemporaryDir m_dir;

    static bool namesTheModule(const QStringList &errors)
    {
        return errors.size() == 1 && errors.first().contains(QStringLiteral(MODULE_ERROR));
    }

private slots:
    void initTestCase()
    {
        testEnvironment();
        new TDataModule1(this);
        m_settings = std::make_unique<SettingsStore>();
        SessionState.Settings = m_settings.get();
        QCOMPARE(QFileInfo::exists(PrintSupport::moduleFile()), MODULE_PRESENT);
    }
    void cleanupTestCase() { SessionState.Settings = nullptr; }

    void theListPreviewOpensWithoutAPrinter()
    {
        ScriptedPrompt prompt;
        TFormIncomePrint form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY2(namesTheModule(prompt.errors()), qPrintable(prompt.texts().join(u'\n')));
        QVERIFY(!form.PrintPages->isEnabled());
        QCOMPARE(form.PreviewPanel->size(), QSize(604, 855));
        QVERIFY(!TDataModule1::instance()->printerOpened());

        // And it shows its page, laid out at the printed type's scale as a list lays itself out.
        form.PreviewPanel->OnFillEvent = [](TPreViewPanel *panel) {
            if (!panel)
                return;
            panel->TextOutAt(50, 50, false, nullptr, QStringLiteral("Проба"));
            QVERIFY(panel->printTypeScale() > 0);
            panel->TextOutAt(50, 100, false, nullptr, QStringLiteral("Проба"));
        };
        const QImage page = form.PreviewPanel->grab().toImage();
        bool inked = false;
        for (int y = 95; y < 140 && !inked; ++y)
            for (int x = 40; x < 300 && !inked; ++x)
                inked = page.pixelColor(x, y) != Qt::white;
        QVERIFY(inked);
    }

    void theTagPreviewOpensWithoutAPrinter()
    {
        ScriptedPrompt prompt;
        TFormPreView form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY2(namesTheModule(prompt.errors()), qPrintable(prompt.texts().join(u'\n')));
        QVERIFY(!form.doPrint->isEnabled());
        QVERIFY(!form.setPrinter->isEnabled());
    }

    // The commands that need the module each say it cannot be loaded, and the window stays.
    void commandsSayTheModuleIsMissing_data()
    {
        QTest::addColumn<QString>("command");
        for (const char *command : {"list: printer", "list: pdf", "tags: pdf"})
            QTest::newRow(command) << QString::fromLatin1(command);
    }
    void commandsSayTheModuleIsMissing()
    {
        QFETCH(QString, command);
        ScriptedPrompt prompt;
        prompt.answerFile(m_dir.filePath(QStringLiteral("out.pdf")));
        TFormIncomePrint list;
        TFormPreView tags;
        if (command == QLatin1String("list: printer"))
            list.ChoosePrinter->trigger();
        else if (command == QLatin1String("list: pdf"))
            list.SavePdf->trigger();
        else
            tags.savePdf->trigger();
        QVERIFY2(namesTheModule(prompt.errors()), qPrintable(prompt.texts().join(u'\n')));
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("out.pdf"))));
    }
};

QTEST_MAIN(TestPrintModuleMissing)
#include "tst_print_module_missing.moc"
