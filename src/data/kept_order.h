#pragma once

#include "sql_text.h"

// The order on show, for a listing the user did not ask for (a notification, an activation): it
// keeps column and direction, where ListOrdering::orderByClause reverses a repeated column.
inline QString keptOrderByClause(const ListOrdering &ordering)
{
    return QStringLiteral(" ORDER BY ") + QString::number(ordering.orderColumn) +
           (ordering.ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
}
