/*
 * Checks Money and MoneyTotal through QtTest data tables: parsing decimal text, writing SQL text,
 * display by locale, arithmetic, line totals and conversion from QVariant. Amounts are compared as
 * 64-bit counts of ten-thousandths, so 1234.50 is 12345000 units. Display tests share the
 * application locale override, which they set before formatting and put to Russian before
 * comparing.
 */
#include "core/app_locale.h"
#include "data/stock/money.h"
#include "test_env.h"

#include <QLocale>
#include <QTest>
#include <QVariant>
#include <limits>

// QtTest runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data, so such a pair has to be renamed together.
class TestMoney : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { testEnvironment(); }

    void parsesDecimalText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("units");
        // The qint64 casts are needed because QtTest checks each value against its column's type,
        // and a bare literal would be an int.
        QTest::newRow("point") << "1234.50" << true << qint64(12345000);
        QTest::newRow("comma") << "1234,50" << true << qint64(12345000);
        QTest::newRow("whole") << "12" << true << qint64(120000);
        QTest::newRow("negative") << "-0.5" << true << qint64(-5000);
        QTest::newRow("four decimals kept") << "0.1234" << true << qint64(1234);
        // Half a unit rounds away from zero: 0.12345 is 1234.5 units and gives 1235, while
        // -0.00005 is -0.5 units and gives -1.
        QTest::newRow("fifth decimal rounds up") << "0.12345" << true << qint64(1235);
        QTest::newRow("fifth decimal rounds down") << "0.12344" << true << qint64(1234);
        QTest::newRow("negative rounds away from zero") << "-0.00005" << true << qint64(-1);
        QTest::newRow("leading point") << ".5" << true << qint64(5000);
        QTest::newRow("blanks around") << "  7.25 " << true << qint64(72500);
        QTest::newRow("empty") << "" << false << qint64(0);
        QTest::newRow("two points") << "1.2.3" << false << qint64(0);
        QTest::newRow("currency sign") << "12 ₽" << false << qint64(0);
        QTest::newRow("sign alone") << "-" << false << qint64(0);
        // The whole part alone is past the 64-bit range, so parsing has to report failure and give
        // zero, not a wrapped number.
        QTest::newRow("too large") << "99999999999999999999" << false << qint64(0);
    }
    void parsesDecimalText()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(qint64, units);
        // Starts as the opposite of the expected result, so a parser that never wrote the flag
        // would fail the comparison below.
        bool parsed = !ok;
        const Money m = Money::fromDecimalText(text, &parsed);
        QCOMPARE(parsed, ok);
        QCOMPARE(m.units(), units);
    }

    void sqlText_data()
    {
        QTest::addColumn<qint64>("units");
        QTest::addColumn<QString>("text");
        QTest::newRow("two decimals at least") << qint64(12345000) << "1234.50";
        QTest::newRow("four decimals at most") << qint64(1234) << "0.1234";
        QTest::newRow("three decimals") << qint64(1230) << "0.123";
        QTest::newRow("zero") << qint64(0) << "0.00";
        QTest::newRow("negative") << qint64(-30000) << "-3.00";
        QTest::newRow("negative fraction") << qint64(-5) << "-0.0005";
    }
    void sqlText()
    {
        QFETCH(qint64, units);
        QFETCH(QString, text);
        QCOMPARE(Money::fromUnits(units).toSqlText(), text);
        // The round trip loses nothing because SQL text carries up to four decimals, the full
        // precision of a unit.
        QCOMPARE(Money::fromDecimalText(text).units(), units); // and back
    }

    void displayFollowsTheLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<qint64>("units");
        QTest::addColumn<QString>("shown");
        const QLocale ru(QLocale::Russian, QLocale::Russia);
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        // The Russian format groups digits and sets off the currency sign with no-break spaces, so
        // an ordinary space in the expected text would not match.
        const QString nb = QString(QChar(0x00A0));
        QTest::newRow("russian") << ru << qint64(12345000) << "1" + nb + "234,50" + nb + "₽";
        QTest::newRow("russian rounds to kopecks") << ru << qint64(12345) << "1,23" + nb + "₽";
        // 12350 units are 1.2350, exactly half a kopeck over 1.23, and go up to 1,24; the row
        // above, at 1.2345, stays at 1,23.
        QTest::newRow("russian half kopeck up") << ru << qint64(12350) << "1,24" + nb + "₽";
        QTest::newRow("russian negative") << ru << qint64(-12345000) << "-1" + nb + "234,50" + nb + "₽";
        QTest::newRow("russian zero") << ru << qint64(0) << "0,00" + nb + "₽";
        QTest::newRow("american") << us << qint64(12345000) << "$1,234.50";
        QTest::newRow("american negative") << us << qint64(-5000) << "($0.50)";
        // The sign B/. has a point of its own, so the first point in the shown text is not the
        // decimal separator.
        QTest::newRow("a sign that holds the decimal point")
            << QLocale(QLocale::Spanish, QLocale::Panama) << qint64(12345000) << "B/.1,234.50";
    }
    void displayFollowsTheLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(qint64, units);
        QFETCH(QString, shown);
        setAppLocaleOverride(locale);
        const QString text = Money::fromUnits(units).display();
        // Comes before QCOMPARE, which returns from the function on failure and would otherwise
        // leave this row's locale in force for later tests.
        setAppLocaleOverride(QLocale(QLocale::Russian, QLocale::Russia));
        QCOMPARE(text, shown);
    }

    void arithmeticStaysExact()
    {
        // Ten times 0.10 is exactly 1.00, which binary floating point does not give.
        Money sum;
        for (int i = 0; i < 10; ++i)
            sum += Money::fromDecimalText(u"0.10");
        QCOMPARE(sum, Money::fromWhole(1));
        QCOMPARE(Money::fromDecimalText(u"1234.50") * 3, Money::fromDecimalText(u"3703.50"));
        QCOMPARE(Money::fromDecimalText(u"5") - Money::fromDecimalText(u"7.25"), Money::fromDecimalText(u"-2.25"));
        QVERIFY(Money::fromDecimalText(u"0.0001") > Money());
    }

    // A line total is exact and shown whole however far it passes an amount of money.
    void lineTotalsPastTheRangeOfMoney_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<qint64>("price"); // units
        QTest::addColumn<qint64>("quantity");
        QTest::addColumn<int>("lines"); // that many such lines summed
        QTest::addColumn<QString>("shown");
        const QLocale ru(QLocale::Russian, QLocale::Russia);
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        const QString nb = QString(QChar(0x00A0));
        // Takes digits by value because replace() edits the string in place. Rows can then be
        // typed with plain spaces and still match the no-break ones.
        const auto rubles = [&](QString digits) { return digits.replace(u' ', nb) + nb + u'₽'; };
        const qint64 most = std::numeric_limits<qint64>::max();
        QTest::newRow("within money") << ru << qint64(12345000) << qint64(3) << 1 << rubles("3 703,50");
        QTest::newRow("two billion at a billion")
            << ru << qint64(10'000'000'000'000) << qint64(2147483000) << 1 << rubles("2 147 483 000 000 000 000,00");
        // 99,999,999,999.99 times 2147483647 is about 2.1e20 roubles, so even the part before the
        // decimals no longer fits 64 bits.
        QTest::newRow("whole roubles past 64 bits")
            << ru << qint64(999'999'999'999'900) << qint64(2147483647) << 1 << rubles("214 748 364 699 978 525 163,53");
        QTest::newRow("a return") << ru << qint64(10'000'000'000'000) << qint64(-2147483000) << 1
                                  << "-" + rubles("2 147 483 000 000 000 000,00");
        // The product is about 8.5e37 units, which still fits a signed 128-bit integer; its last
        // four digits, 1249, are shown as ,12.
        QTest::newRow("the largest amount times the largest quantity")
            << ru << most << most << 1 << rubles("8 507 059 173 023 461 584 739 690 778 423 250,12");
        // Each line is about 2.1e18 roubles and would fit in 64 bits as whole roubles; the five
        // together, about 1.07e19, pass the signed limit.
        QTest::newRow("a sum of lines past 64 bits")
            << ru << qint64(10'000'000'000'000) << qint64(2147483000) << 5 << rubles("10 737 415 000 000 000 000,00");
        QTest::newRow("american") << us << qint64(10'000'000'000'000) << qint64(2147483000) << 1
                                  << QStringLiteral("$2,147,483,000,000,000,000.00");
    }
    void lineTotalsPastTheRangeOfMoney()
    {
        QFETCH(QLocale, locale);
        QFETCH(qint64, price);
        QFETCH(qint64, quantity);
        QFETCH(int, lines);
        QFETCH(QString, shown);
        MoneyTotal total;
        // The product must already be wider than Money before it is added, since a single line can
        // exceed 64 bits of units.
        for (int i = 0; i < lines; ++i)
            total += Money::fromUnits(price) * quantity;
        setAppLocaleOverride(locale);
        const QString text = total.display();
        setAppLocaleOverride(QLocale(QLocale::Russian, QLocale::Russia));
        QCOMPARE(text, shown);
    }

    void readsWhatDriversDeliver_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<qint64>("units");
        QTest::newRow("null") << QVariant() << qint64(0);
        // An integer counts whole currency, not units, so 150 becomes 1500000.
        QTest::newRow("integer") << QVariant(150) << qint64(1500000);
        QTest::newRow("decimal text of a numeric column") << QVariant(QStringLiteral("1234.5000")) << qint64(12345000);
        // The double sum is slightly above 0.3; rounding to the nearest unit removes the binary
        // error and gives exactly 3000.
        QTest::newRow("real from sqlite, rounded") << QVariant(0.1 + 0.2) << qint64(3000);
        QTest::newRow("real product of a line total") << QVariant(3 * 19.99) << qint64(599700);
    }
    void readsWhatDriversDeliver()
    {
        QFETCH(QVariant, value);
        QFETCH(qint64, units);
        QCOMPARE(Money::fromVariant(value).units(), units);
    }
};

// Runs the tests under QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestMoney)
#include "tst_money.moc"
