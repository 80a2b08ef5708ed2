/*
 * Builds a parts shop's catalogue in memory from fixed tables, a fixed seed and a reference date,
 * then turns it into INSERT statements that the caller's function runs. One generator passes
 * through the building steps in turn, so the same date gives the same catalogue, and a draw added
 * or removed shifts whatever is drawn after it. Steps read the lists filled before them:
 * deliveries need articles and suppliers, sales need deliveries, and the totals need both. IDs are
 * places in the lists counted from 1, and money is whole kopecks until it is written out.
 */
#include "demo_catalogue.h"

#include "demo_catalogue_tables.h"

#include <QHash>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The demo must be the same on every machine and library, so it has its own generator
// (SplitMix64) instead of the standard distributions, whose results differ between libraries.
class DemoRandom
{
public:
    explicit DemoRandom(quint64 seed) : m_state(seed) {}

    quint64 next()
    {
        // The state moves on by a constant and wraps at 64 bits, which is defined for unsigned
        // numbers; the shifts and products below mix a copy and leave the state alone.
        quint64 z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A whole number from lo to hi, both included.
    int between(int lo, int hi) { return lo + int(next() % quint64(hi - lo + 1)); }
    // Takes one draw whatever the chance; 0 is never true and 100 always is.
    bool percent(int chance) { return between(1, 100) <= chance; }
    // The list must not be empty: the range would have no values and the remainder in between()
    // would divide by zero.
    template <typename T> const T &pick(const QList<T> &list) { return list[between(0, int(list.size()) - 1)]; }

    // k distinct indexes below n, in increasing order.
    QList<int> distinct(int k, int n)
    {
        QList<int> all;
        for (int i = 0; i < n; ++i)
            all.append(i);
        // A shuffle stopped after k places: place i takes one of the indexes not yet chosen. With
        // k = 2 and n = 5 the first swap picks from places 0 to 4, the second from 1 to 4. A k
        // above n gives all n.
        for (int i = 0; i < k && i < n; ++i)
            std::swap(all[i], all[between(i, n - 1)]);
        QList<int> chosen = all.mid(0, std::min(k, n));
        // The order of drawing is dropped, so callers walk their tables, and the delivery days,
        // from first to last.
        std::sort(chosen.begin(), chosen.end());
        return chosen;
    }

private:
    quint64 m_state;
};

constexpr quint64 kSeed = 19600312;
constexpr int kWindowDays = 42; // six weeks up to the reference date
constexpr int kDeliveryNotes = 16;

// Fills a pattern: # becomes a digit, @ a capital Latin letter, and other characters stay, so
// "4#-@" may give "47-K". Each placeholder costs one draw.
QString partNumber(DemoRandom &random, const QString &pattern)
{
    QString number;
    for (QChar c : pattern) {
        if (c == u'#')
            number += QChar(u'0' + random.between(0, 9));
        else if (c == u'@')
            number += QChar(u'A' + random.between(0, 25));
        else
            number += c;
    }
    return number;
}

// Store prices: round tens of roubles, round fifties above three thousand.
qint64 salePrice(DemoRandom &random, const DemoTables::ArticleKind &kind)
{
    int roubles = random.between(kind.priceFrom, kind.priceTo);
    const int step = roubles >= 3000 ? 50 : 10;
    // Rounds down to the step, but never to zero: 3470 becomes 3450, 2987 becomes 2980, and 7
    // would become 0 and is raised to 10.
    roubles = std::max(step, roubles / step * step);
    return qint64(roubles) * 100;
}

// A purchase price from 55 to 80 per cent of the sale price, to the kopeck.
qint64 purchasePrice(DemoRandom &random, qint64 sale)
{
    // Multiplied before dividing, or the percentage would be lost to whole numbers. Sale prices
    // are multiples of 1000 kopecks, so the division is exact: 345000 at 67 per cent gives 231150.
    return sale * random.between(55, 80) / 100;
}

// Qt numbers the days from Monday = 1 to Sunday = 7. Deliveries come Monday to Friday, while the
// shop also sells on Saturday.
bool isWorkingDay(const QDate &d)
{
    return d.dayOfWeek() <= 5;
}
bool isShopDay(const QDate &d)
{
    return d.dayOfWeek() <= 6;
}

// Draws nothing at random. Countries come first because producers find their country's ID by its
// short name.
void makeReferenceLists(DemoCatalogue &c)
{
    QHash<QString, int> countryId;
    for (const DemoTables::Country &country : DemoTables::countries()) {
        const int id = int(c.countries.size()) + 1;
        c.countries.append({id, country.named, country.shortName, country.abr});
        countryId.insert(country.shortName, id);
    }
    // A country text that matches no short name gives ID 0, which no country has.
    for (const DemoTables::Producer &producer : DemoTables::producers())
        c.producers.append(
            {int(c.producers.size()) + 1, producer.named, countryId.value(producer.country), producer.description});
    for (const DemoTables::Supplier &s : DemoTables::suppliers())
        c.suppliers.append({int(c.suppliers.size()) + 1, s.named, s.turnTo, s.position, s.phone, s.fax});
    c.owner = {1, QStringLiteral("Автозапчасти «Тарвин»"), QStringLiteral("+7 (495) 371-26-48")};
}

// Gives, for each article in order, the largest quantity one delivery of it brings.
QList<int> makeGoods(DemoCatalogue &c, DemoRandom &random)
{
    // Runs parallel to c.goods: the entry of an article is at its ID - 1, so both lists must grow
    // together.
    QList<int> quantityMax;
    QHash<QString, int> producerIndex;
    for (int i = 0; i < DemoTables::producers().size(); ++i)
        producerIndex.insert(DemoTables::producers()[i].named, i);
    const QList<DemoTables::Car> &cars = DemoTables::cars();

    for (const DemoTables::TopCategory &top : DemoTables::categoryTree()) {
        const int topId = int(c.categories.size()) + 1;
        // A top category is its own parent. Both levels share one run of IDs: if the first top
        // category has two subcategories, they take 1, 2 and 3, and the next top category gets 4.
        c.categories.append({topId, topId, top.named});
        for (const DemoTables::SubCategory &sub : top.subs) {
            const int subId = int(c.categories.size()) + 1;
            c.categories.append({subId, topId, sub.named});
            for (const DemoTables::ArticleKind &kind : sub.kinds) {
                // What sells often is kept for more cars.
                const int carCount = kind.quantityMax >= 10 ? random.between(5, 8) : random.between(3, 4);
                for (int carIndex : random.distinct(carCount, int(cars.size()))) {
                    const DemoTables::Car &car = cars[carIndex];
                    // The maker's number of the part is the same whoever produced it.
                    const QString n1 = partNumber(random, random.pick(car.oemPatterns));
                    // One part in five is offered by two producers, as two articles with the same
                    // N1. A kind with a single producer skips the draw.
                    const int producerCount = kind.producers.size() > 1 && random.percent(20) ? 2 : 1;
                    for (int p : random.distinct(producerCount, int(kind.producers.size()))) {
                        const int index = producerIndex.value(kind.producers[p], -1);
                        // A producer named by the kind but absent from the table is passed over;
                        // -1 must not reach the lookup below.
                        if (index < 0)
                            continue;
                        const DemoTables::Producer &producer = DemoTables::producers()[index];
                        DemoGoods g;
                        g.ID = int(c.goods.size()) + 1;
                        g.Named = kind.named + u' ' + car.named;
                        // The same ID makeReferenceLists gave this producer, as both count the
                        // table from 1.
                        g.id_producer = index + 1;
                        g.N1 = n1;
                        g.N2 = random.percent(50) ? partNumber(random, random.pick(car.oemPatterns)) : QString(u""_s);
                        g.N3 = partNumber(random, random.pick(producer.numberPatterns));
                        g.Price = salePrice(random, kind);
                        g.id_category = subId;
                        c.goods.append(g);
                        quantityMax.append(kind.quantityMax);
                    }
                }
            }
        }
    }
    return quantityMax;
}

struct DeliveryNote
{
    QDate date;
    // -1 stands for no supplier chosen and goes into the income rows as it is.
    int supplier = -1;
};

QList<DeliveryNote> makeDeliveryNotes(DemoRandom &random, const QDate &reference, int supplierCount)
{
    QList<QDate> days;
    // Oldest day first, the reference date included: 41 days back down to 0. Six whole weeks hold
    // 30 working days whatever the weekday of the reference, enough for 16 notes on different
    // days.
    for (int back = kWindowDays - 1; back >= 0; --back) {
        const QDate d = reference.addDays(-back);
        if (isWorkingDay(d))
            days.append(d);
    }
    QList<DeliveryNote> notes;
    for (int i : random.distinct(kDeliveryNotes, int(days.size()))) {
        // Now and then the clerk records a delivery without choosing its supplier.
        const int supplier = random.percent(7) ? -1 : random.between(1, supplierCount);
        notes.append({days[i], supplier});
    }
    return notes;
}

void makeIncomes(DemoCatalogue &c, DemoRandom &random, const QDate &reference, const QList<int> &quantityMax)
{
    const QList<DeliveryNote> notes = makeDeliveryNotes(random, reference, int(c.suppliers.size()));
    // One list of lines for each note, at the same index.
    QList<QList<DemoIncome>> lines(notes.size());
    for (const DemoGoods &g : c.goods) {
        const int roll = random.between(1, 100);
        // 8 articles in 100 get no delivery, 52 get one, 30 two and 10 three; a roll of 75 gives
        // two. An article without deliveries is never sold either.
        const int deliveries = roll <= 8 ? 0 : roll <= 60 ? 1 : roll <= 90 ? 2 : 3;
        // Distinct notes, so an article stands at most once on each.
        for (int n : random.distinct(deliveries, int(notes.size()))) {
            DemoIncome income;
            income.id_goods = g.ID;
            income.quantity = random.between(1, std::max(1, quantityMax[g.ID - 1]));
            income.price = purchasePrice(random, g.Price);
            income.date = notes[n].date;
            income.id_maker = notes[n].supplier;
            lines[n].append(income);
        }
    }
    // Each note lists its lines in order of article; ord is the line number of the note.
    for (QList<DemoIncome> &note : lines) {
        // Numbered only now, when the notes are full, so that IDs rise with the date. Notes of 3
        // and 2 lines get IDs 1 to 3 and 4 to 5, while ord starts again from 1.
        for (int i = 0; i < note.size(); ++i) {
            note[i].ord = i + 1;
            note[i].ID = int(c.incomes.size()) + 1;
            c.incomes.append(note[i]);
        }
    }
}

// Day by day: the day's deliveries come in first, then the shop sells from what it has.
void makeOutgo(DemoCatalogue &c, DemoRandom &random, const QDate &reference)
{
    QHash<int, int> stock;
    // The pointers lead into c.incomes, which must not change while they are in use; only c.outgo
    // grows here.
    QHash<QDate, QList<const DemoIncome *>> arrivals;
    for (const DemoIncome &income : c.incomes)
        arrivals[income.date].append(&income);

    for (int back = kWindowDays - 1; back >= 0; --back) {
        const QDate day = reference.addDays(-back);
        for (const DemoIncome *income : arrivals.value(day))
            stock[income->id_goods] += income->quantity;
        if (!isShopDay(day))
            continue;
        for (const DemoGoods &g : c.goods) {
            // An article out of stock takes no draw, so a change to the deliveries also changes
            // the later sales.
            const int onHand = stock.value(g.ID);
            if (onHand <= 0)
                continue;
            // Cheaper goods sell more often. The limits are in kopecks: 9 per cent a day below
            // 1000 roubles, 5 below 5000, otherwise 3.
            const int chance = g.Price < 100000 ? 9 : g.Price < 500000 ? 5 : 3;
            if (!random.percent(chance))
                continue;
            // Capped by the stock, which therefore never falls below zero: with 3 on hand at 450
            // roubles, one to three are sold.
            const int most = std::min(onHand, g.Price < 100000 ? 4 : 2);
            const int quantity = random.between(1, most);
            stock[g.ID] = onHand - quantity;
            c.outgo.append({int(c.outgo.size()) + 1, g.ID, quantity, g.Price, day});
        }
    }
}

// Must run after both movement lists are complete. Articles without movements get zeros, and the
// remainder equals the stock makeOutgo ended with.
void countMovements(DemoCatalogue &c)
{
    QHash<int, int> in;
    QHash<int, int> out;
    for (const DemoIncome &income : c.incomes)
        in[income.id_goods] += income.quantity;
    for (const DemoOutgo &o : c.outgo)
        out[o.id_goods] += o.quantity;
    for (DemoGoods &g : c.goods) {
        g.in = in.value(g.ID);
        g.out = out.value(g.ID);
        g.remainder = g.in - g.out;
    }
}

// A quoted literal such as '2024-03-05', put straight into the statement.
QString sqlDate(const QDate &d)
{
    return u'\'' + d.toString(QStringLiteral("yyyy-MM-dd")) + u'\'';
}

QString number(qint64 n)
{
    return QString::number(n);
}

// An empty text goes as an empty string, not as NULL.
QVariant text(const QString &s)
{
    return QVariant(s.isNull() ? QString(u""_s) : s);
}

} // namespace

// The articles do not depend on the reference date; deliveries and sales do, through its weekdays.
DemoCatalogue MakeDemoCatalogue(const QDate &reference)
{
    DemoRandom random(kSeed);
    DemoCatalogue c;
    makeReferenceLists(c);
    const QList<int> quantityMax = makeGoods(c, random);
    makeIncomes(c, random, reference, quantityMax);
    makeOutgo(c, random, reference);
    countMovements(c);
    return c;
}

QString DemoMoneyText(qint64 kopecks)
{
    // The sign is taken off first, since the remainder of a negative number is negative. 123450
    // gives 1234.50, and -5 gives -0.05, whose sign the whole part alone would lose.
    const qint64 magnitude = kopecks < 0 ? -kopecks : kopecks;
    return QStringLiteral("%1%2.%3").arg(kopecks < 0 ? QStringLiteral("-") : QString(),
                                         QString::number(magnitude / 100),
                                         QString::number(magnitude % 100).rightJustified(2, u'0'));
}

// Rows go in after those they refer to: countries before producers, articles and categories before
// their links. Numbers, money and dates are written into the statement, while texts are passed as
// values in the order of the question marks. No transaction is opened here.
void WriteDemoCatalogue(const DemoCatalogue &c, const DemoExecute &execute)
{
    for (const DemoCountry &x : c.countries)
        execute(u"INSERT INTO [Страны] ([ID], [NAMED], [NAMED_SHORT], [ABR]) VALUES ("_s + number(x.ID) +
                    u", ?, ?, ?)"_s,
                {text(x.NAMED), text(x.NAMED_SHORT), text(x.ABR)});
    for (const DemoProducer &x : c.producers)
        execute(u"INSERT INTO [Производители] ([ID], [NAMED], [ID_COUNTRY], [DESCRIPTION]) VALUES ("_s + number(x.ID) +
                    u", ?, "_s + number(x.ID_COUNTRY) + u", ?)"_s,
                {text(x.NAMED), text(x.DESCRIPTION)});
    for (const DemoSupplier &x : c.suppliers)
        execute(u"INSERT INTO [Поставщики] ([ID], [NAMED], [TURNTO], [POSITION], [PHONE], [FAX]) VALUES ("_s +
                    number(x.ID) + u", ?, ?, ?, ?, ?)"_s,
                {text(x.NAMED), text(x.TURNTO), text(x.POSITION), text(x.PHONE), text(x.FAX)});
    // Parents precede their subcategories, as makeGoods listed them.
    for (const DemoCategory &x : c.categories)
        execute(u"INSERT INTO [Категории товаров] ([ID], [PID], [NAMED]) VALUES ("_s + number(x.ID) + u", "_s +
                    number(x.PID) + u", ?)"_s,
                {text(x.NAMED)});
    for (const DemoGoods &x : c.goods)
        execute(u"INSERT INTO [Товар] ([ID], [Named], [id_producer], [N1], [N2], [N3], [Price], [in], [out], "
                u"[remainder]) VALUES ("_s +
                    number(x.ID) + u", ?, "_s + number(x.id_producer) + u", ?, ?, ?, "_s + DemoMoneyText(x.Price) +
                    u", "_s + number(x.in) + u", "_s + number(x.out) + u", "_s + number(x.remainder) + u")"_s,
                {text(x.Named), text(x.N1), text(x.N2), text(x.N3)});
    for (const DemoGoods &x : c.goods)
        execute(u"INSERT INTO Товар_категория_товара ([id_goods], [id_category]) VALUES ("_s + number(x.ID) + u", "_s +
                    number(x.id_category) + u")"_s,
                {});
    for (const DemoIncome &x : c.incomes)
        execute(u"INSERT INTO [Приход] ([ID], [id_goods], [quantity], [price], [date], [id_maker], [ord]) VALUES ("_s +
                    number(x.ID) + u", "_s + number(x.id_goods) + u", "_s + number(x.quantity) + u", "_s +
                    DemoMoneyText(x.price) + u", "_s + sqlDate(x.date) + u", "_s + number(x.id_maker) + u", "_s +
                    number(x.ord) + u")"_s,
                {});
    for (const DemoOutgo &x : c.outgo)
        execute(u"INSERT INTO [Уход] ([ID], [id_goods], [quantity], [price], [date]) VALUES ("_s + number(x.ID) +
                    u", "_s + number(x.id_goods) + u", "_s + number(x.quantity) + u", "_s + DemoMoneyText(x.price) +
                    u", "_s + sqlDate(x.date) + u")"_s,
                {});
    execute(u"INSERT INTO Владелец ([ID], [Named], [Phone]) VALUES ("_s + number(c.owner.ID) + u", ?, ?)"_s,
            {text(c.owner.Named), text(c.owner.Phone)});
}
