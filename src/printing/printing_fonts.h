#pragma once

#include <QFont>
#include <QString>

// The printed forms ask for the fonts of the machines they were drawn on ("Times New Roman Cyr",
// "MS Serif"). A family the machine lacks, or one without Cyrillic letters, is replaced by the
// nearest installed family that has them; DejaVu (always installed with the program) is last.
QString availableFontFamily(const QString &requested);

// A font of that family (after the replacement above) in points.
QFont printingFont(const QString &requested, int pointSize = -1);
