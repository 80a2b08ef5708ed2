#pragma once

#include <QHash>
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
    // The captions were given anew: their widths are measured again.
    void captionsChanged() { m_captionWidths.clear(); }

private:
    // Where the style writes the caption of a section drawn in rect, the mark's room kept.
    QRect labelRect(int logicalIndex, const QRect &section) const;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void changeEvent(QEvent *event) override;

private:
    // The caption widths measured, by section and the header's height and resolution then; they
    // hold until the font, the style or the captions change.
    mutable QHash<std::pair<int, std::pair<int, int>>, int> m_captionWidths;
};
