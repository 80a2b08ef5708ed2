#include "core/app_locale.h"
#include "goods_fixture.h"
#include "test_databases.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QtTest>

using namespace GoodsFixture;

// Two workstations on one PostgreSQL database: this suite's program with its windows open, and
// another program that sells. What the other commits reaches the open windows here by itself.
class TestTwoSeats : public QObject
{
    Q_OBJECT
    GoodsProgram p;

    static QString stockOf(const TFormGoodsList *list, int goodsId)
    {
        const int row = list->ListView->findRowById(goodsId);
        return row < 0 ? QString() : list->ListView->cellText(row, 6);
    }

private slots:
    void initTestCase() { testEnvironment(); }
    void cleanup() { p.stop(); }

    void saleOnAnotherSeatShowsInTheOpenGoodsList_data()
    {
        QTest::addColumn<int>("goodsId");
        QTest::addColumn<int>("quantity");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("part of the stock") << int(Alpha) << 2 << QStringLiteral("7") << QStringLiteral("5");
        QTest::newRow("the last piece") << int(Charlie) << 1 << QStringLiteral("1") << QStringLiteral("0");
    }
    void saleOnAnotherSeatShowsInTheOpenGoodsList()
    {
        QFETCH(int, goodsId);
        QFETCH(int, quantity);
        QFETCH(QString, before);
        QFETCH(QString, after);
        if (!engineAvailable(Engine::PostgreSql))
            QSKIP("TARVIN_TEST_PG is not set: no PostgreSQL server for this run");
        p.start(QStringLiteral("postgresql"), false);
        TFormGoodsList *list = p.openCategory(Filters);
        QVERIFY(list);
        QCOMPARE(stockOf(list, goodsId), before);
        QVERIFY(!p.w->main->statusPanel(2)->text().endsWith(
            appLocale().toString(QDate(2024, 3, 10), QLocale::ShortFormat)));

        QProcess other;
        other.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const QDate day(2024, 3, 10);
        other.start(QStringLiteral(OTHER_SEAT_SALE),
                    {p.cs, QString::number(goodsId), QString::number(quantity), day.toString(Qt::ISODate)});
        QByteArray said;
        // Starting a program and connecting may take long on a busy machine; only the delivery is timed.
        QTRY_VERIFY_WITH_TIMEOUT(
            (said += other.readAllStandardOutput()).contains("sold\n") || other.state() == QProcess::NotRunning, 30000);
        said += other.readAllStandardOutput();
        QVERIFY2(said.contains("sold\n"), said.constData());
        QElapsedTimer sinceCommit;
        sinceCommit.start();
        QTRY_COMPARE_WITH_TIMEOUT(stockOf(list, goodsId), after, 1000);
        // The status line shows the other seat's sale day, as it does after a sale here.
        QTRY_COMPARE_WITH_TIMEOUT(
            p.w->main->statusPanel(2)->text(),
            QStringLiteral("Дата последней продажи : ") + appLocale().toString(day, QLocale::ShortFormat), 1000);
        qInfo("delivered %lld ms after the other seat said it had committed", qint64(sinceCommit.elapsed()));
        QVERIFY(other.state() == QProcess::NotRunning || other.waitForFinished(10000));
        QCOMPARE(other.exitStatus(), QProcess::NormalExit);
        QCOMPARE(other.exitCode(), 0);
        QCOMPARE(p.count(QStringLiteral("SELECT remainder FROM Товар WHERE ID=") + QString::number(goodsId)),
                 after.toInt());
    }
};

QTEST_MAIN(TestTwoSeats)
#include "tst_two_seats.moc"
