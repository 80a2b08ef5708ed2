#pragma once

#include <QAbstractScrollArea>
#include <QMenu>

// The list's pop-up menu opens where the user clicked with the right button (or pressed the menu key).
inline void attachPopupMenu(QAbstractScrollArea *list, QMenu *menu)
{
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(list, &QWidget::customContextMenuRequested, menu,
                     [list, menu](const QPoint &at) { menu->popup(list->viewport()->mapToGlobal(at)); });
}
