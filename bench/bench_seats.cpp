// Workstations selling on one PostgreSQL database: 1, 2, 4 and 8 seats, each a process of its own
// with its session connection, sell one piece at a time as the sale dialog does (one transaction a
// sale) for a few seconds. Printed per seat count: the sales per second of all seats together
// (against one seat alone, measured in the same run) and the delay from a commit on one seat to the
// arrival of its notification on each of the others (median and the slowest), measured at the
// arrival on the receiving seat's connection, before its bus delivers it.
// The server comes from TARVIN_BENCH_PG (scripts/bench-seats starts one of its own); a database
// tarvin_bench_seats is made there anew.
// Run by hand: scripts/bench-seats [seconds per seat count]

#include "core/clock.h"
#include "core/session_state.h"
#include "data/connection/db_command.h"
#include "data/connection/db_connection.h"
#include "data/connection/seat_notices.h"
#include "data/schema/schema.h"
#include "data/stock/money.h"
#include "data/stock/stock_ops.h"

#include <QCoreApplication>
#include <QDate>
#include <QProcess>
#include <QTextStream>
#include <QThread>
#include <algorithm>
#include <chrono>

namespace {

constexpr int Articles = 200;

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

qint64 nowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void serveEventsUntil(qint64 untilUs)
{
    while (nowUs() < untilUs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
}

// One seat: sells from startAt for duration, then listens a second longer for what the others sent.
// Prints "sales N" and "delays" with the delay of every notification heard, in microseconds.
int runSeat(const QString &connectionString, int seat, qint64 startAtUs, qint64 durationUs)
{
    const qint64 endAtUs = startAtUs + durationUs;
    QList<qint64> delays;
    SeatNotices::setArrivalObserver([&](const SeatNotices::Message &message) {
        const qint64 arrived = nowUs();
        if (message.sentAtUs >= startAtUs && message.sentAtUs <= endAtUs)
            delays << arrived - message.sentAtUs;
    });
    int sales = 0;
    try {
        SessionState.ConnectionString = connectionString;
        SessionState.CurrentConnection = sessionConnection(connectionString);
        DbCommand command(connectionString);
        DbRecordSet rows;
        serveEventsUntil(startAtUs);
        const QDate today = Clock::today();
        for (int k = 0; nowUs() < endAtUs; ++k) {
            const int goodsId = (seat * 37 + k * 7) % Articles + 1;
            DbTransaction transaction(*SessionState.CurrentConnection);
            QString refusal;
            if (SellGoods(command, rows, goodsId, 1, Money::fromUnits(1000000), today, &refusal)) {
                transaction.commit();
                ++sales;
            }
            QCoreApplication::processEvents();
        }
        serveEventsUntil(endAtUs + 1000000);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "seat %d: %s\n", seat, e.what());
        SessionState = SessionStateData();
        return 1;
    }
    SessionState = SessionStateData();
    out() << "sales " << sales << "\ndelays";
    for (qint64 d : delays)
        out() << ' ' << d;
    out() << '\n';
    out().flush();
    return 0;
}

struct Round
{
    int seats = 0;
    qint64 sales = 0;
    QList<qint64> delays;
    bool failed = false;
};

Round runRound(const QString &connectionString, int seats, qint64 durationUs)
{
    Round round;
    round.seats = seats;
    // Time for every seat to start and connect before the first sale.
    const qint64 startAtUs = nowUs() + 1500000;
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int i = 0; i < seats; ++i) {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--seat"), connectionString, QString::number(i), QString::number(startAtUs),
                        QString::number(durationUs)});
        processes.push_back(std::move(process));
    }
    for (auto &process : processes) {
        if (!process->waitForFinished(int(durationUs / 1000) + 60000) || process->exitCode() != 0) {
            round.failed = true;
            continue;
        }
        const QStringList lines = QString::fromLatin1(process->readAllStandardOutput()).split(u'\n');
        for (const QString &line : lines) {
            const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
            if (words.value(0) == QLatin1String("sales"))
                round.sales += words.value(1).toLongLong();
            else if (words.value(0) == QLatin1String("delays"))
                for (qsizetype w = 1; w < words.size(); ++w)
                    round.delays << words[w].toLongLong();
        }
    }
    return round;
}

void fillArticles(const QString &connectionString)
{
    DbCommand command(connectionString);
    DbTransaction transaction(command.connection());
    for (int i = 1; i <= Articles; ++i) {
        command.setCommandText(QStringLiteral("INSERT INTO [Товар] (Named, Price, [in], [out], remainder) VALUES "
                                              "('Артикул %1', 100.00, 1000000000, 0, 1000000000)")
                                   .arg(i));
        command.execute();
    }
    transaction.commit();
}

QString milliseconds(qint64 us)
{
    return QString::number(double(us) / 1000.0, 'f', 1);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("--seat"))
        return runSeat(args.value(2), args.value(3).toInt(), args.value(4).toLongLong(), args.value(5).toLongLong());

    const QString server = qEnvironmentVariable("TARVIN_BENCH_PG");
    if (server.isEmpty()) {
        std::fprintf(stderr, "TARVIN_BENCH_PG is not set: run scripts/bench-seats, which starts a server.\n");
        return 2;
    }
    const double seconds = args.size() > 1 ? args.value(1).toDouble() : 4.0;
    const qint64 durationUs = qint64(qMax(0.5, seconds) * 1e6);
    const QString cs = withDatabase(server, QStringLiteral("tarvin_bench_seats"));
    try {
        createPostgresDatabase(cs, true);
        fillArticles(cs);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    out() << "seats selling one piece a sale on one PostgreSQL database, " << seconds << " s per seat count\n";
    double oneSeatRate = 0;
    qint64 slowestAtEight = -1;
    for (int seats : {1, 2, 4, 8}) {
        Round round = runRound(cs, seats, durationUs);
        if (round.failed) {
            out() << seats << " seats: a seat failed\n";
            out().flush();
            return 1;
        }
        const double rate = double(round.sales) / (double(durationUs) / 1e6);
        if (seats == 1)
            oneSeatRate = rate;
        out() << seats << " seats: " << QString::number(rate, 'f', 0) << " sales/s in total ("
              << QString::number(oneSeatRate > 0 ? rate / oneSeatRate : 0, 'f', 2) << "x one seat)";
        if (!round.delays.isEmpty()) {
            std::sort(round.delays.begin(), round.delays.end());
            const qint64 median = round.delays[round.delays.size() / 2];
            const qint64 slowest = round.delays.last();
            out() << ", notification delay median " << milliseconds(median) << " ms, slowest " << milliseconds(slowest)
                  << " ms (" << round.delays.size() << " notifications heard)";
            if (seats == 8)
                slowestAtEight = slowest;
        }
        out() << '\n';
        out().flush();
    }
    out() << "notification delay at 8 seats, ms: " << milliseconds(slowestAtEight) << '\n';
    return 0;
}
