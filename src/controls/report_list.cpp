#include "report_list.h"

#include "core/session_state.h"
#include "core/settings_store.h"
#include "core/settings_values.h"
#include "core/tarvin_error.h"
#include "report_list_header.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <algorithm>
#include <memory>

namespace {

// Underlines the row under the pointer when the list tracks it, and paints each cell with one
// layout of its text. The style lays a cell's text out once to place it and again to draw it; here
// the style draws the cell without its text (background, selection, image, focus) and the text is
// drawn from a layout kept for it, placed and elided as the style would, so a repaint lays out
// nothing again.
class ReportListDelegate : public QStyledItemDelegate
{
public:
    explicit ReportListDelegate(TReportList *list) : QStyledItemDelegate(list), m_list(list) {}

    void dropLayouts() { m_layouts.clear(); }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QWidget *widget = opt.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        // A style sheet's style places texts its own way, and wrapped texts take several lines.
        if (opt.text.isEmpty() || (opt.features & QStyleOptionViewItem::WrapText) ||
            style->inherits("QStyleSheetStyle") || !opt.showDecorationSelected) {
            style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
            return;
        }
        const QString text = opt.text;
        opt.text.clear();
        opt.features &= ~QStyleOptionViewItem::HasDisplay;
        // With whole rows selected the text takes all the room beside the image, whatever its size.
        const QRect display = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
        // Without its text, a cell that is not selected, focused or under the pointer and has no
        // image (but the transparent one of an unmarked row), check box or background of its own is
        // one the style draws nothing for.
        const bool noImage = opt.icon.isNull() || opt.icon.cacheKey() == ReportListModel::blankMark().cacheKey();
        const bool plain = noImage && !(opt.features & QStyleOptionViewItem::HasCheckIndicator) &&
                           opt.backgroundBrush.style() == Qt::NoBrush &&
                           !(opt.state & (QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver));
        if (!plain)
            style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const QRect textRect = display.adjusted(margin, 0, -margin, 0);
        const Qt::Alignment alignment = QStyle::visualAlignment(opt.direction, opt.displayAlignment);
        const Layout &layout = layoutFor(text, opt, textRect.width(), alignment);
        const QRect placed = QStyle::alignedRect(opt.direction, opt.displayAlignment, layout.size, textRect);

        QPalette::ColorGroup group = opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
            group = QPalette::Inactive;
        painter->save();
        painter->setClipRect(opt.rect);
        painter->setPen(
            opt.palette.color(group, opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        layout.text->draw(painter, placed.topLeft());
        painter->restore();
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (m_list->hotTrack() && index.row() == m_list->hotRow())
            option->font.setUnderline(true);
    }

private:
    struct Layout
    {
        std::shared_ptr<QTextLayout> text;
        QSize size;
    };

    // The text as shown in a room of width: elided when wider, laid out on one line.
    const Layout &layoutFor(const QString &text, const QStyleOptionViewItem &opt, int width,
                            Qt::Alignment alignment) const
    {
        const Key key{text, opt.font, width, int(alignment), opt.direction == Qt::RightToLeft};
        auto found = m_layouts.constFind(key);
        if (found != m_layouts.constEnd())
            return *found;
        // The layouts of the rows on show are kept; those of rows listed before go at some point.
        if (m_layouts.size() >= MaxLayouts)
            m_layouts.clear();
        QTextOption textOption;
        textOption.setWrapMode(QTextOption::ManualWrap);
        textOption.setTextDirection(opt.direction);
        textOption.setAlignment(alignment);
        auto layout = std::make_shared<QTextLayout>(text, opt.font);
        layout->setTextOption(textOption);
        QSizeF size = layOut(*layout, width);
        if (size.width() > width) {
            const QString elided = QFontMetrics(opt.font).elidedText(text, opt.textElideMode, width);
            layout = std::make_shared<QTextLayout>(elided, opt.font);
            layout->setTextOption(textOption);
            size = layOut(*layout, width);
        }
        // Placed as the style places it: by the box of its line, which the text option aligns within.
        return *m_layouts.insert(key, Layout{layout, layout->boundingRect().size().toSize()});
    }

    static QSizeF layOut(QTextLayout &layout, int width)
    {
        // Without its cache a layout lets its glyphs go when laid out and shapes the text again to draw.
        layout.setCacheEnabled(true);
        qreal height = 0;
        qreal used = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, height));
            height += line.height();
            used = qMax(used, line.naturalTextWidth());
        }
        layout.endLayout();
        return {used, height};
    }

    struct Key
    {
        QString text;
        QFont font;
        int width;
        int alignment;
        bool rightToLeft;
        bool operator==(const Key &) const = default;
    };
    friend size_t qHash(const Key &key, size_t seed = 0)
    {
        return qHashMulti(seed, key.text, key.font, key.width, key.alignment, key.rightToLeft);
    }

    static constexpr qsizetype MaxLayouts = 2048;
    TReportList *m_list;
    mutable QHash<Key, Layout> m_layouts;
};

} // namespace

TReportList::TReportList(QWidget *parent)
    : QTreeView(parent), m_model(new ReportListModel(this)), m_header(new ReportListHeader(this))
{
    setModel(m_model);
    setItemDelegate(new ReportListDelegate(this));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setTextElideMode(Qt::ElideRight);

    setHeader(m_header);
    QHeaderView *h = header();
    h->setStretchLastSection(false);
    h->setSectionsMovable(false);
    h->setSectionsClickable(true);
    h->setMinimumSectionSize(0);
    // The tree view shows no mark while it does not sort itself; the list's mark shows the order.
    h->setSortIndicatorShown(true);
    // The captions keep the application's font when a list shows its rows in bold: the weight is
    // set explicitly, or the list's bold would pass on to the header.
    h->setTextElideMode(Qt::ElideRight);
    QFont captions = QApplication::font();
    captions.setBold(false);
    h->setFont(captions);
    connect(h, &QHeaderView::sectionClicked, this, [this](int section) {
        if (section >= 0 && section < m_model->columns())
            emit columnClicked(m_model->column(section).tag);
        // The header turns its mark on every click; the mark shows the order the rows are in.
        applySortMark();
    });
    connect(h, &QHeaderView::sectionResized, this,
            [this](int section, int, int width) { userResized(section, width); });
    // A width the user dragged is kept when the button is let go, not at every step of the drag.
    h->viewport()->installEventFilter(this);
    // Columns the user did not set widen to what they show.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { contentChanged(); });
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this] { contentChanged(); });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            emit rowDoubleClicked(index.row());
    });
}

void TReportList::setColumns(const QList<Column> &columns)
{
    m_model->setColumns(columns);
    m_header->captionsChanged();
    m_cellWidths.clear();
    m_userWidths = QList<double>(columns.size(), 0.0);
    for (int i = 0; i < columns.size(); ++i) {
        // A hidden column stays hidden: the user cannot drag it open by accident.
        const bool hidden = columns.at(i).width <= ReportListModel::HiddenColumnWidth;
        header()->setSectionResizeMode(i, hidden ? QHeaderView::Fixed : QHeaderView::Interactive);
    }
    loadWidths();
    applyWidths();
    applySortMark();
}

void TReportList::addColumn(const QString &caption, Qt::Alignment alignment, int width, int tag)
{
    QList<Column> columns;
    for (int i = 0; i < m_model->columns(); ++i)
        columns.append(m_model->column(i));
    columns.append(Column{caption, alignment, width, tag});
    setColumns(columns);
}

double TReportList::widthScale() const
{
    // Measured once: every width the list sets asks for it.
    keepMeasuresCurrent();
    if (m_scaleKnown)
        return m_scale;
    // The widths were given for a system font whose digits are 6 pixels wide; digits are what the
    // narrow columns hold (prices, stock, part numbers).
    constexpr double GivenDigitWidth = 6.0;
    const double digit = QFontMetricsF(font(), this).horizontalAdvance(QStringLiteral("0123456789")) / 10.0;
    m_scale = digit > 0 ? digit / GivenDigitWidth : 1.0;
    m_scaleKnown = true;
    return m_scale;
}

void TReportList::keepMeasuresCurrent() const
{
    // What was measured holds for one font at one resolution (a list measured before it is shown
    // may come to a screen of another).
    const std::pair<QFont, int> now(font(), logicalDpiX());
    if (m_measuredFor && *m_measuredFor == now)
        return;
    m_measuredFor = now;
    m_cellWidths.clear();
    m_scaleKnown = false;
}

int TReportList::fittedWidth(int column) const
{
    if (column < 0 || column >= m_model->columns())
        return 0;
    const int given = m_model->column(column).width;
    if (given <= ReportListModel::HiddenColumnWidth)
        return qMax(0, given);
    const int scaled = qRound(given * widthScale());
    int width = qMax(scaled, m_header->captionWidth(column));
    // A text far wider than the column was meant for (a long comment) is cut rather than taking
    // the whole window; the name column takes the free width instead.
    if (column != stretchColumn())
        width = qMax(width, qMin(m_contentWidths.value(column), 3 * scaled));
    return width;
}

void TReportList::contentChanged()
{
    measureContent();
    applyWidths();
}

void TReportList::measureContent()
{
    const int columns = m_model->columns();
    m_contentWidths = QList<int>(columns, 0);
    const int rows = m_model->rows();
    if (rows == 0)
        return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // The widest text is among the longest ones: only those are measured, so a list of
    // 100 000 rows costs one pass over the lengths.
    constexpr int Candidates = 16;
    const int stretch = stretchColumn();
    QList<int> measured;
    for (int c = 0; c < columns; ++c)
        if (c != stretch && m_model->column(c).width > ReportListModel::HiddenColumnWidth)
            measured.append(c);
    const QList<QList<int>> longest = m_model->longestRows(measured, Candidates);
    for (qsizetype i = 0; i < measured.size(); ++i) {
        int widest = 0;
        for (int row : longest.at(i))
            widest = qMax(widest, cellWidth(option, row, measured.at(i)));
        m_contentWidths[measured.at(i)] = widest;
    }
}

int TReportList::cellWidth(const QStyleOptionViewItem &option, int row, int column) const
{
    // A relisting shows mostly the texts it showed before: each is measured once per font and style.
    keepMeasuresCurrent();
    const std::pair<int, QString> key(column, m_model->cell(row, column));
    if (const auto found = m_cellWidths.constFind(key); found != m_cellWidths.constEnd())
        return *found;
    if (m_cellWidths.size() >= MaxKeptWidths)
        m_cellWidths.clear();
    const int width = itemDelegate()->sizeHint(option, m_model->index(row, column)).width();
    m_cellWidths.insert(key, width);
    return width;
}

int TReportList::baseWidth(int column) const
{
    const double user = m_userWidths.value(column);
    if (user > 0 && m_model->column(column).width > ReportListModel::HiddenColumnWidth)
        return qMax(1, qRound(user * widthScale()));
    return fittedWidth(column);
}

int TReportList::printWidth(int column) const
{
    if (column < 0 || column >= m_model->columns())
        return 0;
    const int given = m_model->column(column).width;
    if (given <= ReportListModel::HiddenColumnWidth)
        return qMax(0, given);
    return qRound(baseWidth(column) / widthScale());
}

void TReportList::setStretchColumn(int column)
{
    m_stretchColumn = column;
    contentChanged();
}

int TReportList::stretchColumn() const
{
    if (m_stretchColumn >= 0 && m_stretchColumn < m_model->columns())
        return m_stretchColumn;
    int widest = -1;
    for (int c = 0; c < m_model->columns(); ++c)
        if (m_model->column(c).width > ReportListModel::HiddenColumnWidth &&
            (widest < 0 || m_model->column(c).width > m_model->column(widest).width))
            widest = c;
    return widest;
}

void TReportList::applyWidths()
{
    // Setting a width can show or hide a scroll bar, which changes the free width again.
    if (m_applyingWidths) {
        m_reapplyWidths = true;
        return;
    }
    QScopedValueRollback<bool> applying(m_applyingWidths, true);
    for (int pass = 0; pass < 3; ++pass) {
        m_reapplyWidths = false;
        const int stretch = stretchColumn();
        int others = 0;
        for (int c = 0; c < m_model->columns(); ++c) {
            if (c == stretch)
                continue;
            const int width = baseWidth(c);
            if (columnWidth(c) != width)
                setColumnWidth(c, width);
            others += width;
        }
        if (stretch >= 0) {
            const int width = qMax(baseWidth(stretch), viewport()->width() - others);
            if (columnWidth(stretch) != width)
                setColumnWidth(stretch, width);
        }
        if (!m_reapplyWidths)
            break;
    }
}

void TReportList::userResized(int column, int width)
{
    if (m_applyingWidths || column < 0 || column >= m_userWidths.size())
        return;
    if (m_model->column(column).width <= ReportListModel::HiddenColumnWidth)
        return;
    m_userWidths[column] = width / widthScale();
    m_widthsChanged = true;
    // The stretch column gives or takes what the others changed.
    applyWidths();
}

void TReportList::rememberWidthsAs(const QString &name)
{
    m_widthsName = name;
    loadWidths();
    applyWidths();
}

void TReportList::loadWidths()
{
    if (m_widthsName.isEmpty() || !SessionState.Settings)
        return;
    QString stored;
    try {
        stored = ReadSettingString(SessionState.Settings, Settings::ColumnWidthsKey, m_widthsName, true);
    } catch (const TarvinError &) {
        return; // the widths are a convenience: an unreadable store gives the fitted ones
    }
    const QStringList parts = stored.split(u',');
    if (stored.isEmpty() || parts.size() != m_model->columns())
        return; // the columns have changed since
    for (int c = 0; c < parts.size(); ++c)
        m_userWidths[c] = qMax(0, parts.at(c).toInt());
}

void TReportList::saveWidths()
{
    m_widthsChanged = false;
    if (m_widthsName.isEmpty() || !SessionState.Settings)
        return;
    QStringList parts;
    for (double width : m_userWidths)
        parts.append(width > 0 ? QString::number(qMax(1, qRound(width))) : QString());
    try {
        WriteSettingString(SessionState.Settings, Settings::ColumnWidthsKey, m_widthsName, true, parts.join(u','));
    } catch (const TarvinError &) {
        // A store that cannot be written keeps the widths for this run only.
    }
}

void TReportList::setSortMark(int tag, bool ascending)
{
    m_sortTag = tag;
    m_sortAscending = ascending;
    applySortMark();
}

int TReportList::sortMarkColumn() const
{
    if (m_sortTag <= 0)
        return -1;
    for (int c = 0; c < m_model->columns(); ++c)
        if (m_model->column(c).tag == m_sortTag)
            return c;
    return -1;
}

void TReportList::applySortMark()
{
    header()->setSortIndicator(sortMarkColumn(), m_sortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void TReportList::changeEvent(QEvent *event)
{
    QTreeView::changeEvent(event);
    // The kept layouts of the texts follow the font's and the style's metrics.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        if (auto *delegate = dynamic_cast<ReportListDelegate *>(itemDelegate()))
            delegate->dropLayouts();
        m_measuredFor.reset();
    }
    if (event->type() == QEvent::FontChange)
        contentChanged();
}

bool TReportList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == header()->viewport() && event->type() == QEvent::MouseButtonRelease && m_widthsChanged)
        saveWidths();
    return QTreeView::eventFilter(watched, event);
}

void TReportList::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const QModelIndex current = currentIndex();
    if (enter && current.isValid() && state() != EditingState) {
        // As a double click: the row acted on is the one selected.
        if (selectedRows() != QList<int>{current.row()})
            selectRow(current.row());
        emit rowEntered(current.row());
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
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

void TReportList::doItemsLayout()
{
    QScopedValueRollback<bool> laying(m_layingOutItems, true);
    QTreeView::doItemsLayout();
}

TReportList::LaidOut TReportList::laidOut() const
{
    LaidOut l;
    l.rows = m_model->rows();
    l.columns = m_model->columns();
    l.viewport = viewport()->geometry();
    l.list = size();
    l.headerHidden = header()->isHidden();
    l.headerLength = header()->length();
    l.headerHeight = header()->sizeHint().height();
    l.rowHeight = l.rows > 0 ? visualRect(m_model->index(0, 0)).height() : 0;
    return l;
}

void TReportList::updateGeometries()
{
    // A relisting lays the rows out again, and the tree view then lays out its scroll bars anew,
    // which raises each of the two above the other and so repaints both, with the frame behind
    // them, though nothing about them changed. After a layout of the rows with the same count,
    // sizes and header as the last one, the geometries are the same: only the item view's own
    // part runs. Any other call (a resize, a new header) lays them out in full.
    if (!m_layingOutItems) {
        m_laidOut.reset();
        QTreeView::updateGeometries();
        return;
    }
    if (m_laidOut && *m_laidOut == laidOut()) {
        QAbstractItemView::updateGeometries();
        return;
    }
    QTreeView::updateGeometries();
    m_laidOut = laidOut();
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
    const bool handled = QTreeView::viewportEvent(event);
    if (event->type() == QEvent::Resize)
        applyWidths();
    return handled;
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
