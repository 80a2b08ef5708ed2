// Another workstation's press on "Продать" in the basket, as a program of its own: on the database of
// the connection string (argument 1) it reads the basket's lines and sells them as the basket window
// does, and prints "sold N" (N lines sold) once committed, or why not.

#include "core/clock.h"
#include "core/session_state.h"
#include "data/connection/db_command.h"
#include "data/connection/db_connection.h"
#include "data/stock/basket_sale.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: other_seat_basket CONNECTION-STRING\n");
        return 2;
    }
    int status = 0;
    try {
        SessionState.ConnectionString = args[1];
        SessionState.CurrentConnection = sessionConnection(args[1]);
        DbCommand command(args[1]);
        DbRecordSet rows;
        const SaleOfLines sale =
            SellBasket(command, rows, ReadSaleLines(command, rows, BasketLinesStatement()), Clock::today());
        if (sale.result == SaleOfLines::Result::Sold) {
            std::printf("sold %d\n", int(sale.sold.size()));
        } else {
            std::fprintf(stderr, "not sold: %s\n", qPrintable(sale.error));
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
