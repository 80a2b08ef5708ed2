#pragma once

#include "data/postgres/store_roles.h"

#include <QList>
#include <QString>

class QTextStream;

// A login role of a workstation, as the command line names it.
struct WorkstationUser
{
    StoreRoles::Kind kind;
    QString name;
};

// tarvin-db --postgres "…" --roles [--administrator NAME]... [--clerk NAME]...: the groups of the
// store's workstations with their rights, and the login roles named, each with a password read
// from standard input in the order the command line names them (see readPassword), all in one
// transaction. Returns the tool's exit code; throws DbError for what the server refused.
int setUpStoreRoles(const QString &connectionString, const QList<WorkstationUser> &users, QTextStream &out,
                    QTextStream &err);
