#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

// A PostgreSQL server of one suite's own, which the suite may stop and start again (the shared test
// server serves other suites meanwhile): loopback only, a free port, in a temporary folder, without
// fsync; under root it runs as the postgres user. Without PostgreSQL's programs on the machine it
// does not start and failure() says why.
class PrivatePostgres
{
public:
    PrivatePostgres();
    ~PrivatePostgres();
    PrivatePostgres(const PrivatePostgres &) = delete;
    PrivatePostgres &operator=(const PrivatePostgres &) = delete;

    bool isRunning() const { return m_running; }
    QString failure() const { return m_failure; }
    // The connection string for a database of this server (the superuser "tarvin").
    QString connectionString(const QString &database) const;

    // "fast" ends every session with a message to its client; "immediate" drops them as a crash does.
    bool stop(const QString &mode);
    bool start();

private:
    bool runTool(const QString &tool, const QStringList &arguments, QString *output = nullptr);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_bin;
    QString m_password;
    int m_port = 0;
    bool m_running = false;
    QString m_failure;
};
