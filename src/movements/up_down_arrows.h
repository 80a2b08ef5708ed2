#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

class QToolButton;

// The pair of arrows beside a quantity field: each press reads the whole number in the field, steps
// it by one within the minimum and the maximum and writes it back. The field itself takes any text,
// so the dialog's own check decides what a typed quantity is worth.
class UpDownArrows : public QWidget
{
    Q_OBJECT
public:
    explicit UpDownArrows(QWidget *parent = nullptr);

    void setBuddy(QLineEdit *buddy);
    QLineEdit *buddy() const { return m_buddy; }

    void setMinimum(int minimum) { m_minimum = minimum; }
    void setMaximum(int maximum) { m_maximum = maximum; }
    int minimum() const { return m_minimum; }
    // Never below the minimum, whatever was set.
    int maximum() const { return qMax(m_minimum, m_maximum); }

    void stepUp() { step(1); }
    void stepDown() { step(-1); }

    QToolButton *upButton = nullptr;
    QToolButton *downButton = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void step(int by);

    QPointer<QLineEdit> m_buddy;
    int m_minimum = 0;
    int m_maximum = 100;
};
