#pragma once

#include <QHeaderView>

// The column captions of a report list. A caption wider than its column keeps its beginning, whatever
// the column's alignment (the style would cut a right-aligned caption at its start), and the ordering
// column carries the sort mark.
class ReportListHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit ReportListHeader(QWidget *parent);

    // The width a section needs to show its whole caption with room for the sort mark.
    int captionWidth(int section) const;

private:
    // Where the style writes the caption of a section drawn in rect, the mark's room kept.
    QRect labelRect(int logicalIndex, const QRect &section) const;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
};
