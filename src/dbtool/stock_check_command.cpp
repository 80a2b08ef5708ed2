#include "stock_check_command.h"

#include "data/connection/db_command.h"
#include "data/connection/db_connection.h"
#include "data/stock/stock_check.h"

#include <QList>
#include <cstdio>
#include <unistd.h>

namespace {

// A yes on the terminal: "д", "да", "y", "yes" in any letter case.
bool askedYes(QTextStream &out, qsizetype count)
{
    out << "Исправить счётчики товаров (" << count << ")? [д/Н] " << Qt::flush;
    QTextStream in(stdin);
    // At the end of input the answer is empty and counts as no; " ДА " becomes "да" and counts as
    // yes.
    const QString answer = in.readLine().trimmed().toLower();
    return answer == QStringLiteral("д") || answer == QStringLiteral("да") || answer == QStringLiteral("y") ||
           answer == QStringLiteral("yes");
}

} // namespace

int runStockCheck(const QString &connectionString, const QString &shown, bool repair, bool confirmed, QTextStream &out,
                  QTextStream &err)
{
    // A check changes nothing, not even the journal mode: a verified copy stays byte for byte as made.
    auto connection =
        DbConnection::open(connectionString, repair ? DbConnection::Access::ReadWrite : DbConnection::Access::ReadOnly);
    DbCommand command(connection);
    const QList<StockDisagreement> found = FindStockDisagreements(command);
    if (found.isEmpty()) {
        out << "Остатки всех товаров сходятся с приходом и продажами: " << shown << "\n";
        return 0;
    }
    out << "Счётчики не сходятся с приходом и продажами у товаров: " << found.size() << "\n";
    for (const StockDisagreement &d : found)
        out << "  " << StockDisagreementText(d) << "\n";
    if (!repair) {
        out << "Исправить: tarvin-db --repair с той же базой.\n";
        return 1;
    }
    out.flush();
    if (!confirmed) {
        if (!isatty(STDIN_FILENO)) {
            err << "Ничего не изменено: подтвердите исправление ключом --yes.\n";
            return 1;
        }
        if (!askedYes(out, found.size())) {
            out << "Ничего не изменено.\n";
            return 1;
        }
    }
    QList<int> ids;
    for (const StockDisagreement &d : found)
        ids.append(d.goodsId);
    const int changed = RepairStock(command, ids);
    out << "Исправлены счётчики товаров: " << changed << "\n";
    // Checked again: what the repair left (an article broken meanwhile) is told, not hidden.
    const QList<StockDisagreement> left = FindStockDisagreements(command);
    for (const StockDisagreement &d : left)
        out << "  не сходится и теперь: " << StockDisagreementText(d) << "\n";
    return left.isEmpty() ? 0 : 1;
}
