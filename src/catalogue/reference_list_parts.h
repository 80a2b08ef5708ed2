#pragma once

#include <QString>

class QAction;
class QHBoxLayout;
class QLineEdit;
class QObject;
class QToolBar;
class QWidget;
class TReportList;

// Pieces the reference-list windows (producers and countries, suppliers) share.
namespace ReferenceList {

// A command of the window with the list windows' image of that index.
QAction *action(QObject *owner, const char *name, const QString &caption, int image);
// A tool bar of action buttons that show their caption beside the image.
QToolBar *actionBar(QWidget *parent, const char *name, const QList<QAction *> &actions);
// The same buttons in a row of a layout, which keeps them all in sight however narrow the pane.
QHBoxLayout *actionRow(QWidget *parent, const QList<QAction *> &actions);
QLineEdit *edit(QWidget *parent, const char *name);
// A list view in report style for one table: whole rows, one selected, read-only.
TReportList *list(QWidget *parent, const char *name);
// Shows the window in front; the first showing puts it in the middle of its screen.
void showInFront(QWidget *window, bool &placed);
// A width of about n average characters of the widget's font.
int chars(const QWidget *widget, int n);
// The first row of list whose caption is name exactly (letter case counts), leaving out the row of
// the record exceptId; -1 when there is none.
int rowNamed(const TReportList *list, const QString &name, int exceptId = 0);
// "Производитель \"Bosch\" уже существует!": what, the text as typed, between double quotes.
QString alreadyExists(const QString &what, const QString &typed);

} // namespace ReferenceList
