#pragma once
#include "core/clock.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

class ImageList;
class QAction;
class QDateEdit;
class QObject;
class QStatusBar;
class QToolBar;
class QWidget;
class TReportList;

// Pieces every list window builds the same way: its commands, its tool bar and status bar, the
// stack of the three, the date pickers of a period and what a chosen row does.

// A command with its caption, hint (tool tip and status tip) and the picture of that index in
// images (the list windows' own when none is given); no picture for a negative index.
QAction *listAction(QObject *owner, const char *name, const QString &caption, const QString &hint, int image,
                    const ImageList *images = nullptr);

// Runs each command's handler inside the command guard when the command is triggered; commands is a
// list of pairs (command, member function of the window).
template <class Window, class Commands> void connectCommands(Window *window, const Commands &commands);

// The tool bar of a list window: pictures only, 22 pixels.
QToolBar *listToolBar(QWidget *parent, const char *name = "toolBar");
QStatusBar *listStatusBar(QWidget *parent);
// The tool bar on top, the list taking the height, the status bar (when there is one) at the bottom.
void stackListWindow(QWidget *window, QWidget *top, QWidget *list, QWidget *bottom = nullptr);

// A date picker with a calendar, in the locale's short date format.
QDateEdit *datePicker(QWidget *parent, const char *name, const QDate &date = Clock::today());

// A double click on a row and Enter on a row both run handler inside the command guard.
void onRowChosen(TReportList *list, QObject *context, const std::function<void()> &handler);

// A command whose handler runs inside the command guard.
void connectGuarded(QAction *action, QObject *context, std::function<void()> handler);

template <class Window, class Commands> void connectCommands(Window *window, const Commands &commands)
{
    for (const auto &[action, handler] : commands)
        connectGuarded(action, window, [window, handler = handler] { (window->*handler)(); });
}
