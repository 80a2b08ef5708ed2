/*
 * Builds a gear as one closed polygon that alternates between two radii, then cuts the round hole
 * out of it.
 */
#include "gear_outline.h"

#include <QtMath>

QPainterPath gearOutline(QPointF centre, double outer, double inner, double hole, int teeth)
{
    QPainterPath path;
    for (int i = 0; i < teeth * 2; ++i) {
        const double r = (i % 2 == 0) ? outer : inner;
        // Each step covers M_PI / teeth radians: 12 teeth make 24 steps of 15 degrees, the first
        // from -7.5 to 7.5.
        const double a0 = (i - 0.5) * M_PI / teeth, a1 = (i + 0.5) * M_PI / teeth;
        const QPointF p0 = centre + QPointF(r * qCos(a0), r * qSin(a0));
        const QPointF p1 = centre + QPointF(r * qCos(a1), r * qSin(a1));
        if (i == 0)
            path.moveTo(p0);
        else
            path.lineTo(p0);
        path.lineTo(p1);
    }
    path.closeSubpath();
    QPainterPath centreHole;
    centreHole.addEllipse(centre, hole, hole);
    return path.subtracted(centreHole);
}
