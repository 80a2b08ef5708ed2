#pragma once

#include <QDate>
#include <QFont>
#include <QString>

class TPreViewPanel;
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
    // Columns wider together than the page are narrowed, the widest first, to end at the right
    // margin (as wide as the left one), and every text is cut at the end of its column.
    bool fitColumnsToPage = false;
    const TReportList *list = nullptr;
};

// The draw routine of a printed list: the whole document in the page scheme of the printed
// lists. Sender given (the panel) draws the preview; no sender draws on the printer.
void drawPrintedList(TPreViewPanel *panel, TPreViewPanel *sender, const PrintedList &doc);

// Placement rules, in logical units; widths measured on the preview canvas in font.
int centredX(const TPreViewPanel *panel, const QString &text, const QFont &font);
int rightAlignedX(const TPreViewPanel *panel, const QString &text, const QFont &font);
int fieldAlignedX(const TPreViewPanel *panel, const QString &text, const QFont &font);

// The page-break test after a row drawn at y: the y of the next row. In the preview a page
// that ends gets the marker on the following line; on the printer a new page starts at 20.
int nextRowY(TPreViewPanel *panel, bool toPrinter, int y, const QString &marker, bool ignoreNewPageErrors = false);

// The columns printed: those wider than 10 pixels (narrower ones are hidden columns).
constexpr int HiddenColumnWidth = 10;

// The printed width of each column of the list, 0 for a hidden one: the on-screen widths, or,
// when the document fits its columns, those widths narrowed to the page.
QList<int> printedColumnWidths(const TPreViewPanel *panel, const PrintedList &doc);
