#pragma once

#include <QString>
#include <QTextStream>

// tarvin-db --check and --repair on the database of connectionString (shown in messages as shown).
// --check lists every article whose counters disagree with its movements: 0 when none does, 1 when
// one does. --repair lists them too, then asks on a terminal (or takes confirmed, --yes) and mends
// them in one transaction: 0 when all agree afterwards, 1 when the repair was not confirmed.
int runStockCheck(const QString &connectionString, const QString &shown, bool repair, bool confirmed, QTextStream &out,
                  QTextStream &err);
