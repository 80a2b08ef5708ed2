#pragma once

#include <QString>

class QComboBox;

// Selects the first item whose text equals text without regard to letter case; when there is no
// combo or no such item, the selection stays as it was.
void SelectComboText(QComboBox *combo, const QString &text);

// The index of the first item whose attached ID is value; -1 when none is.
int IndexOfObject(const QComboBox *items, int value);
