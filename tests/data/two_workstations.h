#pragma once

#include "data/connection/db_command.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class DbConnection;

// One workstation of a race: a connection of its own, opened, used and closed on its own thread, as
// Qt SQL wants, with the command and record set its step runs on.
struct Workstation
{
    std::shared_ptr<DbConnection> connection;
    DbCommand command;
    DbRecordSet rows;
};

// One step of a round, run inside a transaction of the workstation's own; true commits it, false
// (a refusal) rolls it back.
using RaceStep = std::function<bool(Workstation &, int round)>;

struct RaceOutcome
{
    // Per round: whether each workstation's step succeeded and committed.
    QList<bool> first;
    QList<bool> second;
    // Errors thrown by a step or a commit, or a connection that did not open; none in a good run.
    QStringList errors;
};

// Two workstations on the database of connectionString run their steps round after round; both
// start each round at the same moment, so each round is a race between the two steps.
RaceOutcome runRaces(const QString &connectionString, int rounds, const RaceStep &first, const RaceStep &second);
