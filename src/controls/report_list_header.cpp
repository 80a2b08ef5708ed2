#include "report_list_header.h"

#include <QEvent>
#include <QPainter>
#include <QStyleOptionHeader>

ReportListHeader::ReportListHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSortIndicatorShown(true);
    setSortIndicator(-1, Qt::AscendingOrder);
    connect(this, &QHeaderView::sectionCountChanged, this, [this] { captionsChanged(); });
}

void ReportListHeader::changeEvent(QEvent *event)
{
    QHeaderView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        captionsChanged();
}

QRect ReportListHeader::labelRect(int logicalIndex, const QRect &section) const
{
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    initStyleOptionForIndex(&opt, logicalIndex);
    opt.rect = section;
    // Every column may become the ordering one: the caption keeps the mark's room in all of them.
    opt.sortIndicator = QStyleOptionHeader::SortDown;
    return style()->subElementRect(QStyle::SE_HeaderLabel, &opt, this);
}

int ReportListHeader::captionWidth(int section) const
{
    // Every relisting fits the columns again, to the same captions.
    const std::pair<int, std::pair<int, int>> key(section, {height(), logicalDpiX()});
    if (const auto found = m_captionWidths.constFind(key); found != m_captionWidths.constEnd())
        return *found;
    const QString caption = model() ? model()->headerData(section, orientation()).toString() : QString();
    // The label's room is the section less what the style keeps for margins and the mark.
    const QRect probe(0, 0, 400, qMax(height(), sizeHint().height()));
    const int kept = probe.width() - labelRect(section, probe).width();
    const int width = fontMetrics().horizontalAdvance(caption) + kept + 1;
    m_captionWidths.insert(key, width);
    return width;
}

void ReportListHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    initStyleOptionForIndex(&opt, logicalIndex);
    opt.rect = rect;
    // The mark points up for an ascending order (the smallest value on top), as users know it;
    // the header's own convention is the other way round.
    if (opt.sortIndicator != QStyleOptionHeader::None)
        opt.sortIndicator =
            sortIndicatorOrder() == Qt::AscendingOrder ? QStyleOptionHeader::SortUp : QStyleOptionHeader::SortDown;
    const int room = labelRect(logicalIndex, rect).width();
    if (fontMetrics().horizontalAdvance(opt.text) > room) {
        opt.text = fontMetrics().elidedText(opt.text, Qt::ElideRight, qMax(0, room));
        opt.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    }
    style()->drawControl(QStyle::CE_Header, &opt, painter, this);
}
