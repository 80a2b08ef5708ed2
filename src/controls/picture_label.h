#pragma once

#include <QLabel>
#include <functional>

// A label whose picture is drawn when the label is first shown: the windows made at start-up and
// opened later, or never, render no decorations at start-up. It keeps the picture's size from the
// start, so the layout is the same before and after.
class PictureLabel : public QLabel
{
public:
    PictureLabel(const QSize &size, std::function<QPixmap()> draw, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::function<QPixmap()> m_draw;
};
