/*
 * Serves a table view from two stores of rows: m_rows, which the view sees, and m_pending, where a
 * bulk fill gathers rows unseen. endFill brings the gathered rows over in one reset or one insert,
 * so a beginFill needs an endFill or a cancelFill after it. releaseOldRows opens the reset early,
 * and m_released remembers this until endFill or setColumns closes it. Outside a fill, added and
 * removed rows are signalled at once.
 */
#include "report_list_model.h"

#include "image_list.h"

#include <QIcon>
#include <QVarLengthArray>

ReportListModel::ReportListModel(QObject *parent) : QAbstractTableModel(parent) {}

void ReportListModel::setColumns(const QList<Column> &columns)
{
    // After releaseOldRows a reset is already open; a second begin would lack its end, as
    // endResetModel runs once below.
    if (!m_released)
        beginResetModel();
    m_columns = columns;
    // The stores lay out cells by the number of columns, so both start anew; a fill under way ends
    // here and its rows are dropped.
    m_rows = ReportRows(stride());
    m_pending = ReportRows(stride());
    m_filling = false;
    m_released = false;
    endResetModel();
}

// Goes through setColumns, so the rows are dropped here too: add the columns before the rows.
void ReportListModel::addColumn(const Column &column)
{
    QList<Column> columns = m_columns;
    columns.append(column);
    setColumns(columns);
}

namespace {

// The cells of a row given as caption and sub-items.
QVarLengthArray<ReportCell, 16> rowCells(const QString &caption, const QStringList &subItems)
{
    // Up to 16 cells need no heap allocation; a longer row moves to the heap.
    QVarLengthArray<ReportCell, 16> cells;
    cells.append(ReportCell(caption));
    for (const QString &text : subItems)
        cells.append(ReportCell(text));
    return cells;
}

} // namespace

int ReportListModel::addRow(const QString &caption, const QStringList &subItems, int id, int stateImage)
{
    if (m_filling) {
        appendRow(caption, subItems, id, stateImage);
        // The index the row will have after endFill: with 5 rows kept, the first one appended gets
        // 5 + 1 - 1 = 5; in a replacing fill it gets 0.
        return (m_replace ? 0 : rows()) + m_pending.rows() - 1;
    }
    const int row = rows();
    const auto cells = rowCells(caption, subItems);
    beginInsertRows({}, row, row);
    m_rows.append(cells.constData(), int(cells.size()), id, stateImage);
    endInsertRows();
    return row;
}

void ReportListModel::beginFill(bool replace, int expectedRows)
{
    // Closes the open reset before another can begin, which also shows the rows gathered so far.
    // Rows of an unfinished fill that released nothing are dropped below.
    if (m_released) // a fill that never ended
        endFill();
    m_pending = ReportRows(stride());
    m_filling = true;
    m_replace = replace;
    if (expectedRows > 0) {
        ReportRows::Sizes sizes;
        sizes.rows = expectedRows;
        sizes.cells = qsizetype(expectedRows) * stride();
        m_pending.reserve(sizes);
    }
}

void ReportListModel::releaseOldRows()
{
    if (!m_filling || !m_replace || m_released)
        return;
    // Read before m_rows is emptied. reserve adds a sixteenth, so 160 old rows make room for 170.
    const ReportRows::Sizes sizes = m_rows.sizes();
    beginResetModel();
    m_released = true;
    m_pending.keepShownTexts(m_rows);
    m_rows = ReportRows(stride());
    // The new rows take the room the old ones took, grown once rather than step by step.
    if (m_pending.isEmpty())
        m_pending.reserve(sizes);
}

void ReportListModel::cancelFill()
{
    // The old rows are gone and the reset is open, so the only way back to a consistent model is
    // to finish the fill with what it has.
    if (m_released) {
        endFill();
        return;
    }
    m_pending = ReportRows(stride());
    m_filling = false;
}

void ReportListModel::appendRow(const QString &caption, const QStringList &subItems, int id, int stateImage)
{
    // addRow and appendRow hand over to each other in opposite states of m_filling, so the calls
    // cannot go round in circles.
    if (!m_filling) {
        addRow(caption, subItems, id, stateImage);
        return;
    }
    const auto cells = rowCells(caption, subItems);
    m_pending.append(cells.constData(), int(cells.size()), id, stateImage);
}

void ReportListModel::appendRowCells(const QString *cells, int count, int id, int stateImage)
{
    QVarLengthArray<ReportCell, 16> row;
    for (int i = 0; i < count; ++i)
        row.append(ReportCell(cells[i]));
    appendRowCells(row.constData(), count, id, stateImage);
}

// The count may differ from the number of columns: with 3 columns, 2 cells leave the third empty
// and 5 cells lose the last two.
void ReportListModel::appendRowCells(const ReportCell *cells, int count, int id, int stateImage)
{
    if (m_filling) {
        m_pending.append(cells, count, id, stateImage);
        return;
    }
    const int row = rows();
    beginInsertRows({}, row, row);
    m_rows.append(cells, count, id, stateImage);
    endInsertRows();
}

void ReportListModel::endFill()
{
    if (!m_filling)
        return;
    m_filling = false;
    if (m_released) {
        m_released = false;
        m_rows = std::move(m_pending);
        m_pending = ReportRows(stride());
        endResetModel();
        return;
    }
    // Runs even when nothing was appended: a replacing fill without rows empties the list.
    if (m_replace) {
        beginResetModel();
        m_pending.keepShownTexts(m_rows);
        m_rows = std::move(m_pending);
        m_pending = ReportRows(stride());
        endResetModel();
        return;
    }
    const int added = m_pending.rows();
    // An insert range must not end before it starts, so an empty fill signals nothing. Adding 3
    // rows to 5 announces rows 5 to 7.
    if (added > 0) {
        beginInsertRows({}, rows(), rows() + added - 1);
        m_rows.append(m_pending);
        endInsertRows();
    }
    m_pending = ReportRows(stride());
}

void ReportListModel::clear()
{
    // No signal yet: turning the fill into a replacing one makes endFill drop the old rows, and
    // rows appended after this call still arrive.
    if (m_filling) {
        m_pending = ReportRows(stride());
        m_replace = true;
        return;
    }
    if (rows() == 0)
        return;
    beginResetModel();
    m_rows = ReportRows(stride());
    endResetModel();
}

void ReportListModel::removeRowAt(int row)
{
    if (!validRow(row))
        return;
    beginRemoveRows({}, row, row);
    m_rows.removeRow(row);
    endRemoveRows();
}

// Column 0 is valid even before any column is set, since stride is then 1.
QString ReportListModel::cell(int row, int column) const
{
    return validCell(row, column) ? m_rows.text(row, column) : QString();
}

qsizetype ReportListModel::cellLength(int row, int column) const
{
    return validCell(row, column) ? m_rows.textLength(row, column) : 0;
}

void ReportListModel::setCell(int row, int column, const QString &text)
{
    if (!validCell(row, column))
        return;
    m_rows.setText(row, column, text);
    const QModelIndex i = index(row, column);
    emit dataChanged(i, i, {Qt::DisplayRole});
}

int ReportListModel::id(int row) const
{
    return validRow(row) ? m_rows.id(row) : 0;
}

void ReportListModel::setId(int row, int id)
{
    if (validRow(row))
        m_rows.setId(row, id);
}

int ReportListModel::stateImage(int row) const
{
    return validRow(row) ? m_rows.image(row) : -1;
}

void ReportListModel::setStateImage(int row, int image)
{
    if (!validRow(row))
        return;
    m_rows.setImage(row, image);
    const QModelIndex i = index(row, 0);
    emit dataChanged(i, i, {Qt::DecorationRole});
}

// Searches from the top, row by row, and sees only m_rows: rows waiting in a fill are not found
// until endFill.
int ReportListModel::findId(int id) const
{
    return m_rows.findId(id);
}

// The pointer is read whenever a decoration is asked for, so the images must outlive the model or
// be reset to null first.
void ReportListModel::setStateImages(const ImageList *images)
{
    m_images = images;
    if (rows() > 0)
        emit dataChanged(index(0, 0), index(rows() - 1, 0), {Qt::DecorationRole});
}

// Built on the first call, since a pixmap needs the running GUI application.
const QIcon &ReportListModel::blankMark()
{
    static const QIcon blank = [] {
        QPixmap pm(16, 16);
        pm.fill(Qt::transparent);
        return QIcon(pm);
    }();
    return blank;
}

int ReportListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rows();
}

int ReportListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant ReportListModel::data(const QModelIndex &index, int role) const
{
    // Between releaseOldRows and endFill rows() is 0, so an index kept from before gets an empty
    // value here.
    if (!index.isValid() || !validRow(index.row()) || index.column() >= columns())
        return {};
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
        return m_rows.text(row, index.column());
    case Qt::TextAlignmentRole:
        return int(m_columns.at(index.column()).alignment | Qt::AlignVCenter);
    case Qt::DecorationRole: {
        // Without images no room is kept before the caption; with them, even a row whose image is
        // -1 gets the blank mark.
        if (index.column() != 0 || !m_images)
            return {};
        const int image = m_rows.image(row);
        if (image >= 0)
            return m_images->icon(image);
        return blankMark();
    }
    case Qt::ToolTipRole: {
        // Columns are narrow: the whole text of a cell on hover.
        const QString text = m_rows.text(row, index.column());
        // An invalid value, not an empty string, tells the view there is no tip.
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    case IdRole:
        return m_rows.id(row);
    case StateImageRole:
        return m_rows.image(row);
    default:
        return {};
    }
}

QVariant ReportListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columns())
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return m_columns.at(section).caption;
    if (role == Qt::TextAlignmentRole)
        return int(m_columns.at(section).alignment | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags ReportListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
}
