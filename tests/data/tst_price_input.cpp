/*
 * Table-driven checks of how typed price text turns into an amount or a refusal. Rows of locale,
 * text and expected outcome go through readPrice once the row's locale is in force, and a refused
 * row is held to the exact wording of its message. A second table closes the circle with
 * formatMoney: what is displayed must read back to the same units. The last test covers
 * checkedPrice, which returns the amount directly or throws the message that readPrice would have
 * reported. The locale override outlives the row that set it, so cleanup puts Russian back.
 */
#include "core/app_locale.h"
#include "core/tarvin_error.h"
#include "data/connection/sql_text.h"
#include "data/stock/price_input.h"
#include "test_env.h"

#include <QLocale>
#include <QTest>

// The one reading of a price field: what users write and what the program shows is read, under
// the locale in force; everything else is refused with a message that says what to type.
class TestPriceInput : public QObject
{
    Q_OBJECT

    static QLocale russian() { return QLocale(QLocale::Russian, QLocale::Russia); }
    static QLocale bulgarian() { return QLocale(QLocale::Bulgarian, QLocale::Bulgaria); }
    static QLocale american() { return QLocale(QLocale::English, QLocale::UnitedStates); }
    static QLocale danish() { return QLocale(QLocale::Danish, QLocale::Denmark); }
    static QLocale panamanian() { return QLocale(QLocale::Spanish, QLocale::Panama); }

private slots:
    void initTestCase() { testEnvironment(); }
    // Qt Test runs this after each data row as well as after each plain test.
    // checkedPriceThrowsTheProblem sets no locale itself and needs the decimal comma left behind
    // here.
    void cleanup() { setAppLocaleOverride(russian()); }

    void formats_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("text");
        // Units are ten-thousandths: 150 is 1500000 units, and one kopeck, 0,01, is 100.
        QTest::addColumn<qint64>("units");    // the amount read; -1 when refused
        QTest::addColumn<QString>("problem"); // "wrong", "negative", "decimals", "too large"; empty when read
        // Built from its code because in the source it would look just like an ordinary blank.
        const QString nb = QString(QChar(0x00A0));
        auto read = [](const char *name, const QLocale &l, const QString &t, qint64 units) {
            QTest::newRow(name) << l << t << units << QString();
        };
        // The -1 merely fills the column: formats() compares units on rows that were read, so a
        // refused row is judged by its message.
        auto refused = [](const char *name, const QLocale &l, const QString &t, const char *problem) {
            QTest::newRow(name) << l << t << qint64(-1) << QString::fromLatin1(problem);
        };
        const QLocale ru = russian();
        read("whole roubles", ru, "150", 1500000);
        read("decimal comma", ru, "150,5", 1505000);
        read("blanks around", ru, "  12,50 ", 125000);
        read("grouped with a blank", ru, "1 234,50", 12345000);
        read("grouped with a no-break blank", ru, "1" + nb + "234,50", 12345000);
        read("as the program shows it", ru, "1" + nb + "234,50" + nb + "₽", 12345000);
        read("rouble sign without a blank", ru, "150₽", 1500000);
        read("150р.", ru, "150р.", 1500000);
        read("1 234,50 р.", ru, "1 234,50 р.", 12345000);
        read("р without a point", ru, "99,90 р", 999000);
        read("руб.", ru, "1 234,50 руб.", 12345000);
        read("capital Р.", ru, "150 Р.", 1500000);
        read("RUB", ru, "150 RUB", 1500000);
        read("comma first", ru, ",5", 5000);
        read("kopecks", ru, "0,01", 100);
        // Three decimals pass here because the third is a zero; in 12,345 below the third digit
        // has a value that would be lost.
        read("zeros after the kopecks change nothing", ru, "12,500", 125000);
        read("zero", ru, "0", 0);
        // 99 999 999 999,99 times 10000 is 999999999999900, one kopeck under the limit that is
        // itself refused further down.
        read("just below the limit", ru, "99 999 999 999,99", 999999999999900);
        refused("empty", ru, "", "wrong");
        refused("blanks only", ru, "   ", "wrong");
        refused("letters", ru, "бесплатно", "wrong");
        refused("sign alone", ru, "р.", "wrong");
        refused("a point where the locale writes a comma", ru, "12.50", "wrong");
        refused("two decimal commas", ru, "1,2,3", "wrong");
        refused("a group of two digits", ru, "1 23,50", "wrong");
        // The last group has its three digits, but the 1234 before it is too long to be the first
        // group of a grouped number.
        refused("a group before more than three digits", ru, "1234 567", "wrong");
        refused("kopecks after the sign", ru, "150 р. 50", "wrong");
        refused("statement text", ru, "5; DROP TABLE x", "wrong");
        refused("negative", ru, "-5", "negative");
        refused("negative as the program shows it", ru, "-150,00" + nb + "₽", "negative");
        refused("a tenth of a kopeck", ru, "0,001", "decimals");
        refused("three decimals", ru, "12,345", "decimals");
        refused("four decimals", ru, "0,1234", "decimals");
        // The stray digit is the seventh decimal while a unit is the fourth, so rounding to units
        // before counting decimals would hide it and read 1.
        refused("a digit far behind zeros", ru, "1,0000001", "decimals");
        refused("three decimals as the program shows money", ru, "1" + nb + "234,505" + nb + "₽", "decimals");
        refused("the limit itself", ru, "100 000 000 000", "too large");
        // As units this would be 10 to the 24th, while a qint64 ends near 9.2 times 10 to the
        // 18th. The refusal must still name the size, not the spelling.
        refused("beyond the fixed point", ru, "100000000000000000000", "too large");

        const QLocale bg = bulgarian();
        read("Bulgarian, as the program shows it", bg, formatMoney(Money::fromDecimalText(u"12.5")), 125000);
        read("Bulgarian, sign typed", bg, "12,50 лв.", 125000);
        refused("Bulgarian, a bare point", bg, "12.50", "wrong");
        refused("Bulgarian, beyond the limit", bg, "100 000 000 000 лв.", "too large");

        const QLocale us = american();
        read("American, as the program shows it", us, "$1,234.50", 12345000);
        read("American, plain", us, "12.50", 125000);
        refused("American, a comma where the locale writes a point", us, "12,50", "wrong");
        // There is no minus in this text: the brackets alone make the amount negative, and the
        // message must say so instead of calling it unreadable.
        refused("American, negative in brackets", us, "($0.50)", "negative");
        refused("American, three decimals", us, "$1,234.505", "decimals");

        const QLocale da = danish();
        read("Danish, grouped with a point", da, "1.234,50 kr.", 12345000);
        // The point groups digits in Danish, as in 1.234,50 above, but here two digits follow it
        // instead of three. Dropping it regardless would turn 12.50 into 1250.
        refused("Danish, a point that is no group", da, "12.50", "wrong");

        const QLocale pa = panamanian();
        // The currency sign B/. ends with a point of its own, which must not be counted as a
        // second decimal point.
        read("Panamanian, the sign holds the decimal point", pa, "B/.1,234.50", 12345000);
        refused("Panamanian, negative after the sign", pa, "B/.-1.00", "negative");
    }
    void formats()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, text);
        QFETCH(qint64, units);
        QFETCH(QString, problem);
        setAppLocaleOverride(locale);
        const PriceReading reading = readPrice(text, QStringLiteral("Цена"));
        QCOMPARE(reading.ok, problem.isEmpty());
        if (reading.ok) {
            QCOMPARE(reading.amount.units(), units);
            QVERIFY(reading.problem.isEmpty());
            return;
        }
        // The sample amounts in the messages follow the row's locale: 150,00 under Russian, 150.00
        // under American.
        const QString point = locale.decimalPoint();
        QString expected;
        if (problem == QLatin1String("wrong"))
            expected = "Цена задана неверно: \"" + text + "\". Введите сумму цифрами, например 150" + point + "00.";
        else if (problem == QLatin1String("negative"))
            expected = "Цена не может быть меньше нуля: \"" + text + "\".";
        else if (problem == QLatin1String("decimals"))
            expected = "Цена задана неверно: \"" + text + "\". После " + (point == "," ? "запятой" : "точки") +
                       " — не больше двух цифр (копейки), например 12" + point + "35.";
        else {
            // One full stop, also after a currency sign that ends with one.
            const QString nb = QString(QChar(0x00A0));
            // Two endings are enough because the rows refused as too large are Russian or
            // Bulgarian; such a row in another locale would need its own currency sign here.
            const QString limit = "100" + nb + "000" + nb + "000" + nb + "000,00" + nb;
            expected = "Цена слишком велика: \"" + text + "\". Цена должна быть меньше " +
                       (locale == bulgarian() ? limit + "лв." : limit + "₽.");
        }
        QCOMPARE(reading.problem, expected);
    }

    // Whatever a money field shows, the program reads back to the amount it showed.
    void theProgramsOwnDisplayReadsBack_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<qint64>("units");
        const QList<QPair<const char *, QLocale>> locales = {
            {"Russian", russian()},
            {"Bulgarian", bulgarian()},
            {"American", american()},
            {"Danish", danish()},
            {"Panamanian", panamanian()},
            {"German", QLocale(QLocale::German, QLocale::Germany)},
            {"Ukrainian", QLocale(QLocale::Ukrainian, QLocale::Ukraine)},
            {"Kazakh", QLocale(QLocale::Kazakh, QLocale::Kazakhstan)},
            {"Swiss German", QLocale(QLocale::German, QLocale::Switzerland)},
        };
        // Nine locales by four amounts: zero, 99,90, 1 234,50 and the largest amount below the
        // limit. They are whole kopecks, so two decimals lose nothing.
        for (const auto &[name, locale] : locales)
            for (const qint64 units : {qint64(0), qint64(999000), qint64(12345000), qint64(999999999999900)})
                QTest::addRow("%s, %lld", name, units) << locale << units;
    }
    void theProgramsOwnDisplayReadsBack()
    {
        QFETCH(QLocale, locale);
        QFETCH(qint64, units);
        // Set before formatMoney is called, so that the text is written and read under one and the
        // same locale.
        setAppLocaleOverride(locale);
        const QString shown = formatMoney(Money::fromUnits(units));
        const PriceReading reading = readPrice(shown, QStringLiteral("Цена"));
        QVERIFY2(reading.ok, qPrintable(shown + " : " + reading.problem));
        QCOMPARE(reading.amount.units(), units);
    }

    void checkedPriceThrowsTheProblem()
    {
        QCOMPARE(checkedPrice(QStringLiteral("150р."), QStringLiteral("Цена продажи")), Money::fromWhole(150));
        try {
            // The field name must match in both calls, as it becomes part of the message. QFAIL
            // leaves the function, so a price that is read by mistake cannot pass for a thrown
            // one.
            checkedPrice(QStringLiteral("12.50"), QStringLiteral("Цена продажи"));
            QFAIL("a bare point under a comma locale was read");
        } catch (const TarvinError &e) {
            QCOMPARE(e.message(), readPrice(QStringLiteral("12.50"), QStringLiteral("Цена продажи")).problem);
        }
    }
};

QTEST_GUILESS_MAIN(TestPriceInput)
#include "tst_price_input.moc"
