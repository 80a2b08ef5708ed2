#pragma once

#include <QPainterPath>
#include <QPointF>

// The program's emblem, a toothed wheel: `teeth` teeth reaching out to `outer` from a rim at
// `inner`, with a round hole of radius `hole` in the middle; the logo and the about box draw it.
QPainterPath gearOutline(QPointF centre, double outer, double inner, double hole, int teeth);
