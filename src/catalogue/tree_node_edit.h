#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The node dialog: the name of a category to add under a parent, or the new name of one.
// "Добавить"/"Изменить" posts the node message to the main window and leaves the dialog open.
class TFTreeNodeEdit : public QDialog
{
    Q_OBJECT
public:
    explicit TFTreeNodeEdit(QWidget *parent = nullptr);

    QString baseCaption() const { return m_baseCaption; }

    QLabel *lbParentName = nullptr;
    QLineEdit *edParent = nullptr;
    QLabel *lbNodeName = nullptr;
    QLineEdit *edChild = nullptr;
    QPushButton *sbYes = nullptr;
    QPushButton *btClose = nullptr;

    int parentId = 0;
    int nodeId = 0;
    int message = 0; // NotifyTreeNodeAdded or NotifyTreeNodeUpdated

    void sbYesClick();

private:
    QString m_baseCaption;
};
