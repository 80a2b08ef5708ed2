// Another workstation's sale, as a program of its own: on the database of the connection string
// (argument 1) it sells the quantity (argument 3) of the article (argument 2) on the day (argument 4,
// yyyy-MM-dd) as the sale dialog does, in one transaction, and prints "sold" once it is committed.

#include "core/session_state.h"
#include "data/connection/db_command.h"
#include "data/connection/db_connection.h"
#include "data/stock/money.h"
#include "data/stock/stock_ops.h"

#include <QCoreApplication>
#include <QDate>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        std::fprintf(stderr, "usage: other_seat_sale CONNECTION-STRING GOODS-ID QUANTITY YYYY-MM-DD\n");
        return 2;
    }
    int status = 0;
    try {
        SessionState.ConnectionString = args[1];
        SessionState.CurrentConnection = sessionConnection(args[1]);
        DbCommand command(args[1]);
        DbRecordSet rows;
        QString refusal;
        DbTransaction transaction(*SessionState.CurrentConnection);
        if (SellGoods(command, rows, args[2].toInt(), args[3].toInt(), Money::fromUnits(1000000),
                      QDate::fromString(args[4], Qt::ISODate), &refusal)) {
            transaction.commit();
            std::printf("sold\n");
        } else {
            std::fprintf(stderr, "%s\n", qPrintable(refusal));
            status = 1;
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        status = 1;
    }
    std::fflush(stdout);
    SessionState = SessionStateData();
    return status;
}
