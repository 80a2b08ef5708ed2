#include "list_page_scheme.h"

#include "controls/report_list.h"
#include "core/app_locale.h"
#include "core/clock.h"
#include "core/progress.h"
#include "core/tarvin_error.h"
#include "preview_panel.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Room between the texts of neighbouring fitted columns, in logical units (about 2 mm).
constexpr int ColumnGap = 6;
constexpr int LeftMargin = 25;

// The canvas one document is drawn on. A fitted document is laid out by its printed type (the type's
// own measure at the size a point has on the page) on both canvases and previewed at that size: the
// preview shows what the paper will, texts cut the same. Other documents keep the preview's measure.
struct Canvas
{
    TPreViewPanel *panel;
    bool toPrinter;
    const PrintedList &doc;
    double typeScale = 1.0;              // the drawn type's size over the printed type's
    Progress::Task *task = nullptr;      // on the printer: the steps laid out so far
    QList<LaidOutPage> *pages = nullptr; // given: the texts are laid out there instead of drawn

    bool fitted() const { return doc.fitColumnsToPage; }
    QFont styled(QFont font, int pointSize, bool bold, bool italic) const
    {
        font.setPointSizeF(pointSize * typeScale);
        font.setBold(bold);
        font.setItalic(italic);
        return font;
    }
    // The font a drawn one prints as.
    QFont printed(QFont font) const
    {
        if (typeScale != 1.0)
            font.setPointSizeF(font.pointSizeF() / typeScale);
        return font;
    }
    double width(const QString &text, const QFont &font) const
    {
        return fitted() ? panel->printedTextWidth(text, printed(font)) : panel->previewTextWidth(text, font);
    }
    int centred(const QString &text, const QFont &font) const
    {
        return fitted() ? int(std::trunc(panel->width() / 2.0 - width(text, font) / 2.0)) : centredX(panel, text, font);
    }
    int rightAligned(const QString &text, const QFont &font) const
    {
        return fitted() ? int(std::trunc(panel->width() - width(text, font) - 30)) : rightAlignedX(panel, text, font);
    }
    int fieldAligned(const QString &text, const QFont &font) const
    {
        return fitted() ? int(std::trunc(panel->width() - width(text, font) - width(QStringLiteral("поле"), font)))
                        : fieldAlignedX(panel, text, font);
    }
    void text(int x, int y, const QString &text) const
    {
        if (pages)
            pages->last().append({x, y, panel->CanvasFont(true), text});
        else
            panel->TextOutAt(x, y, toPrinter, nullptr, text);
    }
    void setFont(const QFont &font) const { panel->SetCanvasFont(font, toPrinter); }
    // The y of the row after one drawn at y; laid out, a page that ends begins a new one.
    int nextRow(int y) const
    {
        if (!pages)
            return nextRowY(panel, toPrinter, y, doc.nextPageMarker, doc.ignoreNewPageErrors);
        if (!(panel->usablePageHeight() < y + 46))
            return y + 15;
        pages->append(LaidOutPage());
        return 20;
    }
};

// Where a text of width textWidth starts in its column: as the column is aligned on screen.
int alignedX(const PrintedColumn &column, double textWidth)
{
    const double room = column.width - ColumnGap;
    if (column.alignment & Qt::AlignRight)
        return column.x + int(std::floor(room - textWidth));
    if (column.alignment & Qt::AlignHCenter)
        return column.x + int(std::floor((room - textWidth) / 2));
    return column.x;
}

// One text of a column: at the column's start, or, fitted, cut where its column ends and placed as
// the column is aligned.
void drawCell(const Canvas &canvas, const PrintedColumn &column, int y, const QFont &font, const QString &text)
{
    if (!canvas.fitted()) {
        canvas.text(column.x, y, text);
        return;
    }
    const QFont printed = canvas.printed(font);
    const QString shown = canvas.panel->printedElidedText(text, printed, column.width - ColumnGap);
    canvas.text(qMax(column.x, alignedX(column, canvas.panel->printedTextWidth(shown, printed))), y, shown);
}

// L4 / R3: the captions of the shown columns.
void drawCaptions(const Canvas &canvas, int y, const QFont &font, const QList<PrintedColumn> &columns)
{
    canvas.setFont(font);
    for (const PrintedColumn &column : columns)
        drawCell(canvas, column, y, font, canvas.doc.list->column(column.column).caption);
}

// L5 / R4: every row in the order shown; returns the y the last page-break test gave.
int drawRows(const Canvas &canvas, int y, const QFont &base, const QList<PrintedColumn> &columns)
{
    canvas.setFont(base);
    const PrintedList &doc = canvas.doc;
    if (!doc.list)
        return y;
    const qint64 measured = canvas.task ? canvas.task->total() - doc.list->rowCount() : 0;
    for (int r = 0; r < doc.list->rowCount(); ++r) {
        for (const PrintedColumn &column : columns)
            drawCell(canvas, column, y, base, doc.list->cellText(r, column.column));
        y = canvas.nextRow(y);
        if (canvas.task)
            canvas.task->advanceOrThrow(measured + r + 1);
    }
    return y;
}

QList<PrintedColumn> columnsOf(const Canvas &canvas, const QFont &captionFont, const QFont &rowFont)
{
    return printedColumns(canvas.panel, canvas.doc, canvas.printed(captionFont), canvas.printed(rowFont), canvas.task);
}

// What one fitted column needs, in logical units with its gap: for its caption and for its texts.
struct ColumnNeed
{
    int caption = 0;
    int texts = 0;
    int whole() const { return qMax(caption, texts); }
};

// The narrowest a column that must give room keeps: about six letters of a caption.
constexpr int NarrowestColumn = 40;

// Widths between floors and needs that fill at most room: each column gets min(need, cap), never
// less than its floor, with the largest cap that fits. Empty when the floors alone do not fit.
QList<int> fillTo(const QList<int> &needs, const QList<int> &floors, int room)
{
    auto widthsAt = [&](int cap) {
        QList<int> widths;
        for (int i = 0; i < needs.size(); ++i)
            widths.append(qMax(floors.at(i), qMin(needs.at(i), cap)));
        return widths;
    };
    auto sum = [](const QList<int> &widths) {
        int total = 0;
        for (int w : widths)
            total += w;
        return total;
    };
    if (sum(widthsAt(0)) > room)
        return {};
    int low = 0;
    int high = *std::max_element(needs.cbegin(), needs.cend());
    while (low < high) {
        const int cap = (low + high + 1) / 2;
        if (sum(widthsAt(cap)) <= room)
            low = cap;
        else
            high = cap - 1;
    }
    return widthsAt(low);
}

// The widths of the fitted columns on room. Whole when they fit. Otherwise the name (the stretch
// column) keeps a third of the room or its caption, what it shows mattering most on a price list;
// the others first cut the captions that are wider than their texts, then their texts, the widest
// first; whatever is left over goes to the name.
QList<int> fittedWidths(const QList<ColumnNeed> &needs, int stretch, int room)
{
    QList<int> whole;
    for (const ColumnNeed &need : needs)
        whole.append(need.whole());
    QList<int> nameKept = whole;
    QList<int> textsKept = whole;
    QList<int> anyCut = whole;
    for (int i = 0; i < needs.size(); ++i) {
        const int narrowest = qMin(whole.at(i), NarrowestColumn);
        if (i == stretch) {
            nameKept[i] = textsKept[i] = qMin(whole.at(i), qMax(needs.at(i).caption, room / 3));
            anyCut[i] = narrowest;
        } else {
            textsKept[i] = qMax(needs.at(i).texts, narrowest);
            anyCut[i] = narrowest;
        }
    }
    for (const QList<int> &floors : {whole, nameKept, textsKept, anyCut}) {
        QList<int> widths = fillTo(whole, floors, room);
        if (widths.isEmpty())
            continue;
        int total = 0;
        for (int w : widths)
            total += w;
        if (stretch >= 0 && total < room)
            widths[stretch] = qMin(whole.at(stretch), widths.at(stretch) + room - total);
        return widths;
    }
    return fillTo(whole, QList<int>(whole.size(), 0), room);
}

void drawListLayout(const Canvas &canvas, const QFont &base)
{
    const PrintedList &doc = canvas.doc;
    QFont heading = base;
    if (!doc.topLine.isEmpty()) {
        heading = canvas.styled(heading, 10, heading.bold(), heading.italic());
        canvas.setFont(heading);
        canvas.text(canvas.fieldAligned(doc.topLine, heading), 10, doc.topLine);
    }
    constexpr int TitleSize = 16;
    heading = canvas.styled(heading, TitleSize, true, false);
    canvas.setFont(heading);
    canvas.text(canvas.centred(doc.title, heading), 20, doc.title);
    const int t = TitleSize;

    heading = canvas.styled(heading, 10, false, true);
    canvas.setFont(heading);
    canvas.text(canvas.centred(doc.subtitle, heading), t + 30, doc.subtitle);

    heading = canvas.styled(heading, 10, true, false);
    const QList<PrintedColumn> columns = columnsOf(canvas, heading, base);
    drawCaptions(canvas, t + 50, heading, columns);
    drawRows(canvas, t + 65, base, columns);
}

void drawReceiptLayout(const Canvas &canvas, const QFont &base)
{
    const PrintedList &doc = canvas.doc;
    const bool receipts = doc.layout == PrintedList::Layout::Receipts;
    QFont heading = canvas.styled(base, 10, true, true);
    canvas.setFont(heading);
    const QDate day = doc.date.isValid() ? doc.date : Clock::today();
    const QString dateLine = appLocale().toString(day, QLocale::ShortFormat) + QStringLiteral(" г.");
    canvas.text(canvas.rightAligned(dateLine, heading), 5, dateLine);
    if (receipts && !doc.receiptName.isEmpty())
        canvas.text(canvas.rightAligned(doc.receiptName, heading), 20, doc.receiptName);

    heading = canvas.styled(heading, 16, true, false);
    canvas.setFont(heading);
    const QString title = QStringLiteral("Товарный чек");
    canvas.text(canvas.centred(title, heading), receipts ? 25 : 20, title);

    heading = canvas.styled(heading, 10, true, false);
    const QList<PrintedColumn> columns = columnsOf(canvas, heading, base);
    drawCaptions(canvas, receipts ? 50 : 45, heading, columns);
    const int y = drawRows(canvas, receipts ? 65 : 60, base, columns);

    heading = canvas.styled(heading, 14, true, false);
    canvas.setFont(heading);
    canvas.text(20, y + 15, QStringLiteral("Итого: ") + doc.total);
    canvas.text(20, y + 40, QStringLiteral("Кассир _____________________"));
    canvas.setFont(base);
}

// The columns printedColumns gives.
qint64 printedColumnCount(const PrintedList &doc)
{
    qint64 count = 0;
    for (int c = 0; c < doc.list->columnCount(); ++c)
        count += doc.list->printWidth(c) > HiddenColumnWidth ? 1 : 0;
    return count;
}

} // namespace

QList<PrintedColumn> printedColumns(const TPreViewPanel *panel, const PrintedList &doc, const QFont &captionFont,
                                    const QFont &rowFont, Progress::Task *task)
{
    QList<PrintedColumn> columns;
    const TReportList *list = doc.list;
    if (!list)
        return columns;
    for (int c = 0; c < list->columnCount(); ++c) {
        const int width = list->printWidth(c);
        if (width > HiddenColumnWidth)
            columns.append({c, 0, width, list->column(c).alignment});
    }
    if (doc.fitColumnsToPage) {
        QList<ColumnNeed> needs;
        int stretch = -1;
        qint64 done = 0;
        for (const PrintedColumn &column : columns) {
            double widest = 0;
            for (int r = 0; r < list->rowCount(); ++r) {
                widest = qMax(widest, panel->printedTextWidth(list->cellText(r, column.column), rowFont));
                if (task)
                    task->advanceOrThrow(++done);
            }
            if (column.column == list->stretchColumn())
                stretch = int(needs.size());
            const double caption = panel->printedTextWidth(list->column(column.column).caption, captionFont);
            needs.append({int(std::ceil(caption)) + ColumnGap, int(std::ceil(widest)) + ColumnGap});
        }
        const QList<int> widths = fittedWidths(needs, stretch, panel->width() - 2 * LeftMargin);
        for (int i = 0; i < columns.size(); ++i)
            columns[i].width = widths.at(i);
    }
    int x = LeftMargin;
    for (PrintedColumn &column : columns) {
        column.x = x;
        x += column.width;
    }
    return columns;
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

namespace {

void drawOn(Canvas &canvas)
{
    TPreViewPanel *panel = canvas.panel;
    const PrintedList &doc = canvas.doc;
    const QFont canvasFont = panel->CanvasFont(canvas.toPrinter);
    QFont base = canvasFont;
    if (doc.fitColumnsToPage && !canvas.toPrinter) {
        canvas.typeScale = panel->printTypeScale();
        base.setPointSizeF(canvasFont.pointSizeF() * canvas.typeScale);
        // Unhinted, the screen's type keeps the printer's proportions: the texts fill their columns alike.
        base.setHintingPreference(QFont::PreferNoHinting);
    }
    if (doc.layout == PrintedList::Layout::List)
        drawListLayout(canvas, base);
    else
        drawReceiptLayout(canvas, base);
    panel->SetCanvasFont(canvasFont, canvas.toPrinter);
}

} // namespace

void drawPrintedList(TPreViewPanel *panel, TPreViewPanel *sender, const PrintedList &doc)
{
    Canvas canvas{panel, sender == nullptr, doc};
    drawOn(canvas);
}

QList<LaidOutPage> layOutPrintedList(TPreViewPanel *panel, const PrintedList &doc)
{
    QList<LaidOutPage> pages{{}};
    const qint64 rows = doc.list ? doc.list->rowCount() : 0;
    const qint64 measured = doc.list && doc.fitColumnsToPage ? rows * printedColumnCount(doc) : 0;
    Progress::Task task(QStringLiteral("Подготовка страниц к печати…"), measured + rows);
    const TPreViewPanel::LayoutForPrinter asPrinted(*panel);
    Canvas canvas{panel, true, doc};
    canvas.task = &task;
    canvas.pages = &pages;
    drawOn(canvas);
    return pages;
}

void printPrintedList(TPreViewPanel *panel, const PrintedList &doc, const QString &documentName)
{
    // A print job once begun reaches the printer whatever follows (the print system cannot take it
    // back): the pages are laid out first, where a cancel still leaves nothing printed.
    const QList<LaidOutPage> pages = layOutPrintedList(panel, doc);
    const QFont canvasFont = panel->CanvasFont(true);
    panel->PrintDocument(documentName, [&] {
        Progress::Task task(QStringLiteral("Печать…"), pages.size(), false);
        for (qsizetype p = 0; p < pages.size(); ++p) {
            if (p > 0 && !panel->NewPage() && !doc.ignoreNewPageErrors)
                throw TarvinError(QStringLiteral("Принтер не смог начать новую страницу; печать прервана."));
            for (const LaidOutText &t : pages.at(p)) {
                panel->SetCanvasFont(t.font, true);
                panel->TextOutAt(t.x, t.y, true, nullptr, t.text);
            }
            task.advance(p + 1);
        }
        panel->SetCanvasFont(canvasFont, true);
    });
}
