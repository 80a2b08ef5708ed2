#include "row_cursor.h"

int RowCursor::indexOf(const QString &name) const
{
    // The windows ask for the same few names on every row; the exact spelling is found at once.
    const auto exact = m_byName.constFind(name);
    if (exact != m_byName.constEnd())
        return *exact;
    if (m_byFolded.isEmpty())
        for (int i = columnCount() - 1; i >= 0; --i)
            m_byFolded.insert(columnName(i).toCaseFolded(), i); // the first of equal names wins
    const int index = m_byFolded.value(name.toCaseFolded(), -1);
    m_byName.insert(name, index);
    return index;
}
