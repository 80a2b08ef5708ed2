/*
 * Asks for the name of a tree node and posts it with message, parentId and nodeId; the tree itself
 * is changed elsewhere. Whoever opens the dialog sets those three and the caption of sbYes, which
 * gets none here.
 */
#include "tree_node_edit.h"

#include "core/notification_bus.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFTreeNodeEdit::TFTreeNodeEdit(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FTreeNodeEdit"));
    m_baseCaption = QStringLiteral("Элемент \"дерева\"");
    setWindowTitle(m_baseCaption);
    // With CustomizeWindowHint only the hints named here apply, so the title bar has no close
    // button; btClose or Escape closes the dialog.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    lbParentName = new QLabel(QStringLiteral("Наименование узла верхнего уровня"), this);
    edParent = new QLineEdit(this);
    edParent->setObjectName(QStringLiteral("edParent"));
    edParent->setEnabled(false);
    lbNodeName = new QLabel(QStringLiteral("Наименование входящего элемента"), this);
    edChild = new QLineEdit(this);
    edChild->setObjectName(QStringLiteral("edChild"));
    sbYes = new QPushButton(this);
    sbYes->setObjectName(QStringLiteral("sbYes"));
    // Enter in edChild presses this button, and the dialog stays open for another name.
    sbYes->setDefault(true);
    btClose = new QPushButton(QStringLiteral("Закрыть окно"), this);
    btClose->setObjectName(QStringLiteral("btClose"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lbParentName);
    layout->addWidget(edParent);
    layout->addWidget(lbNodeName);
    layout->addWidget(edChild);
    auto *buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(sbYes);
    buttons->addWidget(btClose);
    layout->addLayout(buttons);
    setMinimumWidth(380);

    connect(sbYes, &QPushButton::clicked, this, &TFTreeNodeEdit::sbYesClick);
    connect(btClose, &QPushButton::clicked, this, &QDialog::reject);
}

// The three numbers are read at the click, so the values set last apply. The name goes out as
// typed.
void TFTreeNodeEdit::sbYesClick()
{
    NotificationBus::postNodeMessage(message, parentId, nodeId, edChild->text());
}
