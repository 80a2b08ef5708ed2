/*
 * Fills a test database with a small shop and turns query results into text that a test can
 * compare. loadStatementFixture runs a fixed list of INSERT statements through the caller's
 * command, in order. readRows walks a record set from its current row to the end and gives one
 * string for each row, in which NULL, dates and decimals have one fixed spelling.
 */
#include "statement_fixture.h"

#include "data/connection/db_command.h"

// Meant for empty tables whose numbering starts at 1. Countries, producers, suppliers, categories,
// articles and receipts are inserted without an id, and later rows refer to them by position: the
// article link (2, 3) joins the second article to the third category. A row put in the middle
// therefore shifts the meaning of the numbers after it.
void loadStatementFixture(DbCommand &command)
{
    // The counters must agree with the movements: article 1 has a delivery of 10 and sales of 2
    // and 1, hence in 10, out 3, remainder 7. Article 5 has no movements and no counters. Some
    // references lead nowhere on purpose: country 99, producer 42, supplier -1 and order sheet 7.
    // Tests of joins depend on these rows, so keep them when adding others.
    static const QStringList statements = {
        "INSERT INTO [Страны] (NAMED, NAMED_SHORT, ABR) VALUES ('Германия', 'DE', 'GER')",
        "INSERT INTO [Страны] (NAMED, NAMED_SHORT, ABR) VALUES ('Япония', 'JP', 'JPN')",
        "INSERT INTO [Производители] (NAMED, ID_COUNTRY, DESCRIPTION) VALUES ('Bosch', 1, 'свечи, фильтры')",
        "INSERT INTO [Производители] (NAMED, ID_COUNTRY, DESCRIPTION) VALUES ('Denso', 2, NULL)",
        "INSERT INTO [Производители] (NAMED, ID_COUNTRY, DESCRIPTION) VALUES ('Gates', 99, 'страны нет')",
        "INSERT INTO [Поставщики] (NAMED, TURNTO, POSITION, PHONE, FAX) VALUES ('ООО Автодеталь', 'Сидоров', "
        "'менеджер', '111', '')",
        "INSERT INTO [Поставщики] (NAMED, TURNTO, POSITION, PHONE, FAX) VALUES ('ИП Петров', 'Петров', 'директор', "
        "'222', '333')",
        "INSERT INTO [Категории товаров] (PID, NAMED) VALUES (1, 'Фильтры')",
        "INSERT INTO [Категории товаров] (PID, NAMED) VALUES (1, 'Масляные')",
        "INSERT INTO [Категории товаров] (PID, NAMED) VALUES (1, 'Воздушные')",
        "INSERT INTO [Категории товаров] (PID, NAMED) VALUES (4, 'Свечи')",
        // 1..5; counters as the deliveries and sales below leave them.
        "INSERT INTO [Товар] (Named, id_producer, N1, N2, N3, Price, [in], [out], remainder) VALUES ('Фильтр "
        "масляный', 1, 'W712/75', 'OC 90', '0 451 103 316', 450.00, 10, 3, 7)",
        "INSERT INTO [Товар] (Named, id_producer, N1, N2, N3, Price, [in], [out], remainder) VALUES ('Фильтр "
        "воздушный', 2, 'C 2774', '', 'DAF-1', 1234.50, 5, 0, 5)",
        "INSERT INTO [Товар] (Named, id_producer, N1, N2, N3, Price, [in], [out], remainder) VALUES ('Свеча "
        "зажигания', 1, 'FR7DC', 'K20', '0 242 235 666', 199.99, 20, 5, 15)",
        "INSERT INTO [Товар] (Named, id_producer, N1, N2, N3, Price, [in], [out], remainder) VALUES ('Ремень ГРМ', 3, "
        "'5578XS', '', '', 2500.00, 2, 2, 0)",
        "INSERT INTO [Товар] (Named, id_producer, N1, N2, N3, Price) VALUES ('Прокладка', 42, 'P-1', '', '', 50.00)",
        "INSERT INTO Товар_категория_товара (id_goods, id_category) VALUES (1, 2)",
        "INSERT INTO Товар_категория_товара (id_goods, id_category) VALUES (2, 3)",
        "INSERT INTO Товар_категория_товара (id_goods, id_category) VALUES (3, 4)",
        "INSERT INTO Товар_категория_товара (id_goods, id_category) VALUES (4, 1)",
        "INSERT INTO Товар_категория_товара (id_goods, id_category) VALUES (5, 1)",
        "INSERT INTO [Приход] (id_goods, quantity, price, [date], id_maker, ord) VALUES (1, 10, 300.00, #2024-03-01#, "
        "1, 0)",
        "INSERT INTO [Приход] (id_goods, quantity, price, [date], id_maker, ord) VALUES (2, 5, 1000.00, #2024-03-05#, "
        "2, 7)",
        "INSERT INTO [Приход] (id_goods, quantity, price, [date], id_maker, ord) VALUES (3, 20, 100.00, #2024-02-20#, "
        "-1, 0)",
        "INSERT INTO [Приход] (id_goods, quantity, price, [date], id_maker, ord) VALUES (4, 2, 1800.00, #2024-03-10#, "
        "1, 0)",
        "INSERT INTO [Уход] (id_goods, quantity, price, [date]) VALUES (1, 2, 450.00, #2024-03-02#)",
        "INSERT INTO [Уход] (id_goods, quantity, price, [date]) VALUES (1, 1, 450.00, #2024-03-15#)",
        "INSERT INTO [Уход] (id_goods, quantity, price, [date]) VALUES (3, 5, 199.99, #2024-03-03#)",
        "INSERT INTO [Уход] (id_goods, quantity, price, [date]) VALUES (4, 2, 2500.00, #2024-04-01#)",
        "INSERT INTO [Список печати ценников] (id_goods) VALUES (1)",
        "INSERT INTO [Список печати ценников] (id_goods) VALUES (3)",
        "INSERT INTO [Список листов заказа] (id, named) VALUES (1, 'Заказ март')",
        "INSERT INTO [Список листов заказа] (id, named) VALUES (2, 'Срочный')",
        "INSERT INTO [Лист заказа] (id_goods, [date], quantity, id_list) VALUES (1, #2024-03-01#, 3, 1)",
        "INSERT INTO [Лист заказа] (id_goods, [date], quantity, id_list) VALUES (2, #2024-03-01#, 1, 2)",
        "INSERT INTO [Лист заказа] (id_goods, [date], quantity, id_list) VALUES (3, #2024-03-02#, 5, 7)",
        "INSERT INTO [Корзина] (id_goods, num) VALUES (1, 2)",
        "INSERT INTO [Корзина] (id_goods, num) VALUES (3, 4)",
        "INSERT INTO [Товарный чек] (named, [date], date_payed) VALUES ('Иванов', '2024-03-01 03:45 PM', NULL)",
        "INSERT INTO [Товарный чек] (named, [date], date_payed) VALUES ('Петров', NULL, #2024-03-02#)",
        "INSERT INTO [Чек_товар] (id_check, id_goods, num) VALUES (1, 1, 2)",
        "INSERT INTO [Чек_товар] (id_check, id_goods, num) VALUES (1, 2, 1)",
        "INSERT INTO [Чек_товар] (id_check, id_goods, num) VALUES (2, 3, 1)",
        "INSERT INTO Владелец (ID, Named, Phone) VALUES (1, 'Магазин «Запчасти»', '+7 900 000-00-00')",
    };
    // The order of the list matters, since the positions that later rows use come from it.
    for (const QString &sql : statements) {
        command.setCommandText(sql);
        command.execute();
    }
}

// Uses up the record set: it starts at the current row without rewinding and leaves rows at the
// end, so a second call on the same result gives an empty list. Without rows the list is empty
// too.
QStringList readRows(DbRecordSet &rows)
{
    QStringList out;
    while (!rows.eof()) {
        QStringList fields;
        for (int i = 0; i < rows.fieldCount(); ++i) {
            // Skipped by the start of the name in any case of letters, so expected rows need not
            // list these columns; N1, N2 and N3 do not match and stay.
            const DbField f = rows.field(i);
            // The normalised part numbers the search keeps beside an article's own columns.
            if (f.name().startsWith(QLatin1String("numbers"), Qt::CaseInsensitive))
                continue;
            const QVariant v = f.value();
            // NULL is tested before the type, so a NULL date or price also shows as "∅", while an
            // empty text gives nothing between the bars. Seconds of a date-time are dropped:
            // 15:45:30 becomes 15:45. Doubles go through the money type, which keeps binary
            // rounding noise out of the comparison.
            if (f.isNull())
                fields << QStringLiteral("∅");
            else if (v.typeId() == QMetaType::QDate)
                fields << v.toDate().toString(Qt::ISODate);
            else if (v.typeId() == QMetaType::QDateTime)
                fields << v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
            else if (v.typeId() == QMetaType::Double)
                fields << f.asMoney().toSqlText();
            else
                fields << f.asString();
        }
        // A bar inside a text is not escaped, so such a value would look like two fields.
        out << fields.join(QLatin1Char('|'));
        // The loop ends through this step alone; the continue above belongs to the loop over the
        // fields.
        rows.next();
    }
    return out;
}
