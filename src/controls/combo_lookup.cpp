/*
 * Searches a combo box's items in order, by text or by attached number, accepting a null combo.
 */
#include "combo_lookup.h"

#include <QComboBox>

void SelectComboText(QComboBox *combo, const QString &text)
{
    if (!combo)
        return;
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i).compare(text, Qt::CaseInsensitive) == 0) {
            combo->setCurrentIndex(i);
            return;
        }
}

int IndexOfObject(const QComboBox *items, int value)
{
    if (!items)
        return -1;
    for (int i = 0; i < items->count(); ++i) {
        const QVariant data = items->itemData(i);
        // An item without data would convert to 0 and wrongly match value 0.
        if (data.isValid() && data.toInt() == value)
            return i;
    }
    return -1;
}
