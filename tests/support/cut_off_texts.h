#pragma once

#include <QStringList>

class QWidget;

// The captions of a window that are not shown whole at its present size: a label or a button
// narrower or lower than its text needs, or a control that reaches past the edge of what holds
// it. Each entry names the control and its text; empty when everything can be read.
QStringList cutOffTexts(QWidget *window);
