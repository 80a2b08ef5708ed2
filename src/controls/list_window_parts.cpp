/*
 * Builds the shared pieces of list windows and wires their actions and row signals to handlers
 * that run through runGuarded. The builders hand each widget or action to a Qt parent, which then
 * owns and deletes it, so callers keep plain pointers.
 */
#include "list_window_parts.h"

#include "core/app_locale.h"
#include "core/command_guard.h"
#include "data_module.h"
#include "report_list.h"

#include <QAction>
#include <QDateEdit>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

QAction *listAction(QObject *owner, const char *name, const QString &caption, const QString &hint, int image,
                    const ImageList *images)
{
    auto *action = new QAction(caption, owner);
    action->setObjectName(QString::fromLatin1(name));
    action->setToolTip(hint);
    action->setStatusTip(hint);
    // A caller that passes no list gets the data module's; if that has no instance either, images
    // stays null and the action is made without a picture.
    if (!images && TDataModule1::instance())
        images = &TDataModule1::instance()->IL_List;
    if (image >= 0 && images)
        action->setIcon(images->icon(image));
    return action;
}

void connectGuarded(QAction *action, QObject *context, std::function<void()> handler)
{
    // The connection ends when context is destroyed, so a handler that uses the window cannot run
    // after it.
    QObject::connect(action, &QAction::triggered, context, [handler = std::move(handler)] { runGuarded(handler); });
}

QToolBar *listToolBar(QWidget *parent, const char *name)
{
    auto *bar = new QToolBar(parent);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setIconSize(QSize(22, 22));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return bar;
}

QStatusBar *listStatusBar(QWidget *parent)
{
    auto *bar = new QStatusBar(parent);
    bar->setObjectName(QStringLiteral("statusBar"));
    bar->setSizeGripEnabled(false);
    return bar;
}

void stackListWindow(QWidget *window, QWidget *top, QWidget *list, QWidget *bottom)
{
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(top);
    // Stretch 1 against the others' default 0 gives the list the spare height.
    layout->addWidget(list, 1);
    if (bottom)
        layout->addWidget(bottom);
}

QDateEdit *datePicker(QWidget *parent, const char *name, const QDate &date)
{
    auto *picker = new QDateEdit(date, parent);
    picker->setObjectName(QString::fromLatin1(name));
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(appLocale().dateFormat(QLocale::ShortFormat));
    return picker;
}

// Each lambda keeps its own copy of handler, so the caller's reference need not outlive this call.
void onRowChosen(TReportList *list, QObject *context, const std::function<void()> &handler)
{
    QObject::connect(list, &TReportList::rowDoubleClicked, context, [handler] { runGuarded(handler); });
    QObject::connect(list, &TReportList::rowEntered, context, [handler] { runGuarded(handler); });
}
