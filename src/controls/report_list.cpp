#include "report_list.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QApplication>
#include <QHeaderView>
#include <QMimeData>
#include <QPainter>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>

namespace {

// Underlines the row under the pointer when the list tracks it.
class HotTrackDelegate : public QStyledItemDelegate
{
public:
    explicit HotTrackDelegate(TReportList *list) : QStyledItemDelegate(list), m_list(list) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (m_list->hotTrack() && index.row() == m_list->hotRow())
            option->font.setUnderline(true);
    }

private:
    TReportList *m_list;
};

} // namespace

namespace {

// Column captions wider than their column keep their beginning and end in "…", whatever the
// column's alignment (the style would cut a right-aligned caption at its start).
class ElidingHeader : public QHeaderView
{
public:
    explicit ElidingHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {}

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        if (!rect.isValid())
            return;
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = rect;
        opt.section = logicalIndex;
        opt.text = model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
        const QVariant alignment = model() ? model()->headerData(logicalIndex, orientation(), Qt::TextAlignmentRole)
                                           : QVariant();
        if (alignment.isValid())
            opt.textAlignment = Qt::Alignment(alignment.toInt());
        const int margin = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, &opt, this);
        if (fontMetrics().horizontalAdvance(opt.text) > rect.width() - margin) {
            opt.text = fontMetrics().elidedText(opt.text, Qt::ElideRight, rect.width() - margin);
            opt.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        }
        opt.position = QStyleOptionHeader::Middle;
        style()->drawControl(QStyle::CE_Header, &opt, painter, this);
    }
};

} // namespace

TReportList::TReportList(QWidget *parent) : QTreeView(parent), m_model(new ReportListModel(this))
{
    setModel(m_model);
    setItemDelegate(new HotTrackDelegate(this));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setTextElideMode(Qt::ElideRight);

    setHeader(new ElidingHeader(this));
    QHeaderView *h = header();
    h->setStretchLastSection(false);
    h->setSectionsMovable(false);
    h->setSectionsClickable(true);
    h->setMinimumSectionSize(0);
    h->setSortIndicatorShown(false);
    // A caption wider than its column keeps its beginning, whatever the column's alignment; the
    // captions keep the application's font when a list shows its rows in bold.
    h->setTextElideMode(Qt::ElideRight);
    h->setFont(QApplication::font());
    connect(h, &QHeaderView::sectionClicked, this, [this](int section) {
        if (section >= 0 && section < m_model->columns())
            emit columnClicked(m_model->column(section).tag);
    });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            emit rowDoubleClicked(index.row());
    });
}

void TReportList::setColumns(const QList<Column> &columns)
{
    m_model->setColumns(columns);
    for (int i = 0; i < columns.size(); ++i)
        setColumnWidth(i, qMax(0, columns.at(i).width));
}

void TReportList::addColumn(const QString &caption, Qt::Alignment alignment, int width, int tag)
{
    QList<Column> columns;
    for (int i = 0; i < m_model->columns(); ++i) {
        Column c = m_model->column(i);
        c.width = columnWidth(i);
        columns.append(c);
    }
    columns.append(Column{caption, alignment, width, tag});
    setColumns(columns);
}

TReportList::Column TReportList::column(int index) const
{
    Column c = m_model->column(index);
    c.width = columnWidth(index);
    return c;
}

int TReportList::addRow(const QString &caption, const QStringList &subItems, int id, int stateImage)
{
    return m_model->addRow(caption, subItems, id, stateImage);
}

void TReportList::setMultiSelect(bool multi)
{
    setSelectionMode(multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

bool TReportList::multiSelect() const
{
    return selectionMode() != QAbstractItemView::SingleSelection;
}

QList<int> TReportList::selectedRows() const
{
    // Walk the ranges, not every selected index: selecting all of 100 000 rows stays cheap.
    QList<int> rows;
    const QItemSelection selection = selectionModel()->selection();
    for (const QItemSelectionRange &range : selection)
        for (int r = range.top(); r <= range.bottom(); ++r)
            rows.append(r);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

QList<int> TReportList::selectedIds() const
{
    QList<int> ids;
    for (int row : selectedRows())
        ids.append(m_model->id(row));
    return ids;
}

int TReportList::selectedRow() const
{
    const QList<int> rows = selectedRows();
    return rows.isEmpty() ? -1 : rows.first();
}

void TReportList::selectRow(int row, bool clearOthers)
{
    if (row < 0 || row >= rowCount())
        return;
    QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::Select | QItemSelectionModel::Rows;
    if (clearOthers || !multiSelect())
        flags |= QItemSelectionModel::Clear;
    selectionModel()->select(m_model->index(row, 0), flags);
    selectionModel()->setCurrentIndex(m_model->index(row, 0), QItemSelectionModel::NoUpdate);
}

void TReportList::unselectRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    selectionModel()->select(m_model->index(row, 0), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
}

void TReportList::scrollToRow(int row)
{
    if (row >= 0 && row < rowCount())
        scrollTo(m_model->index(row, 0), QAbstractItemView::EnsureVisible);
}

ReportListDragData TReportList::selectedRowsData() const
{
    ReportListDragData data;
    data.sourceTag = m_tag;
    for (int row : selectedRows()) {
        ReportListDragData::Row r;
        r.id = m_model->id(row);
        r.caption = m_model->caption(row);
        for (int c = 1; c < m_model->columns(); ++c)
            r.subItems.append(m_model->cell(row, c));
        data.rows.append(r);
    }
    return data;
}

void TReportList::setHotTrack(bool on)
{
    m_hotTrack = on;
    setMouseTracking(on);
    viewport()->setMouseTracking(on);
    if (!on)
        setHotRow(-1);
}

void TReportList::setHotRow(int row)
{
    if (row == m_hotRow)
        return;
    const int old = m_hotRow;
    m_hotRow = row;
    updateRow(old);
    updateRow(row);
}

void TReportList::updateRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    QRect r = visualRect(m_model->index(row, 0));
    r.setLeft(0);
    r.setRight(viewport()->width());
    viewport()->update(r);
}

void TReportList::mouseMoveEvent(QMouseEvent *event)
{
    if (m_hotTrack) {
        const QModelIndex index = indexAt(event->position().toPoint());
        setHotRow(index.isValid() ? index.row() : -1);
    }
    QTreeView::mouseMoveEvent(event);
}

void TReportList::leaveEvent(QEvent *event)
{
    setHotRow(-1);
    QTreeView::leaveEvent(event);
}

bool TReportList::viewportEvent(QEvent *event)
{
    // Over the header the pointer has left the rows, though not the list.
    if (event->type() == QEvent::Leave)
        setHotRow(-1);
    return QTreeView::viewportEvent(event);
}

void TReportList::setDragSource(bool on)
{
    setDragEnabled(on);
    if (on && !acceptDrops())
        setDragDropMode(QAbstractItemView::DragOnly);
    else if (on)
        setDragDropMode(QAbstractItemView::DragDrop);
}

void TReportList::setDropTarget(bool on)
{
    setAcceptDrops(on);
    viewport()->setAcceptDrops(on);
    setDropIndicatorShown(on);
    if (on)
        setDragDropMode(dragEnabled() ? QAbstractItemView::DragDrop : QAbstractItemView::DropOnly);
    else
        setDragDropMode(dragEnabled() ? QAbstractItemView::DragOnly : QAbstractItemView::NoDragDrop);
}

void TReportList::startDrag(Qt::DropActions supportedActions)
{
    const ReportListDragData data = selectedRowsData();
    if (data.rows.isEmpty())
        return; // nothing selected: a drop of no rows would change nothing anyway
    auto *drag = new QDrag(this);
    drag->setMimeData(data.toMimeData());
    drag->exec(supportedActions | Qt::CopyAction, Qt::CopyAction);
}

bool TReportList::accepts(const QMimeData *mime) const
{
    if (!acceptDrops() || !ReportListDragData::canDecode(mime))
        return false;
    if (!m_acceptor)
        return true;
    return m_acceptor(ReportListDragData::fromMimeData(mime));
}

void TReportList::dragEnterEvent(QDragEnterEvent *event)
{
    if (accepts(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TReportList::dragMoveEvent(QDragMoveEvent *event)
{
    if (accepts(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TReportList::dropEvent(QDropEvent *event)
{
    if (!accepts(event->mimeData())) {
        event->ignore();
        return;
    }
    const ReportListDragData data = ReportListDragData::fromMimeData(event->mimeData());
    const QModelIndex under = indexAt(event->position().toPoint());
    event->acceptProposedAction();
    emit rowsDropped(data, under.isValid() ? under.row() : -1);
}

DraggedRows TReportList::selectedDragRows() const
{
    DraggedRows rows;
    for (const ReportListDragData::Row &row : selectedRowsData().rows)
        rows.append(DraggedRow{row.caption, row.id});
    return rows;
}
