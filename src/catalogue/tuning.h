#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;

// The tree settings dialog: eight stored texts of the category tree. Created at start-up,
// shown without blocking the frame, hidden when closed.
class TFTuning : public QWidget
{
    Q_OBJECT
public:
    explicit TFTuning(QWidget *parent = nullptr);

    QLineEdit *edTreeTableName = nullptr;
    QLineEdit *edNamedField = nullptr;
    QLineEdit *edIDField = nullptr;
    QLineEdit *edPIDField = nullptr;
    QLineEdit *edTreeOrderBy = nullptr;
    QLineEdit *edTreeGroupBy = nullptr;
    QLineEdit *edTreeNodeOrderBy = nullptr;
    QLineEdit *edTreeNodeGroupBy = nullptr;
    QPushButton *btAccept = nullptr;

    void FormShow();
    void btAcceptClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QList<QPair<QLineEdit *, QString>> fields() const;
};
