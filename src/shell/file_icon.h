#pragma once

#include <QIcon>
#include <QList>
#include <QSize>
#include <QString>
#include <utility>

// An icon of PNG files, each read the first time its size is painted, by Qt's own PNG handler.
// A QIcon built with addFile opens and probes every file at once, and its first probe asks every
// image plugin to recognise the file, which loads them all.
// A size asked for gets the smallest file at least as large, else the largest, scaled down to fit
// when larger (as Qt's own icons choose). Other modes than Normal are made
// from it by the style.
QIcon iconFromFiles(const QList<std::pair<QSize, QString>> &files);
