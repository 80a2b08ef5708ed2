/*
 * Looks a column name up in three stages, cheapest first: the last names asked for, the spellings
 * already resolved, then the case-folded names of all columns.
 */
#include "row_cursor.h"

#include <cstring>

int RowCursor::indexOf(const QString &name) const
{
    const QChar *text = name.constData();
    const qsizetype size = name.size();
    for (const Recent &r : m_recent)
        if (r.name.size() == size &&
            (r.name.constData() == text || std::memcmp(r.name.constData(), text, size * sizeof(QChar)) == 0))
            return r.index;
    int index = -1;
    const auto exact = m_byName.constFind(name);
    if (exact != m_byName.constEnd()) {
        index = *exact;
    } else {
        // Filled on the first unknown spelling; backwards, because insert() overwrites an equal
        // key.
        if (m_byFolded.isEmpty())
            for (int i = columnCount() - 1; i >= 0; --i)
                m_byFolded.insert(columnName(i).toCaseFolded(), i); // the first of equal names wins
        index = m_byFolded.value(name.toCaseFolded(), -1);
        // A miss is kept too, as -1.
        m_byName.insert(name, index);
    }
    m_recent[m_nextRecent] = {name, index};
    m_nextRecent = (m_nextRecent + 1) % RecentCount;
    return index;
}
