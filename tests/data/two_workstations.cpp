/*
 * Races two database steps against each other on two threads and collects the outcome by round.
 * runRaces() gives each thread its own Side, and runSide() opens a connection there and meets the
 * other at a barrier before each round. The results are read after both threads have ended, so
 * they need no lock.
 */
#include "two_workstations.h"

#include "core/command_guard.h"
#include "data/connection/db_connection.h"

#include <QThread>
#include <barrier>

namespace {

struct Side
{
    const RaceStep *step = nullptr;
    QList<bool> *results = nullptr;
    QStringList errors;
};

void runSide(const QString &connectionString, int rounds, std::barrier<> &start, Side &side)
{
    std::shared_ptr<DbConnection> connection;
    try {
        connection = DbConnection::open(connectionString);
    } catch (const std::exception &e) {
        side.errors << errorText(e);
        // The other side must not wait for rounds this one will never start.
        start.arrive_and_drop();
        return;
    }
    Workstation station{connection, DbCommand(connection), {}};
    for (int round = 0; round < rounds; ++round) {
        start.arrive_and_wait();
        bool done = false;
        try {
            DbTransaction transaction(*station.connection);
            if ((*side.step)(station, round)) {
                transaction.commit();
                done = true;
            }
        } catch (const std::exception &e) {
            side.errors << QStringLiteral("round %1: %2").arg(QString::number(round), errorText(e));
        }
        // Appended after a refusal or an exception too, so a list's index stays the round number;
        // a side that never connected leaves its list empty.
        side.results->append(done);
    }
}

} // namespace

RaceOutcome runRaces(const QString &connectionString, int rounds, const RaceStep &first, const RaceStep &second)
{
    RaceOutcome outcome;
    Side sides[2] = {{&first, &outcome.first, {}}, {&second, &outcome.second, {}}};
    std::barrier<> start(2);
    std::unique_ptr<QThread> threads[2];
    for (int i = 0; i < 2; ++i) {
        threads[i].reset(QThread::create([&, i] { runSide(connectionString, rounds, start, sides[i]); }));
        threads[i]->start();
    }
    for (auto &thread : threads)
        thread->wait();
    for (const Side &side : sides)
        outcome.errors << side.errors;
    return outcome;
}
