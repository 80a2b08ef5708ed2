#pragma once

#include <QDate>
#include <QFont>
#include <QList>
#include <QString>

class TPreViewPanel;
namespace Progress {
class Task;
}
class TReportList;

// What a list window prints: its texts, and the list whose shown columns and rows are printed.
struct PrintedList
{
    enum class Layout {
        List,    // income list, price list, sales list, order sheet
        Basket,  // receipt layout as the basket places it
        Receipts // receipt layout as the receipts window places it
    };
    Layout layout = Layout::List;
    QString topLine;  // list layout: the line above the title (order sheets), empty for none
    QString title;    // list layout; the receipt layout prints "Товарный чек"
    QString subtitle; // list layout
    QString nextPageMarker = QStringLiteral("next page");
    QString total;       // receipt layout: the text after "Итого: "
    QString receiptName; // receipts: the name of the selected receipt, empty for none
    QDate date;          // receipt layout: the day on the date line; today when not set
    // The price list, the basket and the receipts go on when the printer refuses a new page.
    bool ignoreNewPageErrors = false;
    // Columns fitted to the page (the price list): each as wide as its caption and its widest text
    // need in the printed type. When they are wider together than the page, the name column keeps a
    // third of the page, the others first cut captions wider than their texts, then the widest
    // texts; only what does not fit is cut. Texts sit in their columns as on screen: money right.
    bool fitColumnsToPage = false;
    const TReportList *list = nullptr;
};

// The draw routine of a printed list: the whole document in the page scheme of the printed
// lists. Sender given (the panel) draws the preview; no sender draws on the printer.
void drawPrintedList(TPreViewPanel *panel, TPreViewPanel *sender, const PrintedList &doc);

// One text of a page laid out for the printer, in logical units, with the printer canvas's font.
struct LaidOutText
{
    int x = 0;
    int y = 0;
    QFont font;
    QString text;
};
using LaidOutPage = QList<LaidOutText>;

// The document laid out page by page as the print target prints it, nothing sent to it. Reports its
// progress; a cancel throws Progress::Cancelled.
QList<LaidOutPage> layOutPrintedList(TPreViewPanel *panel, const PrintedList &doc);
// The print routine of a printed list: laid out first (a cancel there prints nothing), then drawn
// page by page in one print job, with progress that cannot be cancelled any more.
void printPrintedList(TPreViewPanel *panel, const PrintedList &doc, const QString &documentName);

// Placement rules, in logical units; widths measured on the preview canvas in font.
int centredX(const TPreViewPanel *panel, const QString &text, const QFont &font);
int rightAlignedX(const TPreViewPanel *panel, const QString &text, const QFont &font);
int fieldAlignedX(const TPreViewPanel *panel, const QString &text, const QFont &font);

// The page-break test after a row drawn at y: the y of the next row. In the preview a page
// that ends gets the marker on the following line; on the printer a new page starts at 20.
int nextRowY(TPreViewPanel *panel, bool toPrinter, int y, const QString &marker, bool ignoreNewPageErrors = false);

// The columns printed: those wider than 10 pixels (narrower ones are hidden columns).
constexpr int HiddenColumnWidth = 10;

// One printed column of the list: where it starts and how wide it is, in logical units.
struct PrintedColumn
{
    int column = 0; // in the list
    int x = 0;
    int width = 0;
    Qt::Alignment alignment = Qt::AlignLeft;
};

// The shown columns as printed, from x = 25: with the list's print widths, left aligned, or fitted
// to the page by the printed type of the captions and the rows (captionFont, rowFont). Measuring,
// a task given is advanced by one per cell.
QList<PrintedColumn> printedColumns(const TPreViewPanel *panel, const PrintedList &doc, const QFont &captionFont,
                                    const QFont &rowFont, Progress::Task *task = nullptr);
