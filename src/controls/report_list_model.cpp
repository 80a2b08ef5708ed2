#include "report_list_model.h"

#include "image_list.h"

#include <QIcon>

ReportListModel::ReportListModel(QObject *parent) : QAbstractTableModel(parent) {}

void ReportListModel::setColumns(const QList<Column> &columns)
{
    beginResetModel();
    m_columns = columns;
    m_rows.clear();
    m_pending.clear();
    endResetModel();
}

void ReportListModel::addColumn(const Column &column)
{
    QList<Column> columns = m_columns;
    columns.append(column);
    setColumns(columns);
}

void ReportListModel::appendTo(Storage &s, const QString &caption, const QStringList &subItems, int id, int image) const
{
    const int n = stride();
    s.cells.append(caption);
    for (int i = 1; i < n; ++i)
        s.cells.append(i - 1 < subItems.size() ? subItems.at(i - 1) : QString());
    s.ids.append(id);
    s.images.append(image);
}

int ReportListModel::addRow(const QString &caption, const QStringList &subItems, int id, int stateImage)
{
    if (m_filling) {
        appendRow(caption, subItems, id, stateImage);
        return (m_replace ? 0 : rows()) + int(m_pending.ids.size()) - 1;
    }
    const int row = rows();
    beginInsertRows({}, row, row);
    appendTo(m_rows, caption, subItems, id, stateImage);
    endInsertRows();
    return row;
}

void ReportListModel::beginFill(bool replace, int expectedRows)
{
    m_pending.clear();
    m_filling = true;
    m_replace = replace;
    if (expectedRows > 0) {
        m_pending.cells.reserve(qsizetype(expectedRows) * stride());
        m_pending.ids.reserve(expectedRows);
        m_pending.images.reserve(expectedRows);
    }
}

void ReportListModel::cancelFill()
{
    m_pending.clear();
    m_pending.cells.squeeze();
    m_pending.ids.squeeze();
    m_pending.images.squeeze();
    m_filling = false;
}

void ReportListModel::appendRow(const QString &caption, const QStringList &subItems, int id, int stateImage)
{
    if (!m_filling) {
        addRow(caption, subItems, id, stateImage);
        return;
    }
    appendTo(m_pending, caption, subItems, id, stateImage);
}

void ReportListModel::appendRowCells(const QString *cells, int count, int id, int stateImage)
{
    if (!m_filling) {
        QStringList sub;
        for (int i = 1; i < count; ++i)
            sub.append(cells[i]);
        addRow(count > 0 ? cells[0] : QString(), sub, id, stateImage);
        return;
    }
    const int n = stride();
    for (int i = 0; i < n; ++i)
        m_pending.cells.append(i < count ? cells[i] : QString());
    m_pending.ids.append(id);
    m_pending.images.append(stateImage);
}

void ReportListModel::endFill()
{
    if (!m_filling)
        return;
    m_filling = false;
    if (m_replace) {
        beginResetModel();
        m_rows = std::move(m_pending);
        m_pending = Storage();
        endResetModel();
        return;
    }
    const int added = int(m_pending.ids.size());
    if (added > 0) {
        beginInsertRows({}, rows(), rows() + added - 1);
        m_rows.cells.append(m_pending.cells);
        m_rows.ids.append(m_pending.ids);
        m_rows.images.append(m_pending.images);
        endInsertRows();
    }
    m_pending.clear();
}

void ReportListModel::clear()
{
    if (m_filling) {
        m_pending.clear();
        m_replace = true;
        return;
    }
    if (rows() == 0)
        return;
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void ReportListModel::removeRowAt(int row)
{
    if (!validRow(row))
        return;
    beginRemoveRows({}, row, row);
    const int n = stride();
    m_rows.cells.remove(qsizetype(row) * n, n);
    m_rows.ids.remove(row);
    m_rows.images.remove(row);
    endRemoveRows();
}

QString ReportListModel::cell(int row, int column) const
{
    if (!validRow(row) || column < 0 || column >= stride())
        return {};
    return m_rows.cells.at(qsizetype(row) * stride() + column);
}

void ReportListModel::setCell(int row, int column, const QString &text)
{
    if (!validRow(row) || column < 0 || column >= stride())
        return;
    m_rows.cells[qsizetype(row) * stride() + column] = text;
    const QModelIndex i = index(row, column);
    emit dataChanged(i, i, {Qt::DisplayRole});
}

int ReportListModel::id(int row) const
{
    return validRow(row) ? m_rows.ids.at(row) : 0;
}

void ReportListModel::setId(int row, int id)
{
    if (validRow(row))
        m_rows.ids[row] = id;
}

int ReportListModel::stateImage(int row) const
{
    return validRow(row) ? m_rows.images.at(row) : -1;
}

void ReportListModel::setStateImage(int row, int image)
{
    if (!validRow(row))
        return;
    m_rows.images[row] = image;
    const QModelIndex i = index(row, 0);
    emit dataChanged(i, i, {Qt::DecorationRole});
}

int ReportListModel::findId(int id) const
{
    return int(m_rows.ids.indexOf(id));
}

void ReportListModel::setStateImages(const ImageList *images)
{
    m_images = images;
    if (rows() > 0)
        emit dataChanged(index(0, 0), index(rows() - 1, 0), {Qt::DecorationRole});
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
    if (!index.isValid() || !validRow(index.row()) || index.column() >= columns())
        return {};
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
        return m_rows.cells.at(qsizetype(row) * stride() + index.column());
    case Qt::TextAlignmentRole:
        return int(m_columns.at(index.column()).alignment | Qt::AlignVCenter);
    case Qt::DecorationRole: {
        if (index.column() != 0 || !m_images)
            return {};
        const int image = m_rows.images.at(row);
        if (image >= 0)
            return m_images->icon(image);
        // A row without a mark keeps the room of one, so the texts of all rows line up.
        static const QIcon blank = [] {
            QPixmap pm(16, 16);
            pm.fill(Qt::transparent);
            return QIcon(pm);
        }();
        return blank;
    }
    case Qt::ToolTipRole: {
        // Columns are narrow: the whole text of a cell on hover.
        const QString &text = m_rows.cells.at(qsizetype(row) * stride() + index.column());
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    case IdRole:
        return m_rows.ids.at(row);
    case StateImageRole:
        return m_rows.images.at(row);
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
