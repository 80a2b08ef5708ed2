#include "tree_node_edit.h"

#include "shell/notification_bus.h"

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
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    Label1 = new QLabel(QStringLiteral("Наименование узла верхнего уровня"), this);
    edParent = new QLineEdit(this);
    edParent->setObjectName(QStringLiteral("edParent"));
    edParent->setEnabled(false);
    Label2 = new QLabel(QStringLiteral("Наименование входящего элемента"), this);
    edChild = new QLineEdit(this);
    edChild->setObjectName(QStringLiteral("edChild"));
    sbYes = new QPushButton(this);
    sbYes->setObjectName(QStringLiteral("sbYes"));
    sbYes->setDefault(true);
    BitBtn1 = new QPushButton(QStringLiteral("Закрыть окно"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(edParent);
    layout->addWidget(Label2);
    layout->addWidget(edChild);
    auto *buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(sbYes);
    buttons->addWidget(BitBtn1);
    layout->addLayout(buttons);
    setMinimumWidth(380);

    connect(sbYes, &QPushButton::clicked, this, &TFTreeNodeEdit::sbYesClick);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
}

void TFTreeNodeEdit::sbYesClick()
{
    NodeNameBuffer = edChild->text();
    NotificationBus::postNodeMessage(message, parentId, nodeId);
}
