// The shared print preview window: the printer cases, and a printed list read back from the PDF.
#include "controls/data_module.h"
#include "controls/report_list.h"
#include "core/session_state.h"
#include "core/settings_store.h"
#include "printing/form_income_print.h"
#include "recording_progress.h"
#include "scripted_prompt.h"
#include "test_env.h"

#include <QAction>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

// Each case sets the shared printer of m_dm before it builds its own preview form, then triggers
// the form's actions and judges the outcome by the form's state, by what ScriptedPrompt recorded
// and by the PDF that comes out. The printer outlives a case with whatever settings it was last
// given, so a new case must call noPrinter() or printerToFile() itself.
class TestPrintPreview : public QObject
{
    Q_OBJECT

    TDataModule1 *m_dm = nullptr;
    // Owned here, while SessionState.Settings holds just a bare pointer to it; cleanupTestCase()
    // nulls that pointer before this object goes.
    std::unique_ptr<SettingsStore> m_settings;
    QTemporaryDir m_dir;

    // A printer that cannot be asked, as on a machine without printers.
    void noPrinter()
    {
        m_dm->printer()->setOutputFormat(QPrinter::PdfFormat);
        // An empty name turns off printing to a file; without this line the name set by an earlier
        // case would stay in force.
        m_dm->printer()->setOutputFileName({});
        m_dm->printer()->setPageOrientation(QPageLayout::Portrait);
    }
    // A printer that answers and prints into a file.
    void printerToFile(const QString &fileName, QPageLayout::Orientation orientation = QPageLayout::Portrait)
    {
        m_dm->printer()->setOutputFormat(QPrinter::PdfFormat);
        m_dm->printer()->setOutputFileName(fileName);
        m_dm->printer()->setPageOrientation(orientation);
    }

    // Row r gets the name "Деталь-" with r padded to three digits, so row 5 is "Деталь-005". The
    // fixed width keeps one name from being found inside another, as "Деталь-5" would be inside
    // "Деталь-51". The price equals the row number, which makes totals easy to work out.
    static void fillList(TReportList &list, int rows)
    {
        // The third column has width 0 and stands for a hidden one: its caption and its "id" cells
        // are filled like the others, so that a case can check they never reach the paper.
        list.setColumns({{QStringLiteral("Наименование"), Qt::AlignLeft, 232, 1},
                         {QStringLiteral("Производитель"), Qt::AlignLeft, 93, 8},
                         {QStringLiteral("скрыт"), Qt::AlignLeft, 0, 0},
                         {QStringLiteral("Цена продажи"), Qt::AlignRight, 84, 5}});
        list.beginFill();
        for (int r = 1; r <= rows; ++r)
            list.appendRow(QStringLiteral("Деталь-%1").arg(r, 3, 10, QChar(u'0')),
                           {QStringLiteral("Завод"), QStringLiteral("id%1").arg(r), QStringLiteral("%1,00 ₽").arg(r)},
                           r);
        list.endFill();
    }

    // Limits pdftotext to one page by giving the same number as first and last, and reads the text
    // from standard output. A failure comes back as a text of its own, which then shows up in the
    // message of the check that misses its expected words.
    static QString pdfPage(const QString &file, int page)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                                              QStringLiteral("-l"), QString::number(page), file, QStringLiteral("-")});
        if (!p.waitForFinished(30000) || p.exitCode() != 0)
            return QStringLiteral("<pdftotext failed>");
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // Gives -1 when pdfinfo did not run or printed no "Pages:" line, so a comparison with a real
    // page count fails instead of passing by chance.
    static int pdfPages(const QString &file)
    {
        QProcess p;
        p.start(QStringLiteral("pdfinfo"), {file});
        p.waitForFinished(30000);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(out);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }

private slots:
    void initTestCase()
    {
        testEnvironment();
        m_dm = new TDataModule1(this);
        m_settings = std::make_unique<SettingsStore>();
        SessionState.Settings = m_settings.get();
    }
    void cleanupTestCase() { SessionState.Settings = nullptr; }
    // Runs before every case and every data row: PageHeight is global, and the landscape case
    // leaves it at the printer's height.
    void init() { PageHeight = DefaultPageHeight; }

    void withoutPrinterPreviewWorksAndPrintIsOff()
    {
        noPrinter();
        TFormIncomePrint form;
        QCOMPARE(form.windowTitle(), QStringLiteral("Предварительный просмотр печати прихода товара"));
        QCOMPARE(form.PreviewPanel->size(), QSize(604, 855));
        QCOMPARE(form.PreviewPanel->ScaleX, 1.0);
        QCOMPARE(form.PreviewPanel->ScaleY, 1.0);
        QCOMPARE(PageHeight, DefaultPageHeight);
        QVERIFY(!form.PrintPages->isEnabled());
        QVERIFY(!form.PrintSeparator->isEnabled());
        QVERIFY(form.ChoosePrinter->isEnabled());
        QVERIFY(form.SavePdf->isEnabled());
    }

    void choosingALandscapePrinterReshapesThePage()
    {
        noPrinter();
        TFormIncomePrint form;
        ScriptedPrompt prompt;
        // The printer changes behind the form's back, after the form was built for a portrait
        // page; the form is expected to take the new shape when ChoosePrinter is triggered.
        printerToFile(m_dir.filePath(QStringLiteral("landscape.pdf")), QPageLayout::Landscape);
        prompt.answerPrinter(true);
        form.ChoosePrinter->trigger();
        QCOMPARE(prompt.shown.last().kind, QStringLiteral("printer"));
        // The portrait page of 604 by 855 with its sides swapped.
        QCOMPARE(form.PreviewPanel->size(), QSize(855, 604));
        QCOMPARE(PageHeight, m_dm->printer()->height());
        QCOMPARE(form.PreviewPanel->usablePageHeight(), 604.0);
        QVERIFY(form.PrintPages->isEnabled());

        // A cancelled dialog still fits the page to what the printer now says.
        prompt.answerPrinter(false);
        printerToFile(m_dir.filePath(QStringLiteral("portrait.pdf")), QPageLayout::Portrait);
        form.ChoosePrinter->trigger();
        QCOMPARE(form.PreviewPanel->size(), QSize(604, 855));
    }

    void sixtyRowsPrintOnTwoPages_data()
    {
        QTest::addColumn<bool>("viaPrinter");
        QTest::newRow("\"Печать\" on a printer that prints into a file") << true;
        QTest::newRow("\"Сохранить в PDF\" without a printer") << false;
    }
    void sixtyRowsPrintOnTwoPages()
    {
        QFETCH(bool, viaPrinter);
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        const QString file = m_dir.filePath(viaPrinter ? QStringLiteral("printed.pdf") : QStringLiteral("saved.pdf"));
        // A file left from before would satisfy the exists check below even if nothing had been
        // printed.
        QFile::remove(file);
        ScriptedPrompt prompt;
        if (viaPrinter)
            printerToFile(file);
        else
            noPrinter();
        TFormIncomePrint form;
        TReportList list;
        fillList(list, 60);
        PrintedList doc;
        doc.title = QStringLiteral("СПИСОК ПРОДАННОГО ТОВАРА");
        // The sum agrees with the rows: prices 1 to 60 add up to 60 × 61 / 2 = 1830. It is plain
        // text here, so it has to be changed by hand if the number of rows changes.
        doc.subtitle = QStringLiteral(" от 01.03.2024 ( на сумму 1 830,00 ₽)");
        doc.nextPageMarker = QStringLiteral("------ next page -------");
        doc.list = &list;
        form.preparePrintedList(QStringLiteral("Предварительный просмотр печати списка проданного товара"), doc);
        if (viaPrinter) {
            QVERIFY(form.PrintPages->isEnabled());
            form.PrintPages->trigger();
        } else {
            prompt.answerFile(file);
            form.SavePdf->trigger();
        }
        QVERIFY2(prompt.errors().isEmpty(), qPrintable(prompt.errors().join(u'\n')));
        QVERIFY(QFile::exists(file));
        QCOMPARE(pdfPages(file), 2);

        const QString first = pdfPage(file, 1);
        const QString second = pdfPage(file, 2);
        QVERIFY2(first.contains(doc.title), qPrintable(first));
        QVERIFY(first.contains(QStringLiteral("на сумму 1 830,00 ₽")));
        for (const QString &caption :
             {QStringLiteral("Наименование"), QStringLiteral("Производитель"), QStringLiteral("Цена продажи")})
            QVERIFY(first.contains(caption));
        QVERIFY(!first.contains(QStringLiteral("скрыт")));
        // The space after "id1" ends the cell's text, so this looks for row 1 alone and not for
        // id10 to id19.
        QVERIFY(!first.contains(QStringLiteral("id1 ")));
        // 81, 96 ... 816: fifty rows on the first page, the rest from the top of the second.
        QVERIFY(first.contains(QStringLiteral("Деталь-001")));
        QVERIFY(first.contains(QStringLiteral("Деталь-050")));
        // Rows are 15 apart, so row 50 stands at 81 + 49 × 15 = 816. Row 51 would stand at 831 and
        // moves to the second page, which gets the remaining 10 rows.
        QVERIFY(!first.contains(QStringLiteral("Деталь-051")));
        // The marker was set in doc, so its absence from both pages shows that it does not get
        // into the printed output.
        QVERIFY(!first.contains(QStringLiteral("next page")));
        // Starting with row 51 also proves that no title or column captions are repeated above it;
        // trimmed() drops the blank space pdftotext puts in front.
        QVERIFY2(second.trimmed().startsWith(QStringLiteral("Деталь-051")), qPrintable(second));
        QVERIFY(second.contains(QStringLiteral("Деталь-060")));
        QVERIFY(second.contains(QStringLiteral("60,00 ₽")));
        QVERIFY(!second.contains(doc.title));
        QVERIFY(!second.contains(QStringLiteral("Наименование")));
        QVERIFY(!second.contains(QStringLiteral("next page")));
    }

    // A long list on the printer tells how far it is; a cancel ends the job with nothing printed and no
    // error box. The fitted price list measures every cell before it draws the rows.
    void aLongListCancelledPrintsNothing_data()
    {
        QTest::addColumn<bool>("fitted");
        // The number of progress steps after which the recorder cancels; a negative value means it
        // never does.
        QTest::addColumn<int>("cancelAfter");
        QTest::newRow("price list, cancelled while measuring") << true << 10;
        // Measuring takes 3 visible columns × 400 rows = 1200 steps, so step 1260 falls on the
        // 60th drawn row, past the first page. The sales list is not measured and gets there after
        // 60 steps.
        QTest::newRow("price list, cancelled on the second page") << true << 3 * 400 + 60;
        QTest::newRow("sales list, cancelled on the second page") << false << 60;
        QTest::newRow("price list, not cancelled") << true << -1;
    }
    void aLongListCancelledPrintsNothing()
    {
        QFETCH(bool, fitted);
        QFETCH(int, cancelAfter);
        const QString file = m_dir.filePath(QStringLiteral("cancelled.pdf"));
        QFile::remove(file);
        ScriptedPrompt prompt;
        printerToFile(file);
        TFormIncomePrint form;
        TReportList list;
        fillList(list, 400);
        PrintedList doc;
        doc.title = QStringLiteral("ПРАЙС-ЛИСТ");
        doc.fitColumnsToPage = fitted;
        doc.list = &list;
        form.preparePrintedList(QStringLiteral("Предварительный просмотр печати списка цен на товар"), doc);
        // Created after the list is prepared, so the first entry in begun belongs to the print
        // command.
        RecordingProgress progress;
        progress.cancelAfter = cancelAfter;
        form.PrintPages->trigger();
        QVERIFY2(prompt.shown.isEmpty(), qPrintable(prompt.texts().join(u'\n')));
        // The fitted list counts 1200 measured cells and 400 drawn rows, 1600 in all; the other
        // counts its 400 rows alone. The factor is 3 and not 4 because the column of width 0 is
        // not measured.
        QCOMPARE(progress.begun.first().total, fitted ? 3 * 400 + 400 : 400);
        QVERIFY(progress.begun.first().cancellable);
        // Every progress begun is also ended, on the cancelled path too.
        QCOMPARE(progress.ended, progress.begun.size());
        QVERIFY(!form.PreviewPanel->printing());
        if (cancelAfter < 0) {
            // Then the job, which can no longer be cancelled: one step per page.
            QCOMPARE(progress.begun.size(), 2);
            QVERIFY(!progress.begun.at(1).cancellable);
            // The advances of both stages lie in one list. With 1600 steps in the first stage,
            // entry 1599 must hold 1600, which shows one advance per step with none skipped or
            // doubled.
            QCOMPARE(progress.advances.at(progress.begun.first().total - 1), progress.begun.first().total);
            QCOMPARE(progress.advances.last(), progress.begun.at(1).total);
            QVERIFY(QFile::exists(file));
            if (!QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
                QCOMPARE(pdfPages(file), int(progress.begun.at(1).total));
        } else {
            // The second stage never began, and no step followed the one that cancelled: a cancel
            // after 10 leaves exactly 10 advances.
            QCOMPARE(progress.begun.size(), 1);
            QCOMPARE(progress.advances.size(), cancelAfter);
            QVERIFY(!QFile::exists(file));
        }
    }

    void savingAPdfLeavesThePreviewAsItWas()
    {
        noPrinter();
        TFormIncomePrint form;
        ScriptedPrompt prompt;
        TReportList list;
        fillList(list, 3);
        PrintedList doc;
        doc.list = &list;
        form.preparePrintedList(QStringLiteral("x"), doc);
        prompt.answerFile(m_dir.filePath(QStringLiteral("keep.pdf")));
        form.SavePdf->trigger();
        // Saving may change the scale, the page height and the print target while it draws; all of
        // them must be back afterwards, or the preview and the next print would use the PDF's
        // values.
        QCOMPARE(form.PreviewPanel->ScaleX, 1.0);
        QCOMPARE(form.PreviewPanel->ScaleY, 1.0);
        QCOMPARE(PageHeight, DefaultPageHeight);
        QCOMPARE(form.PreviewPanel->printTarget(), m_dm->printer());
        // The next PDF dialog opens where this one saved.
        prompt.answerFile({});
        form.SavePdf->trigger();
        // Compared as folders and not as strings, so a different spelling of the same path does
        // not matter.
        QCOMPARE(QDir(prompt.lastDirectory), QDir(m_dir.path()));
    }

    void aPrinterThatRefusesTheJobIsReported()
    {
        // The folder does not exist, so the file cannot be opened and the job fails at its start.
        // Unlike a cancel, this must show exactly one error box, and the panel must still leave
        // its printing state.
        printerToFile(QStringLiteral("/nonexistent-folder/x.pdf"));
        TFormIncomePrint form;
        ScriptedPrompt prompt;
        TReportList list;
        fillList(list, 3);
        PrintedList doc;
        doc.list = &list;
        form.preparePrintedList(QStringLiteral("x"), doc);
        form.PrintPages->trigger();
        QCOMPARE(prompt.errors().size(), 1);
        QVERIFY(prompt.errors().first().contains(QStringLiteral("Принтер не принял задание")));
        QVERIFY(!form.PreviewPanel->printing());
    }
};

QTEST_MAIN(TestPrintPreview)
#include "tst_print_preview.moc"
