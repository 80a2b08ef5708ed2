/*
 * Turns mouse and key events on a label into one clicked() signal and shows keyboard focus by
 * underlining the text. The constructor's Tab focus policy is what lets the key and focus handlers
 * come into play.
 */
#include "link_label.h"

#include <QKeyEvent>
#include <QMouseEvent>

LinkLabel::LinkLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    QPalette blue = palette();
    blue.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0xff));
    setPalette(blue);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // The release point must lie inside the label, so a press dragged off it before letting go
    // emits nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit clicked();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

void LinkLabel::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        emit clicked();
        return;
    default:
        QLabel::keyPressEvent(event); // Esc goes on to the dialog
    }
}

// The focus shows as an underline, since a label draws no focus frame.
void LinkLabel::focusInEvent(QFocusEvent *event)
{
    underline(true);
    QLabel::focusInEvent(event);
}

void LinkLabel::focusOutEvent(QFocusEvent *event)
{
    underline(false);
    QLabel::focusOutEvent(event);
}

// Changes a copy of the current font, so family, size and weight stay as they were.
void LinkLabel::underline(bool on)
{
    QFont f = font();
    f.setUnderline(on);
    setFont(f);
}
