#pragma once

#include "controls/lazy_insides.h"

#include <QWidget>

class QLineEdit;
class QPushButton;

// The tree settings dialog: eight stored texts of the category tree. Created at start-up,
// shown without blocking the frame, hidden when closed.
class TFTuning : public QWidget
{
    Q_OBJECT
    // Before the parts below: reaching one builds the insides.
    LazyInsides m_insides{[this] { buildInsides(); }};

public:
    explicit TFTuning(QWidget *parent = nullptr);

    LazyPart<QLineEdit> edTreeTableName{m_insides};
    LazyPart<QLineEdit> edNamedField{m_insides};
    LazyPart<QLineEdit> edIDField{m_insides};
    LazyPart<QLineEdit> edPIDField{m_insides};
    LazyPart<QLineEdit> edTreeOrderBy{m_insides};
    LazyPart<QLineEdit> edTreeGroupBy{m_insides};
    LazyPart<QLineEdit> edTreeNodeOrderBy{m_insides};
    LazyPart<QLineEdit> edTreeNodeGroupBy{m_insides};
    LazyPart<QPushButton> btAccept{m_insides};

    void FormShow();
    void btAcceptClick();

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The picture, the fields and the button: when first shown or used, not at start-up.
    void buildInsides();
    QList<QPair<QLineEdit *, QString>> fields() const;
};
