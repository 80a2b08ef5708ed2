/*
 * Makes the small widgets that reference-list windows are put together from, and checks listed
 * names for repeats. The builders give their widgets object names and leave every signal for the
 * calling window to connect. The name check works on the rows a list holds at that moment and not
 * on the database.
 */
#include "reference_list_parts.h"

#include "controls/data_module.h"
#include "controls/report_list.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>

namespace ReferenceList {

QAction *action(QObject *owner, const char *name, const QString &caption, int image)
{
    auto *a = new QAction(caption, owner);
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(caption);
    if (TDataModule1::instance())
        a->setIcon(TDataModule1::instance()->IL_List.icon(image));
    return a;
}

QToolBar *actionBar(QWidget *parent, const char *name, const QList<QAction *> &actions)
{
    auto *bar = new QToolBar(parent);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setIconSize(QSize(16, 16));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->addActions(actions);
    return bar;
}

// The returned layout has no parent yet, so the caller has to add it to one. Buttons take their
// names from the actions: "AddProducer" gives "btAddProducer".
QHBoxLayout *actionRow(QWidget *parent, const QList<QAction *> &actions)
{
    auto *row = new QHBoxLayout;
    for (QAction *a : actions) {
        auto *button = new QToolButton(parent);
        button->setObjectName(QStringLiteral("bt") + a->objectName());
        button->setDefaultAction(a);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(true);
        row->addWidget(button);
    }
    row->addStretch(1);
    return row;
}

QLineEdit *edit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

TReportList *list(QWidget *parent, const char *name)
{
    auto *l = new TReportList(parent);
    l->setObjectName(QString::fromLatin1(name));
    // The last column takes the room the window has to spare.
    l->header()->setStretchLastSection(true);
    return l;
}

void showInFront(QWidget *window, bool &placed)
{
    // The flag belongs to the caller, so later showings keep the place the user chose. The size
    // must be final by now: with 1920 x 1040 available at the origin, an 800 x 600 window moves to
    // 959 - 399 = 560, 519 - 299 = 220.
    if (!placed) {
        placed = true;
        if (QScreen *s = window->screen())
            window->move(s->availableGeometry().center() - window->rect().center());
    }
    window->show();
    window->raise();
    window->activateWindow();
}

int chars(const QWidget *widget, int n)
{
    return widget->fontMetrics().averageCharWidth() * n;
}

// An exceptId of 0 or less leaves no row out. If row 3 alone bears the name and has ID 7, exceptId
// 7 gives -1 and exceptId 0 gives 3.
int rowNamed(const TReportList *list, const QString &name, int exceptId)
{
    for (int row = 0; row < list->rowCount(); ++row)
        if (list->caption(row) == name && (exceptId <= 0 || list->rowId(row) != exceptId))
            return row;
    return -1;
}

QString alreadyExists(const QString &what, const QString &typed)
{
    return what + QStringLiteral(" \"") + typed + QStringLiteral("\" уже существует!");
}

} // namespace ReferenceList
