#pragma once

#include <QFrame>
#include <QImage>

// The main window's logo: the gear and the program's line in bold under it, in a raised frame.
class LogoPanel : public QFrame
{
public:
    explicit LogoPanel(QWidget *parent);
};

// The gear, a part every store of this kind sells, on a transparent picture of LogoSide × LogoSide.
constexpr int LogoSide = 160;
QImage drawLogoPicture();
