#pragma once

#include <QFont>
#include <QHash>
#include <QHeaderView>
#include <optional>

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

    // Captions measured, by section and text, for the font they were measured in.
    mutable QHash<std::pair<int, QString>, int> m_captionWidths;
    mutable std::optional<QFont> m_captionFont;

protected:
    void changeEvent(QEvent *event) override;
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
};
