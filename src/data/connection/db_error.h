#pragma once

#include "core/tarvin_error.h"

#include <QString>

// A failure of the database or of the connection to it. The message is Russian and carries the
// driver's own text, so the error box says what the database said; a password from a connection
// string never appears in it.
class DbError : public TarvinError
{
public:
    // driverText is what the driver reported; statement is the text that failed, if any (kept for
    // diagnostics, never part of message()).
    explicit DbError(const QString &message, const QString &driverText = {}, const QString &statement = {});

    // A value beyond what its column holds, as either engine reports it (PostgreSQL's SQLSTATE
    // 22003, SQLite's checks named int32): a plain message instead of the driver's words, which
    // stay in driverText().
    enum class Range { WholeNumber, Amount };
    static DbError outOfRange(Range range, const QString &driverText, const QString &statement);

    // The connection to the database server broke during the statement (or was broken before it
    // and could not be made again): the action is not done and nothing of it was written.
    static DbError connectionLost(const QString &driverText, const QString &statement = {});
    // The server could not be reached again for the next action.
    static DbError stillUnreachable(const QString &description, const QString &driverText);
    bool isConnectionLost() const { return m_connectionLost; }
    // The connection broke while COMMIT was on its way: the server may have committed before its answer
    // was lost, so nobody here knows. The message is connectionLost's; a caller that can find out what
    // became of its work (the sale, by its token) asks isCommitUnanswered().
    static DbError commitUnanswered(const QString &driverText);
    bool isCommitUnanswered() const { return m_commitUnanswered; }

    QString driverText() const { return m_driverText; }
    QString statement() const { return m_statement; }

private:
    struct PlainMessage
    {
    };
    DbError(PlainMessage, const QString &message, const QString &driverText, const QString &statement);

    QString m_driverText;
    QString m_statement;
    bool m_connectionLost = false;
    bool m_commitUnanswered = false;
};

// The text with every secret of a connection string replaced by "***": the values of PWD=,
// Password= and password= (key=value or libpq style). Applied to every text an error carries.
QString maskSecrets(const QString &text);
