#pragma once

#include "report_list_drag.h"
#include "report_list_model.h"

#include <QHash>
#include <QTreeView>
#include <functional>
#include <optional>

class ImageList;
class ReportListHeader;

// The list view in report style that every list window uses: columns with caption,
// alignment, width and Tag; rows with caption, sub-items, an attached ID and a state image;
// whole-row selection. A click on a header reports the column's Tag; the window orders, and the
// header marks the ordering column. Enter on a row reports it as a double click does.
class TReportList : public QTreeView, public DragRowSource
{
    Q_OBJECT
public:
    using Column = ReportListModel::Column;

    explicit TReportList(QWidget *parent = nullptr);

    ReportListModel *reportModel() const { return m_model; }

    // The list's own Tag: 1960 marks the goods list, the one source the receipt lines take rows from.
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // Columns (setting them drops the rows).
    void setColumns(const QList<Column> &columns);
    void addColumn(const QString &caption, Qt::Alignment alignment, int width, int tag);
    int columnCount() const { return m_model->columns(); }
    // The column with the width it has on screen now.
    Column column(int index) const;
    // The width the column has on screen now (the user may have dragged it).
    using QTreeView::columnWidth;

    // Column widths. A column's width as given (Column::width) is in pixels of the small system
    // font the lists were laid out for: on screen it grows with the list's font, so the same
    // content fits, and never leaves its caption cut. Columns 10 wide or narrower are hidden ones
    // and keep their width. Other columns widen to show the texts they hold (up to three times
    // their width), unless the user set their width. One column takes the free width of the list:
    // the widest one unless set.
    void setStretchColumn(int column);
    int stretchColumn() const;
    // How much wider the list's font is than the one the widths were given for.
    double widthScale() const;
    // The width a column has on screen before the user sets one (the stretch column may get more):
    // the given width scaled, widened to show its caption and the texts it holds now.
    int fittedWidth(int column) const;
    // The column's width in the units of the given widths, as a printed page measures it: what it
    // has on screen before stretching, without the font's scale. A hidden column's is as given.
    int printWidth(int column) const;
    // Widths the user sets are kept in the settings under name and given back to a list of that
    // name; without a name they last as long as the list.
    void rememberWidthsAs(const QString &name);

    // The mark of the ordering column: on the column whose Tag is tag (none when no column has it).
    void setSortMark(int tag, bool ascending);
    int sortMarkColumn() const; // -1 when none
    bool sortMarkAscending() const { return m_sortAscending; }

    // Rows, in the order shown.
    int rowCount() const { return m_model->rows(); }
    int addRow(const QString &caption, const QStringList &subItems = {}, int id = 0, int stateImage = -1);
    void beginFill(bool replace = true, int expectedRows = 0) { m_model->beginFill(replace, expectedRows); }
    void appendRow(const QString &caption, const QStringList &subItems = {}, int id = 0, int stateImage = -1)
    {
        m_model->appendRow(caption, subItems, id, stateImage);
    }
    void appendRowCells(const QString *cells, int count, int id = 0, int stateImage = -1)
    {
        m_model->appendRowCells(cells, count, id, stateImage);
    }
    void appendRowCells(const ReportCell *cells, int count, int id = 0, int stateImage = -1)
    {
        m_model->appendRowCells(cells, count, id, stateImage);
    }
    void releaseOldRows() { m_model->releaseOldRows(); }
    void endFill() { m_model->endFill(); }
    void cancelFill() { m_model->cancelFill(); }
    void clear() { m_model->clear(); }
    void removeRow(int row) { m_model->removeRowAt(row); }

    QString caption(int row) const { return m_model->caption(row); }
    QString subItem(int row, int index) const { return m_model->subItem(row, index); }
    QString cellText(int row, int column) const { return m_model->cell(row, column); }
    void setCellText(int row, int column, const QString &text) { m_model->setCell(row, column, text); }
    int rowId(int row) const { return m_model->id(row); }
    void setRowId(int row, int id) { m_model->setId(row, id); }
    int stateImage(int row) const { return m_model->stateImage(row); }
    void setStateImage(int row, int image) { m_model->setStateImage(row, image); }
    // The first row carrying id; -1 when none.
    int findRowById(int id) const { return m_model->findId(id); }
    void setStateImages(const ImageList *images) { m_model->setStateImages(images); }

    // Selection: one row, or several with Ctrl and Shift.
    void setMultiSelect(bool multi);
    bool multiSelect() const;
    QList<int> selectedRows() const; // in shown order
    QList<int> selectedIds() const;  // in shown order
    int selectedRow() const;         // the first selected row; -1 when none
    void selectRow(int row, bool clearOthers = true);
    void unselectRow(int row);
    void scrollToRow(int row);
    // The rows the user selected, copied (text and ID) as a drag would carry them.
    ReportListDragData selectedRowsData() const;
    // A drop target asks for copies of the selected rows and for the list's Tag.
    DraggedRows selectedDragRows() const override;
    int dragTag() const override { return m_tag; }

    // The row under the pointer is underlined.
    void setHotTrack(bool on);
    bool hotTrack() const { return m_hotTrack; }
    int hotRow() const { return m_hotRow; }

    // Dragging the selected rows out (text and IDs in our MIME type, with this list's Tag).
    void setDragSource(bool on);
    // Accepting drops: rowsDropped tells what came and onto which row. The acceptor, when set,
    // decides which payloads are welcome (the receipt lines take only the goods list's rows).
    void setDropTarget(bool on);
    void setDropAcceptor(std::function<bool(const ReportListDragData &)> acceptor) { m_acceptor = std::move(acceptor); }

signals:
    void columnClicked(int tag);
    void rowDoubleClicked(int row);
    // Enter or Return on a row: the row with the focus mark, which becomes the one selected.
    void rowEntered(int row);
    void rowsDropped(const ReportListDragData &data, int rowUnderCursor);

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void doItemsLayout() override;
    void updateGeometries() override;

private:
    // What the tree view's geometries follow from, after it laid out its rows.
    struct LaidOut
    {
        int rows = 0, columns = 0;
        QRect viewport;
        QSize list;
        bool headerHidden = false;
        int headerLength = 0, headerHeight = 0, rowHeight = 0;
        bool operator==(const LaidOut &) const = default;
    };
    LaidOut laidOut() const;

    bool accepts(const QMimeData *mime) const;
    void setHotRow(int row);
    void updateRow(int row);
    // The width of a column before stretching: the user's, else the fitted one.
    int baseWidth(int column) const;
    void applyWidths();
    void contentChanged();
    void measureContent();
    // The width a cell's text needs, as the delegate sizes it.
    int cellWidth(const QStyleOptionViewItem &option, int row, int column) const;
    // Drops the kept measures when the font or the resolution changed since they were taken.
    void keepMeasuresCurrent() const;
    void applySortMark();
    void userResized(int column, int width);
    void loadWidths();
    void saveWidths();

    ReportListModel *m_model;
    ReportListHeader *m_header;
    int m_tag = 0;
    bool m_hotTrack = false;
    int m_hotRow = -1;
    std::function<bool(const ReportListDragData &)> m_acceptor;

    int m_stretchColumn = -1; // -1: the widest
    // Per column, the width the user set, in the units of the column's given width; 0 for none.
    QList<double> m_userWidths;
    // Per column, the width its widest text on show needs.
    QList<int> m_contentWidths;
    // The widths measured for the texts of the columns, by column and text.
    static constexpr qsizetype MaxKeptWidths = 4096;
    mutable QHash<std::pair<int, QString>, int> m_cellWidths;
    mutable double m_scale = 1.0;
    mutable bool m_scaleKnown = false;
    // The font and resolution the kept widths and scale were measured for.
    mutable std::optional<std::pair<QFont, int>> m_measuredFor;
    QString m_widthsName;
    bool m_applyingWidths = false;
    bool m_reapplyWidths = false;
    bool m_widthsChanged = false;
    bool m_layingOutItems = false;
    std::optional<LaidOut> m_laidOut;
    int m_sortTag = 0;
    bool m_sortAscending = true;
};
