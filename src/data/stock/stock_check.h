#pragma once

#include <QList>
#include <QString>
#include <optional>

class DbCommand;

// The program keeps three counters per article in step with its movements: in is the sum of its
// deliveries ([Приход]), out the sum of its sales and write-offs ([Уход]), remainder = in - out.
// Every operation that writes a movement changes the counters with it, the clearing of sales and the
// reset of the stock book included (they lower out by what they delete, or zero it), so the three
// equalities hold in every database the program alone has written. The check finds the articles where
// they do not (a counter changed by hand, a movement deleted outside the program); the repair sets the
// counters from the movements.

struct StockDisagreement
{
    int goodsId = 0;
    QString name;
    // As stored; none for NULL.
    std::optional<qint64> in;
    std::optional<qint64> out;
    std::optional<qint64> remainder;
    // The sums of the movements: what in and out should be.
    qint64 incomes = 0;
    qint64 sales = 0;

    qint64 expectedRemainder() const { return incomes - sales; }
    bool inDisagrees() const { return in != incomes; }
    bool outDisagrees() const { return out != sales; }
    bool remainderDisagrees() const { return remainder != expectedRemainder(); }
    bool operator==(const StockDisagreement &) const = default;
};

// Every article whose in, out or remainder disagrees with its movements, in the order of the ID: one
// grouped statement, whatever the number of articles. Reports progress as a task that can be
// cancelled (it writes nothing); throws Progress::Cancelled then, DbError when the statement fails.
QList<StockDisagreement> FindStockDisagreements(DbCommand &command);

// Sets in, out and remainder of the given articles from their movements, in one transaction, each only
// where it still disagrees; the other articles are not touched. Returns the number of articles
// changed. Cancelling it (it reports progress) rolls everything back and throws Progress::Cancelled;
// a failure rolls back and throws DbError.
int RepairStock(DbCommand &command, const QList<int> &goodsIds);

// One line of a report: the article and what changes, as "«Фильтр масляный» (ID 17): расход 7 → 5,
// остаток 3 → 5".
QString StockDisagreementText(const StockDisagreement &disagreement);
