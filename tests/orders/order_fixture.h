#pragma once

#include "controls/combo_box_ado.h"
#include "controls/list_box_ado.h"
#include "core/clock.h"
#include "data/connection/sql_text.h"
#include "data/stock/order_sheets.h"
#include "goods_fixture.h"
#include "orders/order_sheet_names.h"
#include "orders/order_sheet_window.h"

#include <QDate>
#include <QMdiArea>

// Order sheets on the goods fixture (see goods_fixture.h for the articles):
//   sheets 1 "Фильтры" and 2 "Кузов" (the box lists Кузов first);
//   sheet 1: Bravo 2 today, Charlie 4 yesterday, Alpha 1 on 5 January 2024;
//   sheet 2: Bravo 5 today; no sheet (-1): Delta 1 today; a line of the deleted sheet 9.
//   Charlie got two deliveries on 1 February 2024, at 50,00 and then at 55,00.
namespace OrderFixture {

enum : int { FiltersSheet = 1, BodySheet = 2, GoneSheet = 9 };

inline QString line(int goods, const QDate &day, int quantity, int sheet)
{
    return QStringLiteral("INSERT INTO [Лист заказа] (id_goods, [date], quantity, id_list) VALUES (%1, %2, %3, %4)")
        .arg(QString::number(goods), SqlHashDate(day), QString::number(quantity), QString::number(sheet));
}

inline QStringList statements()
{
    const QDate today = Clock::today();
    using namespace GoodsFixture;
    return {
        "INSERT INTO [Список листов заказа] (id, named) VALUES (1, 'Фильтры')",
        "INSERT INTO [Список листов заказа] (id, named) VALUES (2, 'Кузов')",
        line(Bravo, today, 2, FiltersSheet),
        line(Charlie, today.addDays(-1), 4, FiltersSheet),
        line(Alpha, QDate(2024, 1, 5), 1, FiltersSheet),
        line(Bravo, today, 5, BodySheet),
        line(Delta, today, 1, -1),
        line(Alpha, today, 6, GoneSheet),
        "INSERT INTO [Приход] (id_goods, quantity, price, [date], id_maker) VALUES (3, 1, 50.00, '2024-02-01', 1)",
        "INSERT INTO [Приход] (id_goods, quantity, price, [date], id_maker) VALUES (3, 1, 55.00, '2024-02-01', 2)",
    };
}

// Every order line as "goods:quantity:sheet", by sheet, goods and day.
inline QStringList lines(const QString &cs)
{
    DbCommand command(cs);
    DbRecordSet rows;
    command.setCommandText(
        QStringLiteral("SELECT id_goods, quantity, id_list FROM [Лист заказа] ORDER BY id_list, id_goods, [date]"));
    command.open(rows);
    QStringList out;
    for (; !rows.eof(); rows.next())
        out << QStringLiteral("%1:%2:%3")
                   .arg(rows.field(0).asString(), rows.field(1).asString(), rows.field(2).asString());
    return out;
}

// The child windows of that class in the frame, in the order they were opened.
template <class Window> QList<Window *> windowsOf(TFMainPro *main)
{
    QList<Window *> found;
    for (QMdiSubWindow *frame : main->mdiArea()->subWindowList(QMdiArea::CreationOrder))
        if (auto *w = qobject_cast<Window *>(frame->widget()))
            found << w;
    return found;
}

// "Список заказа товара" as the user gives it: the new window.
inline TFormOrderList *openOrderSheet(TFMainPro *main)
{
    main->OrderList->trigger();
    settle();
    const auto windows = windowsOf<TFormOrderList>(main);
    return windows.isEmpty() ? nullptr : windows.last();
}

// Choosing a sheet in the box, as a click does.
inline void chooseSheet(TFormOrderList *window, int sheetId)
{
    const int index = window->cb_OrderLists->IndexOfID(sheetId);
    window->cb_OrderLists->setCurrentIndex(index);
    emit window->cb_OrderLists->activated(index);
    settle();
}

inline QStringList column(const TReportList *list, int column)
{
    QStringList texts;
    for (int r = 0; r < list->rowCount(); ++r)
        texts << list->cellText(r, column);
    return texts;
}

} // namespace OrderFixture
