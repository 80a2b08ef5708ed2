/*
 * Steps the number in a neighbouring line edit by one, from two auto-repeating buttons or from the
 * Up and Down keys pressed in the field. Both ways end in step(), which works from the field's
 * text, so no number is kept here between presses. Until setBuddy names a field, a press does
 * nothing.
 */
#include "up_down_arrows.h"

#include "whole_number.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

UpDownArrows::UpDownArrows(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto arrow = [this, layout](Qt::ArrowType type) {
        auto *button = new QToolButton(this);
        button->setArrowType(type);
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedSize(16, 11);
        layout->addWidget(button);
        return button;
    };
    upButton = arrow(Qt::UpArrow);
    downButton = arrow(Qt::DownArrow);
    connect(upButton, &QToolButton::clicked, this, &UpDownArrows::stepUp);
    connect(downButton, &QToolButton::clicked, this, &UpDownArrows::stepDown);
}

void UpDownArrows::setBuddy(QLineEdit *buddy)
{
    // The old field loses the filter before the new one gets it, so its arrow keys stop stepping.
    // Null just detaches.
    if (m_buddy)
        m_buddy->removeEventFilter(this);
    m_buddy = buddy;
    if (m_buddy)
        m_buddy->installEventFilter(this);
}

bool UpDownArrows::eventFilter(QObject *watched, QEvent *event)
{
    // The arrow keys in the field step like the buttons.
    if (watched == m_buddy && event->type() == QEvent::KeyPress && isEnabled()) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            step(key == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void UpDownArrows::step(int by)
{
    if (!m_buddy)
        return;
    // A field that holds no whole number starts from the minimum.
    const qint64 from = wholeNumber(m_buddy->text()).value_or(m_minimum);
    // The sum is made in 64 bits, so a step from the largest int cannot overflow before it is
    // clamped. With the range 0 to 100, "100" stepped up stays 100, "500" stepped down becomes
    // 100, and "abc" stepped up becomes 1.
    const qint64 to = qBound(qint64(m_minimum), from + by, qint64(maximum()));
    m_buddy->setText(QString::number(to));
}
