#pragma once

#include <QImage>
#include <QPixmap>

// The main window's logo: a gear, the part every store of this kind sells.
constexpr int LogoSide = 160;

// Draws the gear on a transparent picture of LogoSide × LogoSide.
QImage drawLogoPicture();

// The same pixels, drawn once at build time (render_logo) and kept in the program as premultiplied
// ARGB32 in the machine's order: drawing its antialiased outline took a millisecond of every start.
// Drawn here when the program lacks them.
QPixmap logoPicture();
