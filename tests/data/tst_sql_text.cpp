/*
 * Pins the exact text and numbers that the SQL text helpers return, and the sort state that
 * ListOrdering carries from one listing to the next. The table-driven tests come in pairs: a slot
 * ending in _data fills named columns, and its partner runs once per row and fetches them by the
 * same names. Price cleaning and money formatting read an application-wide locale instead of
 * taking one as an argument, so that override is state shared between tests. The ordering tests
 * depend on call order, because asking for the user's listing itself changes what the next call
 * returns.
 */
#include "core/app_locale.h"
#include "data/connection/sql_text.h"
#include "test_env.h"

#include <QLocale>
#include <QTest>

class TestSqlText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { testEnvironment(); }
    // Runs after each test, even one that a failed comparison left early, so a locale set by
    // cleanPrice() does not leak into later tests.
    void cleanup() { setAppLocaleOverride(QLocale(QLocale::Russian, QLocale::Russia)); }

    // A missing date gives the bare word NULL, without quotes or hashes, so that SQL reads a null
    // and not a text.
    void dateLiterals_data()
    {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("sqlDate");
        QTest::addColumn<QString>("hashDate");
        QTest::addColumn<QString>("dateTime");
        QTest::newRow("no date") << QDateTime() << "NULL"
                                 << "NULL"
                                 << "NULL";
        // The 12-hour clock writes hour 0 as 12 AM, so 00:30 becomes 12:30 AM, while 12:05 in the
        // next row stays 12:05 but turns PM.
        QTest::newRow("half past midnight") << QDateTime(QDate(2024, 3, 1), QTime(0, 30)) << "'2024-03-01'"
                                            << "#2024-03-01#"
                                            << "'2024-03-01 12:30 AM'";
        QTest::newRow("just after noon") << QDateTime(QDate(2024, 3, 1), QTime(12, 5)) << "'2024-03-01'"
                                         << "#2024-03-01#"
                                         << "'2024-03-01 12:05 PM'";
        QTest::newRow("afternoon") << QDateTime(QDate(2024, 3, 1), QTime(15, 45)) << "'2024-03-01'"
                                   << "#2024-03-01#"
                                   << "'2024-03-01 03:45 PM'";
        // Seconds are cut, not rounded: 11:59:59 stays 11:59 AM, where rounding would give 12:00
        // PM.
        QTest::newRow("late morning") << QDateTime(QDate(1999, 12, 31), QTime(11, 59, 59)) << "'1999-12-31'"
                                      << "#1999-12-31#"
                                      << "'1999-12-31 11:59 AM'";
    }
    void dateLiterals()
    {
        QFETCH(QDateTime, moment);
        QFETCH(QString, sqlDate);
        QFETCH(QString, hashDate);
        QFETCH(QString, dateTime);
        QCOMPARE(SqlDate(moment), sqlDate);
        // The overload for a plain date must agree with the one for a moment; in the "no date" row
        // the date taken from a null moment is null too.
        QCOMPARE(SqlDate(moment.date()), sqlDate);
        QCOMPARE(SqlHashDate(moment), hashDate);
        QCOMPARE(SqlHashDate(moment.date()), hashDate);
        QCOMPARE(SqlDateTime(moment), dateTime);
    }

    // The answer is either the number in its plainest form, without plus sign or leading zeros, or
    // "0" for a text that is not wholly a 32-bit integer.
    void cleanInteger_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("clean");
        QTest::newRow("empty") << ""
                               << "0";
        QTest::newRow("blanks") << "   "
                                << "0";
        QTest::newRow("whole number") << "12"
                                      << "12";
        QTest::newRow("leading blanks") << "  12"
                                        << "12";
        // Blanks are accepted in front but not behind, so "  12" gives 12 and "12 " gives 0.
        QTest::newRow("trailing blank") << "12 "
                                        << "0";
        QTest::newRow("decimal comma") << "1,5"
                                       << "0";
        QTest::newRow("negative") << "-3"
                                  << "-3";
        QTest::newRow("plus sign") << "+4"
                                   << "4";
        QTest::newRow("leading zeros") << "007"
                                       << "7";
        QTest::newRow("sign alone") << "-"
                                    << "0";
        QTest::newRow("letters") << "12шт"
                                 << "0";
        QTest::newRow("largest") << "2147483647"
                                 << "2147483647";
        QTest::newRow("smallest") << "-2147483648"
                                  << "-2147483648";
        // One above the largest int: the value neither wraps to a negative number nor stops at
        // 2147483647, but falls to 0.
        QTest::newRow("beyond 32 bits") << "2147483648"
                                        << "0";
        // The leading 1 is not rescued: one foreign character makes the whole text 0, so nothing
        // after the semicolon reaches a statement.
        QTest::newRow("sql in the text") << "1; DROP TABLE x"
                                         << "0";
    }
    void cleanInteger()
    {
        QFETCH(QString, text);
        QFETCH(QString, clean);
        QCOMPARE(CleanInteger(text), clean);
    }

    // The decimal separator of the current locale becomes a point, and blanks, currency signs and
    // other marks drop out. Unlike CleanInteger, an empty text stays empty and does not become 0.
    void cleanPrice_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("clean");
        const QLocale comma(QLocale::Russian, QLocale::Russia);
        const QLocale point(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("comma locale, shown price") << comma << "1 234,50р."
                                                   << "1234.50";
        // Under a comma locale the point is no separator and is dropped like other marks, so the
        // digits close up from 12.50 to 1250.
        QTest::newRow("comma locale, price with a point") << comma << "12.50"
                                                          << "1250";
        QTest::newRow("comma locale, no-break blanks and sign") << comma << "1\u00a0234,50\u00a0₽"
                                                                << "1234.50";
        QTest::newRow("point locale") << point << "12.50"
                                      << "12.50";
        // The roles swap here: the comma groups thousands and is dropped, and the point is kept.
        QTest::newRow("point locale, grouped") << point << "$1,234.50"
                                               << "1234.50";
        QTest::newRow("empty") << comma << ""
                               << "";
        QTest::newRow("two separators") << comma << "1,2,3"
                                        << "1.2.3";
        QTest::newRow("quote and semicolon dropped") << comma << "5'; --"
                                                     << "5";
    }
    void cleanPrice()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, text);
        QFETCH(QString, clean);
        // Must come before the call, because CleanPrice takes only the text; the same "12.50"
        // gives 1250 or 12.50 depending on this override.
        setAppLocaleOverride(locale);
        QCOMPARE(CleanPrice(text), clean);
    }

    // Digits after the separator are kept as well, so "150,00р." gives 15000 and not 150. The
    // number form gives 0 both when there are no digits and when they do not fit an int.
    void digitsOnly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("digits");
        QTest::addColumn<int>("number");
        QTest::newRow("shown price") << "150,00р."
                                     << "15000" << 15000;
        QTest::newRow("none") << "руб."
                              << "" << 0;
        QTest::newRow("beyond 32 bits") << "99 999 999 999"
                                        << "99999999999" << 0;
        // Unicode counts these characters as decimal digits, so a test by character class would
        // let them through; only 0 to 9 may pass.
        QTest::newRow("arabic-indic digits are not digits here") << "١٢"
                                                                 << "" << 0;
    }
    void digitsOnly()
    {
        QFETCH(QString, text);
        QFETCH(QString, digits);
        QFETCH(int, number);
        QCOMPARE(DigitsOnly(text), digits);
        QCOMPARE(DigitsOnlyNumber(text), number);
    }

    // The number is year * 10000 + month * 100 + day, so 1 March 2024 is 20240000 + 300 + 1 =
    // 20240301, and numbers sort as their dates do.
    void dayNumbers_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("number");
        QTest::newRow("first of march") << QDate(2024, 3, 1) << 20240301;
        QTest::newRow("new year's eve") << QDate(1999, 12, 31) << 19991231;
        QTest::newRow("leap day") << QDate(2024, 2, 29) << 20240229;
    }
    void dayNumbers()
    {
        QFETCH(QDate, date);
        QFETCH(int, number);
        QCOMPARE(DayNumber(date), number);
        QCOMPARE(DateFromDayNumber(number), date);
    }

    // Zero stands for "no date" in both directions, so a null date survives the round trip.
    void noDayNumberForNoDate()
    {
        QCOMPARE(DayNumber(QDate()), 0);
        QVERIFY(!DateFromDayNumber(0).isValid());
    }

    // Here n is the last index written, not a length: n + 1 bytes change, so n = 3 fills four. The
    // expected arrays give their length explicitly where zeros matter, since a plain literal would
    // end at the first zero.
    void copyPadded_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("padded with zeros") << 3 << QByteArray("ab") << QByteArray("ab\0\0", 4);
        QTest::newRow("exactly fits with terminator") << 3 << QByteArray("abc") << QByteArray("abc\0", 4);
        // A text of n + 1 bytes or more fills the whole field and leaves no closing zero, so a
        // reader has to go by the length.
        QTest::newRow("cut without terminator") << 3 << QByteArray("abcdef") << QByteArray("abcd");
        QTest::newRow("n of zero") << 0 << QByteArray("xyz") << QByteArray("x");
    }
    void copyPadded()
    {
        QFETCH(int, n);
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, written);
        // Larger than any n + 1 in the table, so a byte written too far lands inside the buffer
        // and shows as a missing '#'.
        QByteArray buffer(16, '#');
        QCOMPARE(CopyPadded(buffer.data(), n, text), buffer.data());
        QCOMPARE(buffer.left(n + 1), written);
        QVERIFY(buffer.mid(n + 1).count('#') == buffer.size() - n - 1); // not a byte more
    }

    // The blanks before 234 and before the currency sign are no-break spaces; ordinary ones would
    // fail the comparison. The single decimal digit of 1234.5 is filled up to 50.
    void moneyFormat()
    {
        QCOMPARE(formatMoney(Money::fromDecimalText(u"1234.5")), QStringLiteral("1\u00a0234,50\u00a0₽"));
    }

    // Three digits is a minimum width, not a limit: 42 becomes 042, but 1000 keeps all four
    // digits.
    void rowNumbers_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("text");
        QTest::newRow("one") << 1 << "001";
        QTest::newRow("two digits") << 42 << "042";
        QTest::newRow("three digits") << 999 << "999";
        QTest::newRow("four digits") << 1000 << "1000";
    }
    void rowNumbers()
    {
        QFETCH(int, n);
        QFETCH(QString, text);
        QCOMPARE(rowNumber(n), text);
    }

    // Each call to userListing() is a step: a new object starts ascending on column 1, and every
    // repeat on the same column reverses it.
    void orderingAlternatesOnTheSameColumn()
    {
        ListOrdering ordering;
        QCOMPARE(ordering.userListing(), QStringLiteral(" ORDER BY 1 ASC"));
        QCOMPARE(ordering.userListing(), QStringLiteral(" ORDER BY 1 DESC"));
        QCOMPARE(ordering.userListing(), QStringLiteral(" ORDER BY 1 ASC"));
    }

    void orderingByAnotherColumnStartsAscending()
    {
        ListOrdering ordering;
        ordering.userListing();
        QVERIFY(ordering.columnClicked(3));
        QCOMPARE(ordering.userListing(), QStringLiteral(" ORDER BY 3 ASC"));
        QCOMPARE(ordering.userListing(), QStringLiteral(" ORDER BY 3 DESC")); // "Получить список" reverses
        // Clicking the current column does not reverse by itself; the listing that follows does.
        // If both reversed, they would cancel out and DESC would come again.
        QVERIFY(ordering.columnClicked(3));
        QCOMPARE(ordering.userListing(), QStringLiteral(" ORDER BY 3 ASC"));
    }

    // Tags of zero and below name no column, so the click is refused and column 1 remains in
    // force.
    void headerWithoutTagDoesNothing()
    {
        ListOrdering ordering;
        ordering.userListing();
        QVERIFY(!ordering.columnClicked(0));
        QVERIFY(!ordering.columnClicked(-1));
        QCOMPARE(ordering.orderColumn, 1);
    }

    // Steps: "U" the user's own listing, "R" a refresh, "C<tag>" a header click and its listing,
    // "S<tag>" a column set by the window without listing (it shows nothing).
    void refreshKeepsTheOrderOnShow_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("orders");
        QTest::newRow("the first listing is a refresh: ascending")
            << QStringList{"R", "R"} << QStringList{"1 ASC", "1 ASC"};
        QTest::newRow("refreshes keep ascending")
            << QStringList{"U", "R", "R", "R"} << QStringList{"1 ASC", "1 ASC", "1 ASC", "1 ASC"};
        QTest::newRow("refreshes keep descending")
            << QStringList{"U", "U", "R", "R", "R"} << QStringList{"1 ASC", "1 DESC", "1 DESC", "1 DESC", "1 DESC"};
        QTest::newRow("refreshes keep a clicked column")
            << QStringList{"U", "C5", "C5", "R", "R"} << QStringList{"1 ASC", "5 ASC", "5 DESC", "5 DESC", "5 DESC"};
        // The reversal starts from the order last shown: ASC, kept by two refreshes, then DESC. If
        // a refresh reversed too, this sequence would come out differently.
        QTest::newRow("the user's listing after refreshes reverses the order on show")
            << QStringList{"U", "R", "R", "U", "R"} << QStringList{"1 ASC", "1 ASC", "1 ASC", "1 DESC", "1 DESC"};
        // The new column does not inherit DESC from column 1. The empty entry belongs to S4, which
        // produces no clause.
        QTest::newRow("a column set by the window sorts ascending at the refresh")
            << QStringList{"U", "U", "S4", "R", "R"} << QStringList{"1 ASC", "1 DESC", "", "4 ASC", "4 ASC"};
    }
    void refreshKeepsTheOrderOnShow()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, orders);
        ListOrdering ordering;
        for (int i = 0; i < steps.size(); ++i) {
            const QString step = steps.at(i);
            QString clause;
            if (step == QLatin1String("U")) {
                clause = ordering.userListing();
            } else if (step == QLatin1String("R")) {
                clause = ordering.refreshListing();
            } else if (step.startsWith(u'C')) {
                QVERIFY(ordering.columnClicked(step.mid(1).toInt()));
                clause = ordering.userListing();
            } else {
                ordering.setOrderColumn(step.mid(1).toInt());
            }
            const QString expected = orders.at(i).isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + orders.at(i);
            QCOMPARE(clause, expected);
            // Skipped after an "S" step, which shows nothing. Reading orderByClause() must not
            // advance the state either, or the next step's expected order would be wrong.
            if (!clause.isEmpty())
                QCOMPARE(ordering.orderByClause(), clause); // the order on show
        }
    }
};

QTEST_GUILESS_MAIN(TestSqlText)
#include "tst_sql_text.moc"
