/*
 * Runs the stored draw function at the first show and then drops it; later shows reuse the pixmap.
 */
#include "picture_label.h"

#include <QPixmap>

PictureLabel::PictureLabel(const QSize &size, std::function<QPixmap()> draw, QWidget *parent)
    : QLabel(parent), m_draw(std::move(draw))
{
    setMinimumSize(size);
}

void PictureLabel::showEvent(QShowEvent *event)
{
    if (m_draw) {
        setPixmap(m_draw());
        m_draw = nullptr;
    }
    QLabel::showEvent(event);
}
