/*
 * Each listing works on a copy of the ordering, from which the step makes the ORDER BY clause; the
 * copy replaces m_ordering only once the listing has succeeded.
 */
#include "sorted_listing.h"

#include "report_list.h"

SortedListing::SortedListing(TReportList *list, Listing listing) : m_list(list), m_listing(std::move(listing)) {}

void SortedListing::userListing()
{
    run(m_ordering, &ListOrdering::userListing);
}

void SortedListing::refresh()
{
    run(m_ordering, &ListOrdering::refreshListing);
}

void SortedListing::headerClicked(int tag)
{
    // A click that columnClicked turns down ends here, with no listing run.
    ListOrdering next = m_ordering;
    if (next.columnClicked(tag))
        run(next, &ListOrdering::userListing);
}

void SortedListing::run(ListOrdering next, QString (ListOrdering::*step)())
{
    const QString orderBy = (next.*step)();
    if (!m_listing(orderBy))
        return;
    m_ordering = next;
    if (m_list)
        m_list->setSortMark(m_ordering.orderColumn, m_ordering.ascending);
}
