#pragma once

#include "report_rows.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>

class ImageList;
class QIcon;

// The rows of a report list: a caption, sub-items, an attached ID and a state image per row,
// kept compact (ReportRows) so that 100 000 rows cost little more than their texts. The view asks
// only for the rows it shows; money and numbers become text then.
class ReportListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // A column 10 wide or narrower is a hidden one: it is neither shown, printed nor exported.
    static constexpr int HiddenColumnWidth = 10;

    struct Column
    {
        QString caption;
        Qt::Alignment alignment = Qt::AlignLeft;
        int width = 64; // initial width, in pixels of the small font the lists were laid out for
        int tag = 0;    // what a click on the header reports (the ordering position)
    };

    enum Role { IdRole = Qt::UserRole + 1, StateImageRole };

    explicit ReportListModel(QObject *parent = nullptr);

    // Columns. Setting them drops every row, since a row's cells follow the columns.
    void setColumns(const QList<Column> &columns);
    void addColumn(const Column &column);
    const Column &column(int index) const { return m_columns.at(index); }
    int columns() const { return int(m_columns.size()); }

    // Rows, in the order they are shown.
    int rows() const { return m_rows.rows(); }
    // Adds one row now (with its own insert signal); returns its index.
    int addRow(const QString &caption, const QStringList &subItems = {}, int id = 0, int stateImage = -1);
    // Bulk fill: rows appended between beginFill and endFill go to a side buffer and reach the
    // model in one reset (replace) or one insert (keep the old rows first). No per-row signals.
    void beginFill(bool replace = true, int expectedRows = 0);
    void appendRow(const QString &caption, const QStringList &subItems = {}, int id = 0, int stateImage = -1);
    // The same without building a list per row: the cells of one row, caption first.
    void appendRowCells(const QString *cells, int count, int id = 0, int stateImage = -1);
    void appendRowCells(const ReportCell *cells, int count, int id = 0, int stateImage = -1);
    // In a fill that replaces the rows, once the new ones are sure to come (their statement ran):
    // the old rows go now, so the list never holds both. Until endFill the list shows no rows.
    void releaseOldRows();
    void endFill();
    // Drops the rows appended since beginFill; the list keeps what it showed. After
    // releaseOldRows the rows appended so far are what it shows.
    void cancelFill();
    bool filling() const { return m_filling; }

    void clear();
    void removeRowAt(int row);

    QString caption(int row) const { return cell(row, 0); }
    // Sub-item i is the text of column i + 1.
    QString subItem(int row, int index) const { return cell(row, index + 1); }
    QString cell(int row, int column) const;
    // A length that orders a column's cells as their texts' lengths do, without making the texts.
    qsizetype cellLength(int row, int column) const;
    // The rows whose cells in the column are longest by cellLength, at most count of them.
    QList<int> longestRows(int column, int count) const { return m_rows.longestRows(column, count); }
    QList<QList<int>> longestRows(const QList<int> &columns, int count) const
    {
        return m_rows.longestRows(columns, count);
    }
    void setCell(int row, int column, const QString &text);
    int id(int row) const;
    void setId(int row, int id);
    int stateImage(int row) const;
    void setStateImage(int row, int image);
    // The first row carrying id; -1 when none.
    int findId(int id) const;

    // Images shown in front of a row's caption; not owned, may be none.
    void setStateImages(const ImageList *images);
    // What a row without a mark shows in front of its caption when the list has images: a
    // transparent picture of a mark's size, so the texts of all rows line up.
    static const QIcon &blankMark();

    // Without asking rowCount and columnCount first: the view asks for an index of every row it lays out.
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override
    {
        return !parent.isValid() && row >= 0 && row < rows() && column >= 0 && column < columns()
                   ? createIndex(row, column)
                   : QModelIndex();
    }
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    int stride() const { return m_columns.isEmpty() ? 1 : int(m_columns.size()); }
    bool validRow(int row) const { return row >= 0 && row < rows(); }
    bool validCell(int row, int column) const { return validRow(row) && column >= 0 && column < stride(); }

    QList<Column> m_columns;
    ReportRows m_rows;
    ReportRows m_pending;
    bool m_filling = false;
    bool m_replace = true;
    bool m_released = false; // the old rows went during this fill; a reset is under way
    const ImageList *m_images = nullptr;
};
