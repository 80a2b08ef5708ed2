#include "list_page_scheme.h"

#include "controls/report_list.h"
#include "core/app_locale.h"
#include "core/tarvin_error.h"
#include "preview_panel.h"

#include <QFontMetrics>
#include <cmath>

namespace {

QFont styled(QFont font, int pointSize, bool bold, bool italic)
{
    font.setPointSize(pointSize);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

// The text of a cell as printed: cut with an ellipsis where a fitted column ends.
QString cellForColumn(const TPreViewPanel *panel, const PrintedList &doc, const QString &text, int width,
                      bool toPrinter)
{
    if (!doc.fitColumnsToPage)
        return text;
    const QFontMetrics metrics(panel->CanvasFont(toPrinter), panel);
    return metrics.elidedText(text, Qt::ElideRight, qMax(0, width - 4));
}

// L4 / R3: the captions of the shown columns from x = 25.
void drawCaptions(TPreViewPanel *panel, bool toPrinter, const PrintedList &doc, int y, const QFont &font)
{
    panel->SetCanvasFont(font, toPrinter);
    const TReportList *list = doc.list;
    if (!list)
        return;
    const QList<int> widths = printedColumnWidths(panel, doc);
    int x = 25;
    for (int c = 0; c < widths.size(); ++c) {
        if (widths.at(c) <= 0)
            continue;
        panel->TextOutAt(x, y, toPrinter, nullptr,
                         cellForColumn(panel, doc, list->column(c).caption, widths.at(c), toPrinter));
        x += widths.at(c);
    }
}

// L5 / R4: every row in the order shown; returns the y the last page-break test gave.
int drawRows(TPreViewPanel *panel, bool toPrinter, const PrintedList &doc, int y, const QFont &base)
{
    panel->SetCanvasFont(base, toPrinter);
    const TReportList *list = doc.list;
    if (!list)
        return y;
    const QList<int> widths = printedColumnWidths(panel, doc);
    for (int r = 0; r < list->rowCount(); ++r) {
        int x = 25;
        for (int c = 0; c < widths.size(); ++c) {
            if (widths.at(c) <= 0)
                continue;
            panel->TextOutAt(x, y, toPrinter, nullptr,
                             cellForColumn(panel, doc, list->cellText(r, c), widths.at(c), toPrinter));
            x += widths.at(c);
        }
        y = nextRowY(panel, toPrinter, y, doc.nextPageMarker, doc.ignoreNewPageErrors);
    }
    return y;
}

void drawListLayout(TPreViewPanel *panel, bool toPrinter, const PrintedList &doc, const QFont &base)
{
    QFont heading = base;
    if (!doc.topLine.isEmpty()) {
        heading.setPointSize(10);
        panel->TextOutAt(fieldAlignedX(panel, doc.topLine, heading), 10, toPrinter, &heading, doc.topLine);
    }
    heading = styled(heading, 16, true, false);
    panel->SetCanvasFont(heading, toPrinter);
    panel->TextOutAt(centredX(panel, doc.title, heading), 20, toPrinter, nullptr, doc.title);
    const int t = heading.pointSize();

    heading = styled(heading, 10, false, true);
    panel->SetCanvasFont(heading, toPrinter);
    panel->TextOutAt(centredX(panel, doc.subtitle, heading), t + 30, toPrinter, nullptr, doc.subtitle);

    heading = styled(heading, 10, true, false);
    drawCaptions(panel, toPrinter, doc, t + 50, heading);
    drawRows(panel, toPrinter, doc, t + 65, base);
}

void drawReceiptLayout(TPreViewPanel *panel, bool toPrinter, const PrintedList &doc, const QFont &base)
{
    const bool receipts = doc.layout == PrintedList::Layout::Receipts;
    QFont heading = styled(base, 10, true, true);
    panel->SetCanvasFont(heading, toPrinter);
    const QDate day = doc.date.isValid() ? doc.date : QDate::currentDate();
    const QString dateLine = appLocale().toString(day, QLocale::ShortFormat) + QStringLiteral(" г.");
    panel->TextOutAt(rightAlignedX(panel, dateLine, heading), 5, toPrinter, nullptr, dateLine);
    if (receipts && !doc.receiptName.isEmpty())
        panel->TextOutAt(rightAlignedX(panel, doc.receiptName, heading), 20, toPrinter, nullptr, doc.receiptName);

    heading = styled(heading, 16, true, false);
    panel->SetCanvasFont(heading, toPrinter);
    const QString title = QStringLiteral("Товарный чек");
    panel->TextOutAt(centredX(panel, title, heading), receipts ? 25 : 20, toPrinter, nullptr, title);

    heading = styled(heading, 10, true, false);
    drawCaptions(panel, toPrinter, doc, receipts ? 50 : 45, heading);
    const int y = drawRows(panel, toPrinter, doc, receipts ? 65 : 60, base);

    heading = styled(heading, 14, true, false);
    panel->SetCanvasFont(heading, toPrinter);
    panel->TextOutAt(20, y + 15, toPrinter, nullptr, QStringLiteral("Итого: ") + doc.total);
    panel->TextOutAt(20, y + 40, toPrinter, nullptr, QStringLiteral("Кассир _____________________"));
    panel->SetCanvasFont(base, toPrinter);
}

} // namespace

QList<int> printedColumnWidths(const TPreViewPanel *panel, const PrintedList &doc)
{
    QList<int> widths;
    if (!doc.list)
        return widths;
    int total = 0;
    for (int c = 0; c < doc.list->columnCount(); ++c) {
        const int width = doc.list->printWidth(c);
        widths.append(width <= HiddenColumnWidth ? 0 : width);
        total += widths.last();
    }
    const int room = panel->width() - 2 * 25;
    if (!doc.fitColumnsToPage || total <= room || room <= 0)
        return widths;
    // Each column keeps its share of the room; what rounding leaves goes to the first shown one.
    int given = 0;
    for (int &width : widths) {
        width = width * room / total;
        given += width;
    }
    for (int &width : widths)
        if (width > 0) {
            width += room - given;
            break;
        }
    return widths;
}

int centredX(const TPreViewPanel *panel, const QString &text, const QFont &font)
{
    const int width = panel->previewTextWidth(text, font);
    return int(std::trunc(panel->width() / 2.0 - width / 2.0));
}

int rightAlignedX(const TPreViewPanel *panel, const QString &text, const QFont &font)
{
    return int(std::trunc(double(panel->width()) - panel->previewTextWidth(text, font) - 30));
}

int fieldAlignedX(const TPreViewPanel *panel, const QString &text, const QFont &font)
{
    return int(std::trunc(double(panel->width()) - panel->previewTextWidth(text, font) -
                          panel->previewTextWidth(QStringLiteral("поле"), font)));
}

int nextRowY(TPreViewPanel *panel, bool toPrinter, int y, const QString &marker, bool ignoreNewPageErrors)
{
    if (!(panel->usablePageHeight() < y + 46))
        return y + 15;
    if (!toPrinter) {
        panel->TextOutAt(25, y + 15, false, nullptr, marker);
        return y + 30;
    }
    if (!panel->NewPage() && !ignoreNewPageErrors)
        throw TarvinError(QStringLiteral("Принтер не смог начать новую страницу; печать прервана."));
    return 20;
}

void drawPrintedList(TPreViewPanel *panel, TPreViewPanel *sender, const PrintedList &doc)
{
    const bool toPrinter = sender == nullptr;
    const QFont base = panel->CanvasFont(toPrinter);
    if (doc.layout == PrintedList::Layout::List)
        drawListLayout(panel, toPrinter, doc, base);
    else
        drawReceiptLayout(panel, toPrinter, doc, base);
    panel->SetCanvasFont(base, toPrinter);
}
