// Where the draw routine of a printed list puts its texts, read from the recorded TextOutAt calls.
#include "controls/data_module.h"
#include "controls/report_list.h"
#include "printing/list_page_scheme.h"
#include "printing/preview_panel.h"
#include "printing/printer_page.h"
#include "test_env.h"

#include <QPrinter>
#include <QtTest>

namespace {

// Where one text is expected: its first drawing at (x, y) on page (0 = preview); x = -1: never drawn.
struct Expect
{
    QString text;
    int x = 0;
    int y = 0;
    int page = 0;
};

// The target decides how the draw routine is run: Preview paints the panel through a grab, Printer
// sends the document to a PDF. The recorded calls are later filtered by the same choice.
enum class Target { Preview, Printer };
enum class Paper { None, Portrait, Landscape };

PrinterPage a4(bool landscape)
{
    return landscape ? PrinterPage{true, 3508, 2480} : PrinterPage{false, 2480, 3508};
}

} // namespace

// addColumn and QFETCH carry values inside a QVariant, which needs these types known to the
// metatype system. The macro specialises a Qt template, so it has to stand outside the anonymous
// namespace.
Q_DECLARE_METATYPE(Expect)
Q_DECLARE_METATYPE(Target)
Q_DECLARE_METATYPE(Paper)
Q_DECLARE_METATYPE(PrintedList::Layout)

class TestListPlacement : public QObject
{
    Q_OBJECT

    TDataModule1 *m_dm = nullptr;

    // Row r (from 0) has the caption "r<r>" and the sub-items "r<r>.1", "r<r>.2" ...
    static void fillList(TReportList &list, const QList<int> &widths, int rows)
    {
        QList<TReportList::Column> columns;
        for (int i = 0; i < widths.size(); ++i)
            columns.append({QStringLiteral("col%1").arg(i), Qt::AlignLeft, widths.at(i), i + 1});
        list.setColumns(columns);
        list.beginFill();
        for (int r = 0; r < rows; ++r) {
            QStringList sub;
            // Starts at 1 because column 0 is filled by the row caption: three widths give two
            // sub-items, so row 4 reads "r4", "r4.1", "r4.2".
            for (int c = 1; c < widths.size(); ++c)
                sub.append(QStringLiteral("r%1.%2").arg(r).arg(c));
            list.appendRow(QStringLiteral("r%1").arg(r), sub, r + 1);
        }
        list.endFill();
    }

private slots:
    void initTestCase()
    {
        testEnvironment();
        m_dm = new TDataModule1(this);
    }

    // PageHeight is a global that outlives the panels, and init() runs before each data row.
    // Without the reset, the 847 set by hand in one row would reach the later row without a
    // printer, where fitting leaves the height as it finds it.
    void init() { PageHeight = DefaultPageHeight; }

    void placement_data()
    {
        // The streamed values of each row below must follow these columns in order and in exact
        // type; Qt Test stops on a mismatch.
        QTest::addColumn<PrintedList::Layout>("layout");
        QTest::addColumn<Paper>("paper");
        QTest::addColumn<int>("pageHeight"); // 0: as the paper gives it
        QTest::addColumn<Target>("target");
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QList<Expect>>("expected");

        const auto List = PrintedList::Layout::List;
        const auto Basket = PrintedList::Layout::Basket;
        const auto Receipts = PrintedList::Layout::Receipts;
        // Columns stand side by side from x = 25: 25 + 139 = 164 and 164 + 46 = 210. The last
        // width moves nothing, as no column follows it.
        const QList<int> three = {139, 46, 65};

        QTest::newRow("columns of 139, 46, 65 at x = 25, 164, 210")
            << List << Paper::Portrait << 0 << Target::Preview << three << 1
            << QList<Expect>{{"col0", 25, 66}, {"col1", 164, 66}, {"col2", 210, 66},
                             {"r0", 25, 81},   {"r0.1", 164, 81}, {"r0.2", 210, 81}};
        // A column left out takes no room either: col2 stands at 25 + 139 = 164, where col1 would
        // have been, and not at 174. The sub-item of the dropped column must vanish together with
        // its heading.
        QTest::newRow("a column of width 10 is left out")
            << List << Paper::Portrait << 0 << Target::Preview << QList<int>{139, 10, 46} << 1
            << QList<Expect>{{"col0", 25, 66}, {"col1", -1, 0}, {"col2", 164, 66}, {"r0.1", -1, 0}, {"r0.2", 164, 81}};
        QTest::newRow("a column of width 0 is left out")
            << List << Paper::Portrait << 0 << Target::Printer << QList<int>{139, 0, 46} << 1
            << QList<Expect>{{"col1", -1, 0}, {"col2", 164, 66, 1}, {"r0.2", 164, 81, 1}};
        QTest::newRow("rows at 81, 96, 111") << List << Paper::Portrait << 0 << Target::Preview << three << 3
                                             << QList<Expect>{{"r0", 25, 81}, {"r1", 25, 96}, {"r2", 25, 111}};
        // Row r is first placed at 81 + 15 * r, and the page ends once y + 46 exceeds 855. Row 48
        // gives 801 + 46 = 847 and stays; row 49 gives 816 + 46 = 862, so the marker takes the
        // next line, 831, and r50 moves to 846. That is past the end as well, so r51 comes 30
        // lower instead of 15.
        QTest::newRow("preview: no break after 801, marker at 831 after 816, next row at 846")
            << List << Paper::Portrait << 0 << Target::Preview << three << 52
            << QList<Expect>{
                   {"r48", 25, 801}, {"r49", 25, 816}, {"next page", 25, 831}, {"r50", 25, 846}, {"r51", 25, 876}};
        // The same limit as in the preview, but here the break starts a real page: y goes back to
        // 20 and the step of 15 carries on, which puts r51 at 35. Pages count from 1 on the
        // printer.
        QTest::newRow("printer: after 816 a new page, first row at 20, no headings")
            << List << Paper::Portrait << 0 << Target::Printer << three << 52
            << QList<Expect>{{"col0", 25, 66, 1},
                             {"r49", 25, 816, 1},
                             {"r50", 25, 20, 2},
                             {"r51", 25, 35, 2},
                             {"next page", -1, 0}};
        // Without a printer ScaleY is 1.0, so a PageHeight of 847 is also the usable height. Row
        // 48 reaches exactly 801 + 46 = 847 and must not break; row 49 reaches 862 and does.
        QTest::newRow("the test is strict: y + 46 equal to the page does not break")
            << List << Paper::None << 847 << Target::Preview << three << 50
            << QList<Expect>{{"r48", 25, 801}, {"r49", 25, 816}, {"next page", 25, 831}};
        // Row 32 is at 81 + 32 * 15 = 561, and 561 + 46 = 607 is over 604; row 31 with 546 + 46 =
        // 592 still fits. The marker follows at 576 and r33 at 591.
        QTest::newRow("landscape: the page ends at 604")
            << List << Paper::Landscape << 0 << Target::Preview << three << 40
            << QList<Expect>{{"r32", 25, 561}, {"next page", 25, 576}, {"r33", 25, 591}};
        QTest::newRow("landscape printer: row after 561 on page 2 at 20")
            << List << Paper::Landscape << 0 << Target::Printer << three << 40
            << QList<Expect>{{"r31", 25, 546, 1}, {"r32", 25, 561, 1}, {"r33", 25, 20, 2}};
        // The last row is at 966, and 966 + 46 = 1012 is far below 3508. The height is not scaled
        // down here, so 60 rows that would break on a portrait sheet stay on one page.
        QTest::newRow("no printer: the page is 3508 high, no marker on the panel")
            << List << Paper::None << 0 << Target::Preview << three << 60
            << QList<Expect>{{"r59", 25, 81 + 59 * 15}, {"next page", -1, 0}};
        QTest::newRow("basket: captions at 45, rows from 60")
            << Basket << Paper::Portrait << 0 << Target::Preview << three << 2
            << QList<Expect>{
                   {"col1", 164, 45}, {"r0", 25, 60}, {"r1", 25, 75}, {"Кассир _____________________", 20, 130}};
        QTest::newRow("receipts: captions at 50, rows from 65")
            << Receipts << Paper::Portrait << 0 << Target::Preview << three << 1
            << QList<Expect>{{"col2", 210, 50}, {"r0", 25, 65}, {"Итого: 1 234,50 ₽", 20, 95}};
        // The same sums with no rows: y is still 60, the total goes to 60 + 15 = 75 and the
        // cashier line to 100. The receipts layout begins its rows 5 lower, which shifts both
        // lines to 80 and 105.
        QTest::newRow("empty basket: closing lines at 75 and 100")
            << Basket << Paper::Portrait << 0 << Target::Preview << three << 0
            << QList<Expect>{{"Итого: 1 234,50 ₽", 20, 75}, {"Кассир _____________________", 20, 100}};
        QTest::newRow("empty receipts: closing lines at 80 and 105")
            << Receipts << Paper::Portrait << 0 << Target::Preview << three << 0
            << QList<Expect>{{"Итого: 1 234,50 ₽", 20, 80}, {"Кассир _____________________", 20, 105}};
        QTest::newRow("empty receipts on the printer: the same places")
            << Receipts << Paper::Portrait << 0 << Target::Printer << three << 0
            << QList<Expect>{{"Итого: 1 234,50 ₽", 20, 80, 1}, {"Кассир _____________________", 20, 105, 1}};
        // The plain list has no closing lines, so the cashier text must be absent here even though
        // the document below carries a total.
        QTest::newRow("empty list: headings only")
            << List << Paper::Portrait << 0 << Target::Preview << three << 0
            << QList<Expect>{{"col0", 25, 66}, {"next page", -1, 0}, {"Кассир _____________________", -1, 0}};
    }

    void placement()
    {
        QFETCH(PrintedList::Layout, layout);
        QFETCH(Paper, paper);
        QFETCH(int, pageHeight);
        QFETCH(Target, target);
        QFETCH(QList<int>, widths);
        QFETCH(int, rows);
        QFETCH(QList<Expect>, expected);

        TPreViewPanel panel;
        if (paper == Paper::None)
            panel.FitToPage(std::nullopt);
        else
            panel.FitToPage(a4(paper == Paper::Landscape));
        // Must come after FitToPage, which stores the height of the sheet in PageHeight and would
        // overwrite the value under test.
        if (pageHeight > 0)
            PageHeight = pageHeight;

        TReportList list;
        fillList(list, widths, rows);
        PrintedList doc;
        doc.layout = layout;
        doc.title = QStringLiteral("Н А К Л А Д Н А Я");
        doc.subtitle = QStringLiteral(" от 01.03.2024");
        doc.total = QStringLiteral("1 234,50 ₽");
        doc.list = &list;
        // The handler holds references to panel and doc, and doc points to list, so all three have
        // to live until the painting or printing below is over.
        panel.OnFillEvent = [&](TPreViewPanel *sender) { drawPrintedList(&panel, sender, doc); };

        QList<TPreViewPanel::TextOut> calls;
        // The panel keeps only a pointer to this list. Since calls is declared after panel it is
        // destroyed first, which is why the recorder is taken off again before the checks, any of
        // which can leave the function early.
        panel.setRecorder(&calls);
        // Declared before the printer so that it is destroyed after it: the PDF is closed before
        // its directory is removed.
        QTemporaryDir dir;
        std::unique_ptr<QPrinter> pdf;
        if (target == Target::Preview) {
            panel.grab(); // a real paint runs the draw routine
        } else {
            pdf = makePdfPrinter(dir.filePath(QStringLiteral("out.pdf")), nullptr, QPageLayout::Portrait);
            panel.setPrintTarget(pdf.get());
            panel.PrintDocument();
        }
        panel.setRecorder(nullptr);

        const bool toPrinter = target == Target::Printer;
        for (const Expect &e : expected) {
            // Takes the first drawing of the text on the wanted target. Texts that occur several
            // times, such as "next page", are therefore compared by their first place only.
            auto it = std::find_if(calls.cbegin(), calls.cend(), [&](const TPreViewPanel::TextOut &c) {
                return c.text == e.text && c.toPrinter == toPrinter;
            });
            if (e.x < 0) {
                QVERIFY2(it == calls.cend(), qPrintable(e.text + QStringLiteral(" must not be drawn")));
                continue;
            }
            // QVERIFY2 returns from the test on failure, so the iterator is not dereferenced below
            // when the text is missing.
            QVERIFY2(it != calls.cend(), qPrintable(e.text + QStringLiteral(" was not drawn")));
            QCOMPARE(QPoint(it->x, it->y), QPoint(e.x, e.y));
            QCOMPARE(it->page, e.page);
        }
    }

    // The headings: fonts and the centring and right-alignment rules on both page shapes.
    void headings_data()
    {
        QTest::addColumn<bool>("landscape");
        QTest::newRow("portrait, 604 wide") << false;
        QTest::newRow("landscape, 855 wide") << true;
    }
    // Paints two documents one after the other into the same recording, first the plain list and
    // then the receipt, and looks the texts up afterwards. Widths are measured with the recorded
    // font of each text, so the expected x holds whatever font the machine provides.
    void headings()
    {
        QFETCH(bool, landscape);
        TPreViewPanel panel;
        panel.FitToPage(a4(landscape));
        QCOMPARE(panel.width(), landscape ? 855 : 604);
        TReportList list;
        fillList(list, {139, 46, 65}, 1);

        PrintedList doc;
        doc.topLine = QStringLiteral("(Основной)");
        doc.title = QStringLiteral("ЛИСТ ЗАКАЗА");
        doc.subtitle = QStringLiteral(" от  01.03.2024 на сумму 10,00 ₽");
        doc.list = &list;
        // The copy shares the list pointer, the top line and the subtitle with doc; only the
        // layout, the name and the date differ. Any text drawn for both is found in the first
        // painting.
        PrintedList receipt = doc;
        receipt.layout = PrintedList::Layout::Receipts;
        receipt.receiptName = QStringLiteral("Иванов");
        receipt.date = QDate(2024, 3, 1);

        QList<TPreViewPanel::TextOut> calls;
        panel.setRecorder(&calls);
        panel.OnFillEvent = [&](TPreViewPanel *sender) { drawPrintedList(&panel, sender, doc); };
        panel.grab();
        panel.OnFillEvent = [&](TPreViewPanel *sender) { drawPrintedList(&panel, sender, receipt); };
        panel.grab();

        // Returns the first match, or a default TextOut when the text was not recorded; the
        // missing text then has to show up in the comparisons that follow.
        auto find = [&](const QString &text) {
            for (const auto &c : calls)
                if (c.text == text)
                    return c;
            return TPreViewPanel::TextOut{};
        };
        const int w = panel.width();
        const auto top = find(doc.topLine);
        QCOMPARE(top.y, 10);
        QCOMPARE(top.font.pointSize(), 10);
        // Right alignment with a margin as wide as the word "поле" in the same font, so the margin
        // grows with the font. The conversion to int cuts the fraction off.
        QCOMPARE(top.x, int(w - panel.previewTextWidth(doc.topLine, top.font) -
                            panel.previewTextWidth(QStringLiteral("поле"), top.font)));
        const auto title = find(doc.title);
        QCOMPARE(title.y, 20);
        QCOMPARE(title.font.pointSize(), 16);
        QVERIFY(title.font.bold());
        // Centred by halves and then truncated: on a 604 wide panel a text of 201 gives 302 -
        // 100.5 = 201.5, so x = 201.
        QCOMPARE(title.x, int(std::trunc(w / 2.0 - panel.previewTextWidth(doc.title, title.font) / 2.0)));
        const auto subtitle = find(doc.subtitle);
        QCOMPARE(subtitle.y, 46);
        QVERIFY(subtitle.font.italic());
        QCOMPARE(subtitle.font.pointSize(), 10);
        const auto caption = find(QStringLiteral("col0"));
        QVERIFY(caption.font.bold());
        QCOMPARE(caption.font.pointSize(), 10);
        QCOMPARE(find(QStringLiteral("r0")).font.pointSize(), panel.font().pointSize());

        const QString dateLine = QStringLiteral("01.03.2024 г.");
        const auto date = find(dateLine);
        QCOMPARE(date.y, 5);
        QVERIFY(date.font.bold() && date.font.italic());
        // The receipt's date and name use a fixed right margin of 30 instead: a text 100 wide on a
        // panel of 604 starts at 474.
        QCOMPARE(date.x, int(w - panel.previewTextWidth(dateLine, date.font) - 30));
        const auto name = find(receipt.receiptName);
        QCOMPARE(name.y, 20);
        QCOMPARE(name.x, int(w - panel.previewTextWidth(receipt.receiptName, name.font) - 30));
        const auto receiptTitle = find(QStringLiteral("Товарный чек"));
        QCOMPARE(receiptTitle.y, 25);
        QCOMPARE(receiptTitle.font.pointSize(), 16);
        // Neither document sets a total, so the line consists of the label alone, with its
        // trailing space.
        const auto total = find(QStringLiteral("Итого: "));
        QCOMPARE(total.font.pointSize(), 14);
        QCOMPARE(panel.CanvasFont(false).pointSize(), panel.font().pointSize()); // the canvas keeps the base font
    }

    void fittingSetsScalesAndPageHeight()
    {
        TPreViewPanel panel;
        panel.FitToPage(PrinterPage{false, 2480, 3508});
        QCOMPARE(panel.ScaleX, 2480.0 / 604);
        QCOMPARE(panel.ScaleY, 3508.0 / 855);
        QCOMPARE(PageHeight, 3508);
        // PageHeight is kept in device units, the usable height in panel units: 3508 at a ScaleY
        // of 3508 / 855 comes back to 855. The row limits in placement() are measured against this
        // value.
        QCOMPARE(panel.usablePageHeight(), 855.0);
        panel.FitToPage(std::nullopt); // no printer: scales 1.0, the page height stays
        QCOMPARE(panel.size(), QSize(604, 855));
        QCOMPARE(panel.ScaleX, 1.0);
        QCOMPARE(panel.ScaleY, 1.0);
        QCOMPARE(PageHeight, 3508);
        QVERIFY(!panel.printerAnswered());
    }

    void printerPositionsAreTruncated_data()
    {
        QTest::addColumn<QPoint>("logical");
        QTest::addColumn<QPoint>("device");
        // 2480 / 604 = 4.1059..., 3508 / 855 = 4.1029...
        QTest::newRow("25, 81 -> 102.6, 332.3") << QPoint(25, 81) << QPoint(102, 332);
        // The row that tells truncation from rounding: 816 * 3508 / 855 = 3347.98 must give 3347,
        // where rounding would give 3348.
        QTest::newRow("164, 816 -> 673.4, 3347.98") << QPoint(164, 816) << QPoint(673, 3347);
        QTest::newRow("0, 0") << QPoint(0, 0) << QPoint(0, 0);
    }
    void printerPositionsAreTruncated()
    {
        QFETCH(QPoint, logical);
        QFETCH(QPoint, device);
        TPreViewPanel panel;
        panel.FitToPage(PrinterPage{false, 2480, 3508});
        QList<TPreViewPanel::TextOut> calls;
        panel.setRecorder(&calls);
        // Called directly with a null third argument: the device position is worked out from the
        // scales and recorded without any printing going on.
        panel.PrintTextOut(logical.x(), logical.y(), nullptr, QStringLiteral("x"));
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().device, device);
    }
};

// Supplies main() with a QApplication, which the panel needs as a widget. The moc include below is
// needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestListPlacement)
#include "tst_list_placement.moc"
