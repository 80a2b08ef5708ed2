/*
 * Fills a new database with a small fixed catalogue of car parts, together with deliveries, sales,
 * an order sheet and the owner. The constant lists refer to one another by name; as rows are
 * inserted, their new ids are kept in hashes under those names and used by the rows that follow,
 * which fixes the order of the steps. Quantities and day offsets come from one repeatable
 * sequence, and dates are counted back from the given day. Everything is written through one
 * Writer inside one transaction that is committed at the very end.
 */
#include "demo_catalogue.h"

#include "data/db_command.h"
#include "data/db_connection.h"
#include "data/sql_text.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

namespace {

// The members are filled by position, so their order must match the rows of Articles. category and
// producer are looked up by name among the rows inserted earlier; a name without a match would
// give the id 0.
struct Article
{
    const char *category;
    const char *name;
    const char *producer;
    const char *n1;
    const char *n2;
    const char *n3;
    // Decimal text with a point, in plain ASCII, as it is read with fromLatin1.
    const char *price;
};

// Category (child) -> its parent.
const QList<QPair<const char *, const char *>> Categories = {
    {"Фильтры", "Двигатель"},          {"Свечи и катушки", "Двигатель"}, {"Ремни и ролики", "Двигатель"},
    {"Амортизаторы", "Ходовая часть"}, {"Тормоза", "Ходовая часть"},     {"Рычаги и тяги", "Ходовая часть"},
};

// Name and country. The country must be spelt as in Countries, whose rows are inserted first.
const QList<QPair<const char *, const char *>> Producers = {
    {"Bosch", "Германия"}, {"MANN-FILTER", "Германия"}, {"NGK", "Япония"},    {"Gates", "США"},
    {"SACHS", "Германия"}, {"Brembo", "Италия"},        {"Febi", "Германия"}, {"Lemförder", "Германия"},
};

// The second text is written to both NAMED_SHORT and ABR.
const QList<QPair<const char *, const char *>> Countries = {
    {"Германия", "DE"}, {"Япония", "JP"}, {"США", "US"}, {"Италия", "IT"}};

const QList<Article> Articles = {
    {"Фильтры", "Фильтр масляный", "MANN-FILTER", "06A115561B", "W 719/30", "W719/30", "450.00"},
    {"Фильтры", "Фильтр воздушный", "MANN-FILTER", "1K0129620D", "C 35 154", "C35154", "780.00"},
    {"Фильтры", "Фильтр салона угольный", "Bosch", "1K1819653B", "1 987 432 397", "1987432397", "1150.00"},
    {"Фильтры", "Фильтр топливный", "Bosch", "1K0127434B", "F 026 402 082", "F026402082", "1390.50"},
    {"Свечи и катушки", "Свеча зажигания", "NGK", "101905617C", "BKR6E", "2756", "320.00"},
    {"Свечи и катушки", "Свеча зажигания иридиевая", "NGK", "101905601F", "IFR6T11", "4589", "1090.00"},
    {"Свечи и катушки", "Катушка зажигания", "Bosch", "07K905715F", "0 221 604 115", "0221604115", "3420.00"},
    {"Ремни и ролики", "Ремень ГРМ", "Gates", "06B109119A", "5578XS", "T41018", "2100.00"},
    {"Ремни и ролики", "Комплект ГРМ с роликами", "Gates", "038198119A", "K015578XS", "K015578XS", "6890.00"},
    {"Ремни и ролики", "Ремень поликлиновой 6PK1050", "Gates", "06A903137D", "6PK1050", "6PK1053", "890.00"},
    {"Ремни и ролики", "Ролик натяжной", "Febi", "06B109243B", "26730", "26730", "1650.00"},
    {"Амортизаторы", "Амортизатор передний газовый", "SACHS", "1K0413031BF", "313 568", "313568", "5480.00"},
    {"Амортизаторы", "Амортизатор задний газовый", "SACHS", "1K0513029HH", "314 869", "314869", "3890.00"},
    {"Амортизаторы", "Опора амортизатора", "Febi", "1K0412331B", "19275", "19275", "1240.00"},
    {"Тормоза", "Колодки тормозные передние", "Brembo", "1K0698151A", "P 85 075", "P85075", "2950.00"},
    {"Тормоза", "Колодки тормозные задние", "Brembo", "1K0698451G", "P 85 073", "P85073", "2380.00"},
    {"Тормоза", "Диск тормозной передний вентилируемый", "Brembo", "1K0615301AA", "09.9145.11", "09914511", "4150.00"},
    {"Тормоза", "Датчик износа колодок", "Febi", "7L0907637", "24565", "24565", "410.00"},
    {"Рычаги и тяги", "Рычаг подвески передний левый", "Lemförder", "1K0407151BC", "29900 01", "2990001", "4790.00"},
    {"Рычаги и тяги", "Наконечник рулевой тяги", "Lemförder", "1K0423811J", "25730 01", "2573001", "1320.00"},
    {"Рычаги и тяги", "Стойка стабилизатора", "Febi", "1K0411315R", "19518", "19518", "760.00"},
};

// Each row needs all five texts, in the order of the columns in the INSERT, because they are read
// by index from 0 to 4.
const QList<QList<const char *>> Suppliers = {
    {"ООО \"Автодеталь-Снаб\"", "Сидоров Пётр", "менеджер", "+7 495 123-45-67", "+7 495 123-45-68"},
    {"ИП Кузнецов А. В.", "Кузнецов Андрей", "директор", "+7 916 555-01-02", ""},
    {"ЗАО \"ЕвроЗапчасть\"", "Миронова Ольга", "менеджер по продажам", "+7 812 700-20-30", "+7 812 700-20-31"},
};

class Writer
{
public:
    explicit Writer(std::shared_ptr<DbConnection> connection) : m_command(std::move(connection)) {}

    // The values are bound in the order of the question marks. The returned id matters only where
    // the database assigns the key; calls that write an ID themselves ignore it.
    qint64 insert(const QString &sql, const QVariantList &values)
    {
        m_command.setCommandText(sql);
        for (const QVariant &v : values)
            m_command.addParameter(v);
        m_command.execute();
        return m_command.lastInsertId();
    }

    void run(const QString &sql)
    {
        m_command.setCommandText(sql);
        m_command.execute();
    }

private:
    DbCommand m_command;
};

// The same catalogue every time: quantities come from a fixed sequence, not from the clock.
class Sequence
{
public:
    // Gives a number from 0 to below - 1, so below must be greater than 0. The unsigned
    // multiplication wraps at 32 bits, which is well defined. The result is taken from the upper
    // half of the state because the low bits of such a generator repeat after very few steps.
    int next(int below)
    {
        m_state = m_state * 1103515245u + 12345u;
        return int((m_state >> 16) % unsigned(below));
    }

private:
    unsigned m_state = 20240301u;
};

} // namespace

void fillDemoCatalogue(const std::shared_ptr<DbConnection> &connection, const QDate &today)
{
    Writer w(connection);
    // One sequence serves all articles, so an added article or one more call to next shifts every
    // quantity and date drawn after it.
    Sequence random;
    // Opened on the same connection the Writer uses, so all its statements belong to this
    // transaction.
    DbTransaction transaction(*connection);

    QHash<QString, qint64> countryIds;
    for (const auto &[name, abbreviation] : Countries)
        countryIds.insert(
            QString::fromUtf8(name),
            w.insert(QStringLiteral("INSERT INTO [Страны] (NAMED, NAMED_SHORT, ABR) VALUES (?, ?, ?)"),
                     {QString::fromUtf8(name), QString::fromUtf8(abbreviation), QString::fromUtf8(abbreviation)}));
    QHash<QString, qint64> producerIds;
    // The year grows with the number of producers already stored: the hash is still empty for the
    // first, which gets 2005, and holds seven for the eighth, which gets 2012.
    for (const auto &[name, country] : Producers)
        producerIds.insert(
            QString::fromUtf8(name),
            w.insert(QStringLiteral("INSERT INTO [Производители] (NAMED, ID_COUNTRY, DESCRIPTION) VALUES (?, ?, ?)"),
                     {QString::fromUtf8(name), countryIds.value(QString::fromUtf8(country)),
                      QStringLiteral("поставки с %1 года").arg(2005 + int(producerIds.size()))}));
    QList<qint64> supplierIds;
    for (const auto &s : Suppliers)
        supplierIds << w.insert(
            QStringLiteral("INSERT INTO [Поставщики] (NAMED, TURNTO, [POSITION], PHONE, FAX) VALUES (?, ?, ?, ?, ?)"),
            {QString::fromUtf8(s[0]), QString::fromUtf8(s[1]), QString::fromUtf8(s[2]), QString::fromUtf8(s[3]),
             QString::fromUtf8(s[4])});

    // Roots are their own parents: insert with parent 0, then point it at itself.
    QHash<QString, qint64> categoryIds;
    for (const auto &[child, parent] : Categories) {
        const QString parentName = QString::fromUtf8(parent);
        // A parent is created when its first child turns up. The two parents of the six categories
        // are therefore inserted once each, and always before their children.
        if (!categoryIds.contains(parentName)) {
            const qint64 id =
                w.insert(QStringLiteral("INSERT INTO [Категории товаров] (PID, NAMED) VALUES (0, ?)"), {parentName});
            // The condition hits only the root just inserted: earlier roots already point at
            // themselves, and children are stored with a real parent.
            w.run(QStringLiteral("UPDATE [Категории товаров] SET PID = ID WHERE PID=0;"));
            categoryIds.insert(parentName, id);
        }
        categoryIds.insert(QString::fromUtf8(child),
                           w.insert(QStringLiteral("INSERT INTO [Категории товаров] (PID, NAMED) VALUES (?, ?)"),
                                    {categoryIds.value(parentName), QString::fromUtf8(child)}));
    }

    // Counts the deliveries across all articles, so ord is unique and rising through the whole
    // catalogue.
    int position = 0;
    for (const Article &a : Articles) {
        const Money price = Money::fromDecimalText(QString::fromLatin1(a.price));
        const qint64 goods = w.insert(
            QStringLiteral("INSERT INTO [Товар] (Named, id_producer, N1, N2, N3, Price) VALUES (?, ?, ?, ?, ?, ?)"),
            {QString::fromUtf8(a.name), producerIds.value(QString::fromUtf8(a.producer)), QString::fromUtf8(a.n1),
             QString::fromUtf8(a.n2), QString::fromUtf8(a.n3), QVariant::fromValue(price)});
        const QString g = QString::number(goods);
        w.run(QStringLiteral("INSERT INTO Товар_категория_товара (id_goods, id_category) VALUES (") + g +
              QLatin1Char(',') + QString::number(categoryIds.value(QString::fromUtf8(a.category))) +
              QStringLiteral(");"));

        // One or two deliveries four to two weeks ago, at about 60 % of the sale price.
        int received = 0;
        const int deliveries = 1 + random.next(2);
        for (int d = 0; d < deliveries; ++d) {
            // From 2 to 13 pieces. As there is at least one delivery, received ends at 2 or more
            // and every article has something to sell.
            const int quantity = 2 + random.next(12);
            // Integer arithmetic that rounds down to a multiple of 100 units: 12345 gives 74070,
            // 7407, 74 and finally 7400. Multiplying before dividing keeps the precision until the
            // last step.
            const Money cost = Money::fromUnits(price.units() * 6 / 10 / 100 * 100);
            // The first delivery falls 28 to 30 days back and the second 21 to 23, so both precede
            // the sales, which are at most 9 days old.
            const QDate day = today.addDays(-28 + 7 * d - random.next(3));
            // Read before position is raised, and d adds one more step. For the first article,
            // delivery 0 takes supplier 0; position is then 1, so a second delivery takes (1 + 1)
            // % 3 = 2.
            const int supplier = (position + d) % int(supplierIds.size());
            const int ord = ++position;
            w.run(
                QStringLiteral("INSERT INTO [Приход] (id_goods, quantity, [price], [date], id_maker, [ord]) VALUES(") +
                g + QLatin1Char(',') + QString::number(quantity) + QLatin1Char(',') + cost.toSqlText() +
                QLatin1Char(',') + SqlDate(day) + QLatin1Char(',') + QString::number(supplierIds.at(supplier)) +
                QLatin1Char(',') + QString::number(ord) + QStringLiteral(");"));
            received += quantity;
        }
        w.run(QStringLiteral("UPDATE [Товар] SET [in] = [in] + (") + QString::number(received) +
              QStringLiteral(") WHERE [id]=") + g + QLatin1Char(';'));

        // Sales of the last ten days, never more than was received.
        int sold = 0;
        const int sales = random.next(4);
        for (int s = 0; s < sales && sold < received; ++s) {
            // Draws 1 to 3 pieces but no more than are left. With 2 received and a draw of 3 the
            // sale is cut to 2, sold reaches received and the loop ends.
            const int quantity = qMin(1 + random.next(3), received - sold);
            const QDate day = today.addDays(-random.next(10));
            w.run(QStringLiteral("INSERT INTO [Уход]  ([id_goods], [quantity], [price], [date]) VALUES (") + g +
                  QLatin1Char(',') + QString::number(quantity) + QLatin1Char(',') + price.toSqlText() +
                  QLatin1Char(',') + SqlDate(day) + QStringLiteral(");"));
            sold += quantity;
        }
        w.run(QStringLiteral("UPDATE [Товар] SET [out] = [out] + ") + QString::number(sold) +
              QStringLiteral(" WHERE ID=") + g + QLatin1Char(';'));
        // Must come after both counters are written, as the database computes it from the stored
        // values.
        w.run(QStringLiteral("UPDATE [Товар] SET [remainder] = [in] - [out] WHERE ID=") + g + QLatin1Char(';'));

        // Puts the articles whose id is divisible by 5 on the list, so that it is not empty when
        // the ids run on from 1.
        if (goods % 5 == 0)
            w.run(QStringLiteral("INSERT INTO [Список печати ценников] (id_goods) VALUES (") + g +
                  QStringLiteral(");"));
    }

    w.insert(QStringLiteral("INSERT INTO [Список листов заказа] (id, named) VALUES (1, ?)"),
             {QStringLiteral("Заказ поставщику")});
    // The line names article 1 and sheet 1 outright. The sheet was just inserted under that ID,
    // but the article's key was assigned by the database, so this counts on article keys starting
    // at 1.
    w.run(QStringLiteral("INSERT INTO [Лист заказа] (id_goods, [date], quantity, id_list) VALUES (1,") +
          SqlHashDate(today) + QStringLiteral(",10,1)"));
    w.insert(QStringLiteral("INSERT INTO Владелец (ID, Named, Phone) VALUES (1, ?, ?)"),
             {QStringLiteral("Магазин автозапчастей «Тарвин»"), QStringLiteral("+7 900 123-45-67")});
    // An exception in any step above leaves the function before this line, so a partly filled
    // catalogue is never committed here.
    transaction.commit();
}
