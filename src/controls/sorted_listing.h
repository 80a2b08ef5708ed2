#pragma once

#include "data/connection/sql_text.h"

#include <functional>

class TReportList;

// The ordering of a list window that lists database rows. The user's own listing ("Получить
// список") and a header click change the order; a listing the program starts (a notification,
// opening the window on other rows) keeps the column and direction on show, so a sorted list never
// reorders itself. The list's header marks the ordering column. A listing that fails leaves the
// order and the mark as they were, since the rows on show did not change either.
class SortedListing
{
public:
    // Runs the window's listing statement with the ORDER BY clause given; false when it failed.
    using Listing = std::function<bool(const QString &orderBy)>;

    SortedListing(TReportList *list, Listing listing);

    void userListing();
    void refresh();
    // A header whose tag is above 0 orders by that column; others do nothing.
    void headerClicked(int tag);
    // The column a window orders by of its own accord, at its next listing.
    void setOrderColumn(int column) { m_ordering.setOrderColumn(column); }

    const ListOrdering &ordering() const { return m_ordering; }

private:
    void run(ListOrdering next, QString (ListOrdering::*step)());

    TReportList *m_list;
    Listing m_listing;
    ListOrdering m_ordering;
};
