#pragma once

#include <QString>

class QCommandLineParser;

// tarvin-db --backup and --restore: copies of a database made and put back by hand.
void addBackupOptions(QCommandLineParser &args);
// Whether the command line asks for a copy or a restore (then it may name one more file).
bool isBackupCommand(const QCommandLineParser &args);
// Runs it; postgresConnection is the --postgres string with its driver, empty for SQLite.
// Returns the exit code: 0 done, 1 failed (the message on stderr), 2 arguments that do not fit.
int runBackupCommand(const QCommandLineParser &args, const QString &postgresConnection);
