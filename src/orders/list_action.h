#pragma once

#include "controls/data_module.h"

#include <QAction>

// A command of an order window: a stable object name for the tests, the hint as tool tip and status
// tip, and the list windows' image of that index.
inline QAction *orderAction(QObject *owner, const char *name, const QString &caption, const QString &hint, int image)
{
    auto *action = new QAction(caption, owner);
    action->setObjectName(QString::fromLatin1(name));
    action->setToolTip(hint);
    action->setStatusTip(hint);
    if (image >= 0 && TDataModule1::instance())
        action->setIcon(TDataModule1::instance()->IL_List.icon(image));
    return action;
}
