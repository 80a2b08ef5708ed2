#pragma once
#include "core/clock.h"

#include <QDate>
#include <memory>

class DbConnection;

// Fills an empty database with a small spare-parts shop: a two-level category tree, articles with
// part numbers and prices, producers with countries, suppliers, deliveries and sales of the last
// weeks before today with counters that agree with them, a few price tags, an order sheet and the
// owner row (ID = 1). Runs in one transaction and reports its progress; throws DbError, and
// Progress::Cancelled when the user stopped it (then nothing is written).
void fillDemoCatalogue(const std::shared_ptr<DbConnection> &connection, const QDate &today = Clock::today());
