/*
 * Runs a table of SQL statements through DbCommand and compares the outcome with rows written as
 * text. cases() holds the table; statement_data() makes one test row per engine and case and
 * passes only an index, with which statement() finds the case again. Each test row gets a new
 * database filled by the fixture, so no case sees the changes of another and cases may be added or
 * moved freely. The last statement of a case decides the path: it must fail, return the rows, or
 * change a given number of rows, after which the check query reads the tables back.
 */
#include "data/connection/db_command.h"
#include "data/connection/db_connection.h"
#include "data/connection/db_error.h"
#include "statement_fixture.h"
#include "test_databases.h"
#include "test_env.h"

#include <QTest>

// Every statement the windows run with literal text, as they write it, on each engine against the
// same small shop: the rows it returns, or the rows it changes and what the tables hold afterwards.
class TestLiteralStatements : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before statement_data() and before the first row, so the environment
    // is set up before any database is created.
    void initTestCase() { testEnvironment(); }

    // Fills the table from which Qt Test calls statement() once per row.
    void statement_data();
    void statement();
};

namespace {

// One entry of the table. The entries are positional initialisers, so the order of the fields is
// fixed by the list below: a new field belongs at the end with a default value, as fails has, or
// every entry has to change. Three combinations occur: changes of -1 with an empty check, changes
// of 0 or more with a check, and fails with an empty check and no rows.
struct Case
{
    // Becomes the second half of the test row's name, after the engine. Keep it unique, because a
    // failure is reported under this name and a single row is picked by it on the command line.
    const char *name;
    // Counts of the earlier statements are not compared; they only have to run without an
    // exception. In the case "sale" article 2 starts with in 5 and out 0. The guard 5 - 0 >= 2
    // holds, so out becomes 2, the sale row is inserted, and the last statement sets remainder to
    // 5 - 2 = 3. That statement changes 1 row, and the check then reads 5|2|3 from the article.
    // The order matters, since remainder is computed from the out written before it.
    QStringList statements; // run in order; the last one is checked
    // In "node and its children deleted" the value is 2: root 1 has PID 1 itself, but the first
    // statement has already removed it, which leaves nodes 2 and 3. The joined update also expects
    // 2, although three sales match: sales 1 and 2 both belong to article 1, which counts once
    // while its out falls from 3 by 2 and 1 to 0. A value of 0 is a regular outcome and no error:
    // a guard such as [in] - [out] >= 8 matches nothing when the stock is 10 - 3 = 7.
    int changes;            // rows the last statement changes; -1: the last statement returns the rows
    // Required when changes is 0 or more and the statement is not meant to fail, since otherwise
    // nothing fills the row set that is compared. It also shows that a refused change left the
    // tables alone. The largest delivery gives 5 + 2147483642 = 2147483647, the upper end of a
    // 32-bit integer. With one more the guard reads [in] <= 4, which 5 does not meet, and the
    // check still finds 5|0|5.
    QString check;          // a query run afterwards (empty: the statement's own rows)
    // One string per row, with the columns joined by |. NULL is written as ∅ and an empty text as
    // nothing, so C 2774||DAF-1 has an empty column in the middle. Amounts have two decimals and
    // dates are in ISO form, followed by the time where there is one: 03:45 PM is expected as
    // 15:45. SUM over no rows is NULL, so the article never sold expects ∅ and not 0. An empty
    // list means that the query must return no row. The same strings hold for both engines.
    QStringList rows;       // expected, in order when the query orders them
    // When this is set the test ends with the exception, and changes, check and rows are not
    // looked at. Three cases use it: an article put on the price-tag list twice, a second basket
    // row for an article, and a sale whose price is left empty, where VALUES (2,1,,'2024-03-01')
    // is not valid SQL.
    bool fails = false;     // the last statement must fail in the database
};

// The list is built on the first call and then kept, so statement_data() and statement() see the
// same entries under the same index. The statements keep the windows' spelling, with stray spaces
// and mixed letter case, and should not be tidied up. Some expect more than an engine does by
// itself: the search for '%ФИЛЬТР%' must find "Фильтр масляный", while SQLite's built-in LIKE
// ignores case for ASCII letters only and PostgreSQL's LIKE does not ignore it at all.
const QList<Case> &cases()
{
    // The expected values depend on the fixture and its numbering. Its highest article ID is 5 and
    // its highest income ID is 4, so a new article is looked up as 6 and a new income as 5;
    // another row in the fixture would shift these and the row counts of many cases. Forms such as
    // #2024-03-01#, DELETE *, TOP 1 and an UPDATE over two tables are Access SQL, which neither
    // SQLite nor PostgreSQL takes as it stands. Those cases pass only if the text is adapted on
    // its way to the engine.
    static const QList<Case> list = {
        // The session and the notification handlers.
        {"owner row", {"SELECT * FROM Владелец WHERE ID = 1;"}, -1, {}, {"1|Магазин «Запчасти»|+7 900 000-00-00"}},
        {"last sale date", {"SELECT max(date) FROM [Уход];"}, -1, {}, {"2024-04-01"}},
        {"orphan order lines",
         {"DELETE FROM [Лист заказа] WHERE [id_list] not in (SELECT [id] FROM [Список листов заказа])"},
         1,
         "SELECT id_goods, id_list FROM [Лист заказа] ORDER BY id_goods",
         {"1|1", "2|2"}},
        {"receipt lines of a deleted receipt",
         {"DELETE FROM [Чек_товар] WHERE id_check=1;"},
         2,
         "SELECT id_check, id_goods, num FROM [Чек_товар]",
         {"2|3|1"}},

        // Stock operations.
        {"available stock", {"SELECT [in] - [out], ID FROM Товар WHERE ID=1"}, -1, {}, {"7|1"}},
        {"available stock of no article", {"SELECT [in] - [out], ID FROM Товар WHERE ID=99"}, -1, {}, {}},
        {"name for the refusal", {"SELECT named FROM [Товар] WHERE [id]=3"}, -1, {}, {"Свеча зажигания"}},
        {"sale",
         {"UPDATE [Товар] SET [out] = [out] + 2 WHERE ID=2 AND [in] - [out] >= 2;",
          "INSERT INTO [Уход]  ([id_goods], [quantity], [price], [date]) VALUES (2,2,1234.50,'2024-03-01');",
          "UPDATE [Товар] SET [remainder] = [in] - [out] WHERE ID=2;"},
         1,
         "SELECT Товар.[in], Товар.[out], Товар.remainder, Уход.quantity, Уход.price, Уход.[date] FROM Товар, Уход "
         "WHERE Товар.ID = Уход.id_goods AND Товар.ID = 2",
         {"5|2|3|2|1234.50|2024-03-01"}},
        {"sale of more than is in stock changes nothing",
         {"UPDATE [Товар] SET [out] = [out] + 6 WHERE ID=2 AND [in] - [out] >= 6;"},
         0,
         "SELECT [in], [out], remainder FROM Товар WHERE ID = 2",
         {"5|0|5"}},
        {"sale without a date",
         {"INSERT INTO [Уход]  ([id_goods], [quantity], [price], [date]) VALUES (2,1,1234.50,NULL);"},
         1,
         "SELECT quantity, [date] FROM [Уход] WHERE id_goods = 2",
         {"1|∅"}},
        {"sale with an empty price fails",
         {"INSERT INTO [Уход]  ([id_goods], [quantity], [price], [date]) VALUES (2,1,,'2024-03-01');"},
         0,
         {},
         {},
         true},
        {"price tag added",
         {"INSERT INTO [Список печати ценников] (id_goods) VALUES (2);"},
         1,
         "SELECT id_goods FROM [Список печати ценников] ORDER BY 1",
         {"1", "2", "3"}},
        {"price tag added twice fails",
         {"INSERT INTO [Список печати ценников] (id_goods) VALUES (1);"},
         0,
         {},
         {},
         true},
        {"price tag removed",
         {"DELETE FROM [Список печати ценников] WHERE id_goods = 1;"},
         1,
         "SELECT id_goods FROM [Список печати ценников]",
         {"3"}},
        {"price tag found", {"SELECT * FROM [Список печати ценников] WHERE id_goods = 3;"}, -1, {}, {"3"}},
        {"price tag not found", {"SELECT * FROM [Список печати ценников] WHERE id_goods = 2;"}, -1, {}, {}},
        {"new receipt at a quarter to four in the afternoon",
         {"INSERT INTO [Товарный чек] ([named], [date]) VALUES ('Сидоров', '2024-03-07 03:45 PM');"},
         1,
         "SELECT named, [date], date_payed FROM [Товарный чек] WHERE [date] is not NULL ORDER BY [date] DESC",
         {"Сидоров|2024-03-07 15:45|∅", "Иванов|2024-03-01 15:45|∅"}},

        // The category tree.
        {"tree roots",
         {"SELECT *,(SELECT COUNT(*)-1 FROM [Категории товаров] kt WHERE k.ID = kt.PID) AS Children FROM [Категории "
          "товаров] k "
          "WHERE ID = PID ORDER BY NAMED;"},
         -1,
         {},
         {"4|4|Свечи|0", "1|1|Фильтры|2"}},
        {"tree children",
         {"SELECT *,(SELECT COUNT(*) FROM [Категории товаров] kt WHERE k.ID = kt.PID) AS Children FROM [Категории "
          "товаров] k "
          "WHERE PID = 1 AND ID <> 1 ORDER BY NAMED;"},
         -1,
         {},
         {"3|1|Воздушные|0", "2|1|Масляные|0"}},
        {"new root becomes its own parent",
         {"INSERT INTO [Категории товаров] (PID, NAMED) VALUES (0, 'Ремни')",
          "UPDATE [Категории товаров] SET PID = ID WHERE PID=0;"},
         1,
         "SELECT ID, PID FROM [Категории товаров] WHERE NAMED = 'Ремни'",
         {"5|5"}},
        {"node and its children deleted",
         {"DELETE FROM [Категории товаров] WHERE ID = 1;", "DELETE FROM [Категории товаров] WHERE PID = 1;"},
         2,
         "SELECT ID FROM [Категории товаров]",
         {"4"}},
        {"node moved",
         {"UPDATE [Категории товаров] SET PID = 4 WHERE ID = 2;"},
         1,
         "SELECT ID, PID FROM [Категории товаров] WHERE ID = 2",
         {"2|4"}},
        {"goods moved to a category",
         {"UPDATE Товар_категория_товара  SET id_category = 4 WHERE id_goods in (1,2)"},
         2,
         "SELECT id_goods FROM Товар_категория_товара WHERE id_category = 4 ORDER BY 1",
         {"1", "2", "3"}},

        // Bound lists.
        {"bound list",
         {"SELECT id,named FROM [Список листов заказа] ORDER BY named"},
         -1,
         {},
         {"1|Заказ март", "2|Срочный"}},
        {"bound list record deleted",
         {"DELETE FROM [Список листов заказа] WHERE id=2"},
         1,
         "SELECT id FROM [Список листов заказа]",
         {"1"}},

        // Goods list, card and search.
        {"goods list of a category",
         {"SELECT Товар.Named, Товар.N1, Товар.N2, Товар.N3, Товар.price, Товар.remainder, Товар.ID  ,(SELECT "
          "Производители.Named FROM "
          "Производители WHERE Товар.id_producer = Производители.ID) as PNamed  ,(SELECT id_goods FROM [Список печати "
          "ценников] "
          "WHERE id_goods = Товар.ID) as id_goods  FROM Товар, Товар_категория_товара  WHERE Товар.ID = "
          "Товар_категория_товара.id_goods  AND Товар_категория_товара.id_category = 1 ORDER BY 1 ASC"},
         -1,
         {},
         {"Прокладка|P-1|||50.00|0|5|∅|∅", "Ремень ГРМ|5578XS|||2500.00|0|4|Gates|∅"}},
        {"goods list descending by price",
         {"SELECT Товар.Named, Товар.N1, Товар.N2, Товар.N3, Товар.price, Товар.remainder, Товар.ID  ,(SELECT "
          "Производители.Named FROM "
          "Производители WHERE Товар.id_producer = Производители.ID) as PNamed  ,(SELECT id_goods FROM [Список печати "
          "ценников] "
          "WHERE id_goods = Товар.ID) as id_goods  FROM Товар, Товар_категория_товара  WHERE Товар.ID = "
          "Товар_категория_товара.id_goods  AND Товар_категория_товара.id_category = 2 ORDER BY 5 DESC"},
         -1,
         {},
         {"Фильтр масляный|W712/75|OC 90|0 451 103 316|450.00|7|1|Bosch|1"}},
        {"stock refresh",
         {"SELECT Товар.*  FROM Товар WHERE Товар.ID = 3"},
         -1,
         {},
         {"3|Свеча зажигания|1|FR7DC|K20|0 242 235 666|199.99|20|5|15"}},
        {"arithmetic on bare in and out",
         {"SELECT Товар.Named, Товар.in - Товар.out AS Total FROM Товар WHERE Товар.ID = 3"},
         -1,
         {},
         {"Свеча зажигания|15"}},
        {"article without movements deleted",
         {"DELETE FROM Товар WHERE ID = 5 and ID not in (SELECT id_goods FROM [Приход] WHERE id_goods = 5)  and ID not "
          "in (SELECT "
          "id_goods FROM [Уход] WHERE id_goods = 5) ;",
          "DELETE FROM Товар_категория_товара WHERE id_goods not in (SELECT ID From Товар);"},
         1,
         "SELECT id_goods FROM Товар_категория_товара WHERE id_category = 1",
         {"4"}},
        {"article with movements kept",
         {"DELETE FROM Товар WHERE ID = 1 and ID not in (SELECT id_goods FROM [Приход] WHERE id_goods = 1)  and ID not "
          "in (SELECT "
          "id_goods FROM [Уход] WHERE id_goods = 1) ;"},
         0,
         "SELECT ID FROM Товар WHERE ID = 1",
         {"1"}},
        {"price tags of chosen rows",
         {"SELECT Товар.*, Производители.Named as Producer, [Категории товаров].NAMED as Category  ,(SELECT "
          "Страны.Named FROM Страны "
          "WHERE Страны.ID = Производители.ID_COUNTRY) as Country  FROM Товар, Производители, Товар_категория_товара, "
          "[Категории "
          "товаров]  WHERE Товар.ID in (1,4,5)  AND Товар.id_producer = Производители.ID AND "
          "Товар_категория_товара.id_goods = "
          "Товар.[id] AND [Категории товаров].[id] = Товар_категория_товара.[id_category]"},
         -1,
         {},
         {"1|Фильтр масляный|1|W712/75|OC 90|0 451 103 316|450.00|10|3|7|Bosch|Масляные|Германия",
          "4|Ремень ГРМ|3|5578XS|||2500.00|2|2|0|Gates|Фильтры|∅"}},
        {"price tags of the price-tag list",
         {"SELECT Товар.*, Производители.Named as Producer, [Категории товаров].NAMED as Category  ,(SELECT "
          "Страны.Named FROM Страны "
          "WHERE Страны.ID = Производители.ID_COUNTRY) as Country  FROM Товар, Производители, Товар_категория_товара, "
          "[Категории "
          "товаров], [Список печати ценников]  WHERE Товар.ID = [Список печати ценников].id_goods  AND "
          "Товар.id_producer = "
          "Производители.ID AND Товар_категория_товара.id_goods = Товар.[id] AND [Категории товаров].[id] = "
          "Товар_категория_товара.[id_category]"},
         -1,
         {},
         {"1|Фильтр масляный|1|W712/75|OC 90|0 451 103 316|450.00|10|3|7|Bosch|Масляные|Германия",
          "3|Свеча зажигания|1|FR7DC|K20|0 242 235 666|199.99|20|5|15|Bosch|Свечи|Германия"}},
        {"price-tag list cleared",
         {"DELETE FROM [Список печати ценников]"},
         2,
         "SELECT * FROM [Список печати ценников]",
         {}},
        {"producers box",
         {"SELECT * FROM [Производители] ORDER BY NAMED;"},
         -1,
         {},
         {"1|Bosch|1|свечи, фильтры", "2|Denso|2|∅", "3|Gates|99|страны нет"}},
        {"suppliers box",
         {"SELECT ID, NAMED FROM [Поставщики] ORDER BY NAMED;"},
         -1,
         {},
         {"2|ИП Петров", "1|ООО Автодеталь"}},
        {"card", {"SELECT * FROM Товар WHERE ID = 2;"}, -1, {}, {"2|Фильтр воздушный|2|C 2774||DAF-1|1234.50|5|0|5"}},
        {"latest delivery first",
         {"SELECT * FROM [Приход] WHERE id_goods = 1 ORDER BY [date] DESC;"},
         -1,
         {},
         {"1|1|10|300.00|2024-03-01|1|0"}},
        {"new article starts at zero and is found without a category",
         {"INSERT INTO [Товар] (Named, id_producer, N1, N2, N3, Price) VALUES ('Щётка', 1, '', '', '', 10.00)",
          "SELECT ID FROM Товар WHERE ID not in (SELECT id_goods FROM Товар_категория_товара);"},
         -1,
         {},
         {"6"}},
        {"new article counters",
         {"INSERT INTO [Товар] (Named, id_producer, N1, N2, N3, Price) VALUES ('Щётка', 1, '', '', '', 10.00)",
          "INSERT INTO Товар_категория_товара (id_goods, id_category) VALUES (6,2);"},
         1,
         "SELECT Товар.[in], Товар.[out], Товар.remainder, id_category FROM Товар, Товар_категория_товара WHERE ID = "
         "id_goods AND ID = 6",
         {"0|0|0|2"}},
        {"delivery from the card",
         {"INSERT INTO Приход ([id_goods], [quantity], [price], [date], [id_maker])  VALUES ( "
          "2,5,12.50,'2024-03-01',1);",
          "UPDATE Товар SET  [in] = [in] + 5 ,[remainder] = [remainder] + 5 WHERE ID =2;"},
         1,
         "SELECT [in], [out], remainder FROM Товар WHERE ID = 2",
         {"10|0|10"}},
        {"delivery from the card up to the largest whole number",
         {"UPDATE Товар SET  [in] = [in] + 2147483642 ,[remainder] = [remainder] + 2147483642 WHERE ID =2 AND [in] <= "
          "5;"},
         1,
         "SELECT [in], [out], remainder FROM Товар WHERE ID = 2",
         {"2147483647|0|2147483647"}},
        {"delivery from the card beyond the largest whole number changes no row",
         {"UPDATE Товар SET  [in] = [in] + 2147483643 ,[remainder] = [remainder] + 2147483643 WHERE ID =2 AND [in] <= "
          "4;"},
         0,
         "SELECT [in], [out], remainder FROM Товар WHERE ID = 2",
         {"5|0|5"}},
        {"return from the card down to the stock on hand",
         {"UPDATE Товар SET  [in] = [in] + -7 ,[remainder] = [remainder] + -7 WHERE ID =1 AND [in] - [out] >= 7;"},
         1,
         "SELECT [in], [out], remainder FROM Товар WHERE ID = 1",
         {"3|3|0"}},
        {"return from the card beyond the stock on hand changes no row",
         {"UPDATE Товар SET  [in] = [in] + -8 ,[remainder] = [remainder] + -8 WHERE ID =1 AND [in] - [out] >= 8;"},
         0,
         "SELECT [in], [out], remainder FROM Товар WHERE ID = 1",
         {"10|3|7"}},
        {"category of an article", {"SELECT id_category FROM Товар_категория_товара WHERE id_goods=1"}, -1, {}, {"2"}},
        {"search by part of the name in another letter case",
         {"SELECT Товар.Named, Товар.Price FROM Товар, Производители WHERE Товар.id_producer = Производители.ID AND "
          "Товар.Named LIKE "
          "'%ФИЛЬТР%' ORDER BY 1 ASC"},
         -1,
         {},
         {"Фильтр воздушный|1234.50", "Фильтр масляный|450.00"}},

        // Producers, countries, suppliers.
        {"producers with their country",
         {"SELECT [Производители].NAMED,[Страны].NAMED_SHORT,[Производители].DESCRIPTION,[Производители].ID FROM "
          "[Производители], "
          "[Страны]  WHERE [Производители].ID_COUNTRY = [Страны].ID ORDER BY [Производители].NAMED;"},
         -1,
         {},
         {"Bosch|DE|свечи, фильтры|1", "Denso|JP|∅|2"}},
        {"countries", {"SELECT * FROM [Страны] ORDER BY NAMED;"}, -1, {}, {"1|Германия|DE|GER", "2|Япония|JP|JPN"}},
        {"suppliers",
         {"SELECT * FROM [Поставщики] ORDER BY NAMED;"},
         -1,
         {},
         {"2|ИП Петров|Петров|директор|222|333", "1|ООО Автодеталь|Сидоров|менеджер|111|"}},

        // The sale dialog.
        {"available stock of a sale row",
         {"SELECT Товар.[in] - Товар.[out], Товар.ID FROM Товар, Уход WHERE Товар.ID=Уход.id_goods AND Уход.id=3"},
         -1,
         {},
         {"15|3"}},
        {"sale row", {"SELECT [quantity], [price], [date] FROM Уход WHERE Уход.id=1"}, -1, {}, {"2|450.00|2024-03-02"}},
        {"price of an article", {"SELECT [Price] FROM Товар WHERE Товар.id=2"}, -1, {}, {"1234.50"}},
        {"sold in total", {"SELECT SUM(quantity) as qt FROM [Уход] WHERE id_goods = 1;"}, -1, {}, {"3"}},
        {"sold in total of an article never sold",
         {"SELECT SUM(quantity) as qt FROM [Уход] WHERE id_goods = 2;"},
         -1,
         {},
         {"∅"}},
        {"open receipts",
         {"SELECT ID,NAMED FROM [Товарный чек] WHERE [date_payed] is NULL  ORDER BY NAMED"},
         -1,
         {},
         {"1|Иванов"}},
        {"sale row locked",
         {"UPDATE [Уход] SET quantity = quantity WHERE [id]=2;"},
         1,
         "SELECT quantity FROM [Уход] WHERE [id]=2",
         {"1"}},
        {"sale row's article and quantity", {"SELECT id_goods, quantity FROM [Уход] WHERE [id]=2;"}, -1, {}, {"1|1"}},
        {"sale changed",
         {"UPDATE [Товар] SET [out] = [out] + (4) WHERE [id]=1 AND [in] - [out] >= 4;",
          "UPDATE [Товар] SET [remainder] = [in] - [out] WHERE [id]=1;",
          "UPDATE [Уход] SET  quantity = 5,price = 150.00,[date] = '2024-03-01' WHERE [id]=2;"},
         1,
         "SELECT Товар.[out], Товар.remainder, Уход.quantity, Уход.price, Уход.[date] FROM Товар, Уход WHERE Товар.ID "
         "= "
         "Уход.id_goods AND Уход.ID = 2",
         {"7|3|5|150.00|2024-03-01"}},
        {"sale raised beyond the stock changes nothing",
         {"UPDATE [Товар] SET [out] = [out] + (8) WHERE [id]=1 AND [in] - [out] >= 8;"},
         0,
         "SELECT [out], remainder FROM Товар WHERE ID = 1",
         {"3|7"}},
        {"sale changed to nothing",
         {"UPDATE [Товар] SET [out] = [out] + (-2) WHERE [id]=1;",
          "UPDATE [Товар] SET [remainder] = [in] - [out] WHERE [id]=1;", "DELETE FROM [Уход] WHERE [id]=1;"},
         1,
         "SELECT [out], remainder FROM Товар WHERE ID = 1",
         {"1|9"}},
        {"article of a sale", {"SELECT ID FROM Товар WHERE ID=1"}, -1, {}, {"1"}},
        {"order line of the day",
         {"SELECT * FROM [Лист заказа]  WHERE id_goods = 1 AND [date] = #2024-03-01# AND id_list = 1;"},
         -1,
         {},
         {"1|2024-03-01|3|1"}},
        {"order line added",
         {"INSERT INTO [Лист заказа] (id_goods, [date], quantity, id_list)VALUES (3,#2024-03-01#,2,1)"},
         1,
         "SELECT id_goods, quantity FROM [Лист заказа] WHERE id_list = 1 ORDER BY 1",
         {"1|3", "3|2"}},
        {"order line raised",
         {"UPDATE [Лист заказа]  SET [quantity] = [quantity] + 2 WHERE id_goods = 1 AND [date] = #2024-03-01# AND "
          "id_list = 1;"},
         1,
         "SELECT quantity FROM [Лист заказа] WHERE id_goods = 1",
         {"5"}},
        {"receipt line counted", {"SELECT count(*) FROM [Чек_товар] WHERE id_check=1 AND id_goods=1"}, -1, {}, {"1"}},
        {"receipt line raised",
         {"UPDATE [Чек_товар] SET num = num + 1 WHERE id_check=1 AND id_goods=1"},
         1,
         "SELECT num FROM [Чек_товар] WHERE id_check=1 AND id_goods=1",
         {"3"}},

        // The income dialog and list.
        {"goods box",
         {"SELECT ID, NAMED FROM [Товар] ORDER BY NAMED;"},
         -1,
         {},
         {"5|Прокладка", "4|Ремень ГРМ", "3|Свеча зажигания", "2|Фильтр воздушный", "1|Фильтр масляный"}},
        {"income row", {"SELECT * FROM [Приход] WHERE ID=2;"}, -1, {}, {"2|2|5|1000.00|2024-03-05|2|7"}},
        {"income with a supplier",
         {"INSERT INTO [Приход] (id_goods, quantity, [price], [date], id_maker, [ord]) "
          "VALUES(2,5,12.50,'2024-03-01',2,0);",
          "UPDATE [Товар] SET [in] = [in] + (5) WHERE [id]=2;",
          "UPDATE [Товар] SET [remainder] = [in] - [out] WHERE [id]=2;"},
         1,
         "SELECT Товар.[in], Товар.remainder, Приход.price, Приход.id_maker FROM Товар, Приход WHERE Товар.ID = "
         "Приход.id_goods "
         "AND Приход.ID = 5",
         {"10|10|12.50|2"}},
        {"income without a supplier",
         {"INSERT INTO [Приход] (id_goods, quantity, [price], [date], [ord]) VALUES(2,5,12.50,'2024-03-01',0);"},
         1,
         "SELECT id_maker FROM [Приход] WHERE ID = 5",
         {"∅"}},
        {"income changed",
         {"UPDATE [Приход] SET  quantity = 7,price = 12.50,ord = 0,[date] = '2024-03-01',id_maker=2,id_goods=2 WHERE "
          "[id]=2;",
          "UPDATE [Товар] SET [in] = [in] + (2) WHERE [id]=2;",
          "UPDATE [Товар] SET [remainder] = [in] - [out] WHERE [id]=2;"},
         1,
         "SELECT [in], remainder FROM Товар WHERE ID = 2",
         {"7|7"}},
        {"income list of all suppliers",
         {"SELECT  "
          "[Приход].[ID],[Приход].[quantity],[Приход].[price],[Приход].[date],[Товар].[NAMED],([Приход].[quantity] * "
          "[Приход].[price]) as total, (SELECT NAMED FROM [Поставщики] WHERE  [Поставщики].ID = [Приход].id_maker) as "
          "MAKER FROM "
          "[Приход], [Товар] WHERE [Приход].[date] BETWEEN #2024-03-01# AND #2024-03-31# AND [Приход].id_goods = "
          "[Товар].ID ORDER BY "
          "5 ASC;"},
         -1,
         {},
         {"4|2|1800.00|2024-03-10|Ремень ГРМ|3600.00|ООО Автодеталь",
          "2|5|1000.00|2024-03-05|Фильтр воздушный|5000.00|ИП Петров",
          "1|10|300.00|2024-03-01|Фильтр масляный|3000.00|ООО Автодеталь"}},
        {"income list of one supplier",
         {"SELECT  "
          "[Приход].[ID],[Приход].[quantity],[Приход].[price],[Приход].[date],[Товар].[NAMED],([Приход].[quantity] * "
          "[Приход].[price]) as total,[Поставщики].[NAMED] as MAKER FROM [Приход], [Товар], [Поставщики] WHERE "
          "[Приход].[date] BETWEEN "
          "#2024-03-01# AND #2024-03-31# AND [Приход].id_goods = [Товар].ID AND [Приход].id_maker=1 AND "
          "[Поставщики].ID = "
          "[Приход].id_maker ORDER BY 1 DESC;"},
         -1,
         {},
         {"4|2|1800.00|2024-03-10|Ремень ГРМ|3600.00|ООО Автодеталь",
          "1|10|300.00|2024-03-01|Фильтр масляный|3000.00|ООО Автодеталь"}},

        // Sales list and clearing.
        {"sales of a period, both ends included",
         {"SELECT  [Уход].[ID],[Уход].[quantity],[Уход].[price],([Уход].[quantity] * [Уход].[price]) as "
          "total,[Уход].[date],"
          "[Товар].[NAMED],(SELECT NAMED FROM [Производители] WHERE  [Производители].ID = [Товар].id_producer) as "
          "Producer FROM [Уход], "
          "[Товар] WHERE [Уход].[date] BETWEEN #2024-03-02# AND #2024-03-15# AND [Уход].id_goods = [Товар].ID ORDER BY "
          "4 DESC;"},
         -1,
         {},
         {"3|5|199.99|999.95|2024-03-03|Свеча зажигания|Bosch", "1|2|450.00|900.00|2024-03-02|Фильтр масляный|Bosch",
          "2|1|450.00|450.00|2024-03-15|Фильтр масляный|Bosch"}},
        {"all stock reset",
         {"DELETE * FROM [Уход] ", "DELETE * FROM [Приход] ",
          "UPDATE [Товар]  SET [out] = 0, [in] = 0, [remainder] = 0;"},
         5,
         "SELECT (SELECT count(*) FROM [Уход]), (SELECT count(*) FROM [Приход]), (SELECT SUM([in]) + SUM([out]) + "
         "SUM(remainder) "
         "FROM Товар)",
         {"0|0|0"}},
        {"all sales cleared",
         {"UPDATE [Товар]  SET out = 0  WHERE [id] in (SELECT id_goods FROM [Уход]);", "DELETE * FROM [Уход] ;",
          "UPDATE [Товар]  SET [remainder] = [in] - [out];"},
         5,
         "SELECT ID, [in], [out], remainder FROM Товар ORDER BY 1",
         {"1|10|0|10", "2|5|0|5", "3|20|0|20", "4|2|0|2", "5|0|0|0"}},
        {"sales of a period cleared, an article with two sales loses both",
         {"UPDATE [Товар], [Уход]  SET [Товар].out = [Товар].out -  [Уход].quantity WHERE [Товар].[id] = "
          "[Уход].id_goods  and "
          "[Уход].[date] between #2024-03-01# AND #2024-03-31#;",
          "DELETE * FROM [Уход]  WHERE [date] between #2024-03-01# AND #2024-03-31#;",
          "UPDATE [Товар]  SET [remainder] = [in] - [out];"},
         5,
         "SELECT ID, [in], [out], remainder, (SELECT count(*) FROM [Уход] WHERE id_goods = Товар.ID) FROM Товар ORDER "
         "BY 1",
         {"1|10|0|10|0", "2|5|0|5|0", "3|20|0|20|0", "4|2|2|0|1", "5|0|0|0|0"}},
        {"joined update changes each article once",
         {"UPDATE [Товар], [Уход]  SET [Товар].out = [Товар].out -  [Уход].quantity WHERE [Товар].[id] = "
          "[Уход].id_goods  and "
          "[Уход].[date] between #2024-03-01# AND #2024-03-31#;"},
         2,
         "SELECT ID, [out] FROM Товар WHERE ID in (1,3,4) ORDER BY 1",
         {"1|0", "3|0", "4|2"}},

        // Order sheets, basket, receipts.
        {"order sheet",
         {"SELECT [Товар].Named, lo.[date], lo.id_goods  ,(SELECT TOP 1 price FROM [Приход]     WHERE id_goods = "
          "lo.id_goods  and [date] "
          "= (SELECT max([date]) FROM [Приход] WHERE id_goods = lo.id_goods ORDER BY 1 DESC)   ) as price ,lo.quantity "
          ",(SELECT Named "
          "FROM [Производители] WHERE [Товар].id_producer = ID) as Producer , [Товар].N1, [Товар].N2, [Товар].N3  FROM "
          "[Товар], [Лист "
          "Заказа] lo  WHERE [Товар].[id] = lo.id_goods  AND lo.id_list = 1 AND lo.[date] between #2024-03-01# AND "
          "#2024-03-02# ORDER "
          "BY 1 ASC"},
         -1,
         {},
         {"Фильтр масляный|2024-03-01|1|300.00|3|Bosch|W712/75|OC 90|0 451 103 316"}},
        {"order sheet by date and name",
         {"INSERT INTO [Лист заказа] (id_goods, [date], quantity, id_list)VALUES (4,#2024-02-28#,1,1)",
          "INSERT INTO [Лист заказа] (id_goods, [date], quantity, id_list)VALUES (2,#2024-03-01#,1,1)",
          "SELECT [Товар].Named, lo.[date], lo.id_goods  ,(SELECT TOP 1 price FROM [Приход]     WHERE id_goods = "
          "lo.id_goods  and [date] "
          "= (SELECT max([date]) FROM [Приход] WHERE id_goods = lo.id_goods ORDER BY 1 DESC)   ) as price ,lo.quantity "
          ",(SELECT Named "
          "FROM [Производители] WHERE [Товар].id_producer = ID) as Producer , [Товар].N1, [Товар].N2, [Товар].N3  FROM "
          "[Товар], [Лист "
          "Заказа] lo  WHERE [Товар].[id] = lo.id_goods  AND lo.id_list = 1 ORDER BY lo.[date],[Товар.Named] ASC"},
         -1,
         {},
         {"Ремень ГРМ|2024-02-28|4|1800.00|1|Gates|5578XS||",
          "Фильтр воздушный|2024-03-01|2|1000.00|1|Denso|C 2774||DAF-1",
          "Фильтр масляный|2024-03-01|1|300.00|3|Bosch|W712/75|OC 90|0 451 103 316"}},
        {"order lines deleted",
         {"DELETE FROM [Лист Заказа] WHERE id_goods = 1 and id_list=1;"},
         1,
         "SELECT count(*) FROM [Лист заказа] WHERE id_list = 1",
         {"0"}},
        {"basket",
         {"SELECT Товар.Named, Товар.price, Товар.ID  ,Корзина.num  ,(Товар.price * Корзина.num) as total FROM Товар, "
          "Корзина  WHERE "
          "Товар.ID = Корзина.id_goods  ORDER BY 1 ASC"},
         -1,
         {},
         {"Свеча зажигания|199.99|3|4|799.96", "Фильтр масляный|450.00|1|2|900.00"}},
        {"basket line removed",
         {"DELETE FROM [Корзина]  WHERE id_goods = 1"},
         1,
         "SELECT id_goods FROM [Корзина]",
         {"3"}},
        {"basket line set",
         {"UPDATE [Корзина]  SET [num] = 5 WHERE id_goods = 3"},
         1,
         "SELECT num FROM [Корзина] WHERE id_goods = 3",
         {"5"}},
        {"basket lines removed", {"DELETE FROM [Корзина] WHERE id_goods in (1,3)"}, 2, "SELECT * FROM [Корзина]", {}},
        {"basket refuses a second row of an article",
         {"INSERT INTO [Корзина] (id_goods, num) VALUES (1, 1)"},
         0,
         {},
         {},
         true},
        {"receipt lines",
         {"SELECT Товар.Named, Товар.price, Товар.ID  ,Чек_товар.num  ,(Товар.price * Чек_товар.num) as total FROM "
          "Товар, Чек_товар  "
          "WHERE Товар.ID = Чек_товар.id_goods  AND Чек_товар.id_check = 1 ORDER BY 5 DESC"},
         -1,
         {},
         {"Фильтр воздушный|1234.50|2|1|1234.50", "Фильтр масляный|450.00|1|2|900.00"}},
        {"receipt line set",
         {"UPDATE [Чек_товар] SET num = 4 WHERE id_check=1 AND id_goods=2"},
         1,
         "SELECT num FROM [Чек_товар] WHERE id_check=1 AND id_goods=2",
         {"4"}},
        {"receipt line removed",
         {"DELETE FROM [Чек_товар]  WHERE id_check=1 AND id_goods=2"},
         1,
         "SELECT id_goods FROM [Чек_товар] WHERE id_check=1",
         {"1"}},
        {"receipt line added",
         {"INSERT INTO [Чек_товар] (id_check, id_goods, num)  VALUES (1, 3,1);"},
         1,
         "SELECT id_goods, num FROM [Чек_товар] WHERE id_check=1 ORDER BY 1",
         {"1|2", "2|1", "3|1"}},
        {"receipt paid leaves the open list",
         {"UPDATE [Товарный чек]  SET date_payed = #2024-03-05# WHERE [id] = 1"},
         1,
         "SELECT ID,NAMED FROM [Товарный чек] WHERE [date_payed] is NULL  ORDER BY NAMED",
         {}},
    };
    // Returned by reference to a static list, so a Case taken from it stays valid until the
    // program ends.
    return list;
}

// Tells whether the order of the rows is part of the expectation. Without ORDER BY an engine may
// return rows in any order, and statement() then sorts both sides. The search covers the whole
// text in any letter case, so an ORDER BY inside a subquery counts too. A query with only such an
// inner one would be compared in the order the engine happens to deliver; give it an outer ORDER
// BY if it returns several rows.
bool ordered(const QString &sql)
{
    return sql.contains(QLatin1String("ORDER BY"), Qt::CaseInsensitive);
}

} // namespace

// Crosses the engines with the cases: all rows for SQLite come first, then the same cases again
// for PostgreSQL. A new entry in cases() is picked up for both without any change here.
void TestLiteralStatements::statement_data()
{
    // Both columns are plain int, a type Qt Test can store without further registration.
    // statement() casts the first back to Engine and uses the second as a position in cases(). The
    // types must stay the same as in the QFETCH lines there.
    QTest::addColumn<int>("engine");
    QTest::addColumn<int>("index");
    // The rows for PostgreSQL are added even if no server is available, so the report shows them
    // as skipped instead of leaving them out silently. The case name is passed as an argument and
    // not as the format, so a percent sign in it would do no harm.
    for (Engine engine : {Engine::Sqlite, Engine::PostgreSql})
        for (int i = 0; i < cases().size(); ++i)
            QTest::addRow("%s: %s", qPrintable(engineName(engine)), cases().at(i).name) << int(engine) << i;
}

// Runs one case on one engine: prepare the database, run the statements in order, then compare
// rows as text. An exception that is not expected, for example from an earlier statement or from
// the check query, leaves the function and fails the test row.
void TestLiteralStatements::statement()
{
    QFETCH(int, engine);
    QFETCH(int, index);
    // Comes before anything is created, as there would be no server to create the database on. The
    // skip ends only this row; the following rows are still called.
    if (!engineAvailable(Engine(engine)))
        QSKIP("TARVIN_TEST_PG is not set: no PostgreSQL server for this run");
    const Case &c = cases().at(index);

    // A new database for each row is what makes the numbers in cases() hold. If two cases shared
    // one, the second insert of an article would no longer get ID 6, and a deleted price tag would
    // be missing in the next case. It is declared before command and rows, so C++ destroys it
    // after both of them, also on the early return below.
    FreshDatabase db{Engine(engine)};
    DbCommand command(db.connectionString());
    // Has to come before the first statement, because the tables and rows the cases refer to come
    // from here. It works through the same command that later runs the case.
    loadStatementFixture(command);

    // Declared outside the loop because it is filled at one of two places, by the last statement
    // or by the check query, and read after both.
    DbRecordSet rows;
    for (int i = 0; i < c.statements.size(); ++i) {
        // Only the last statement is judged; those before it just have to succeed.
        const bool last = i == c.statements.size() - 1;
        command.setCommandText(c.statements.at(i));
        if (last && c.fails) {
            // Passes only if a DbError is thrown. A statement that goes through fails the row, and
            // so does an exception of an unrelated type.
            QVERIFY_THROWS_EXCEPTION(DbError, command.execute());
            // Nothing has been read into rows on this path, so the comparison further down must
            // not be reached.
            return;
        }
        // A negative count marks a query, whose result is fetched with open(). The earlier
        // statements of such a case still go through execute(): in "order sheet by date and name"
        // two order lines are inserted first, and only the SELECT after them is opened.
        if (last && c.changes < 0) {
            command.open(rows);
        } else {
            // Returns the number of changed rows. It is compared for the last statement only, so
            // an earlier guarded UPDATE that matches nothing shows up through the check query and
            // not here.
            const int changed = command.execute();
            if (last)
                QCOMPARE(changed, c.changes);
        }
    }
    // Remembers which text filled rows, because ordered() has to judge that one. In "goods moved
    // to a category" the UPDATE has no ORDER BY but its check has one, so the rows 1, 2, 3 are
    // compared in sequence.
    QString query = c.statements.last();
    // Runs on the same command after the statements, so it reads the tables as the case left them.
    // What rows held before is replaced.
    if (!c.check.isEmpty()) {
        command.setCommandText(c.check);
        command.open(rows);
        query = c.check;
    }
    QStringList actual = readRows(rows);
    // A copy, because sorting must not touch the shared list, which is used again for the other
    // engine.
    QStringList expected = c.rows;
    if (!ordered(query)) {
        // Both sides are sorted as text, which puts 10 before 2. That does no harm, since the same
        // rule applies to both and only the set of rows matters then. "price tags of chosen rows"
        // needs this: it returns two articles and names no order. Duplicates are kept, so a row
        // returned twice still makes the lists differ.
        actual.sort();
        expected.sort();
    }
    // For lists QCOMPARE reports differing lengths or the first position that differs, so a
    // failure points to the row concerned.
    QCOMPARE(actual, expected);
}

// Starts a QCoreApplication without any GUI part, so the test also runs on a machine without a
// display.
QTEST_GUILESS_MAIN(TestLiteralStatements)
#include "tst_literal_statements.moc"
