#pragma once

#include <QStringList>

class QTextStream;

// tarvin-db --postgres "…" --roles [--administrator NAME]... [--clerk NAME]...: the groups of the
// store's workstations with their rights, and the login roles named, each with a password read
// from standard input (see readPassword), all in one transaction. Returns the tool's exit code;
// throws DbError for what the server refused.
int setUpStoreRoles(const QString &connectionString, const QStringList &administrators, const QStringList &clerks,
                    QTextStream &out, QTextStream &err);
