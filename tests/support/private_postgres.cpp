/*
 * Builds a throwaway PostgreSQL cluster in a temporary folder and drives it with the installed
 * initdb and pg_ctl. The constructor does it in a fixed order: find the programs, make the folder
 * and password, create the cluster, pick a port, start. The first step that fails leaves its
 * reason in m_failure and ends the setup. Folder, password and port are then kept for the object's
 * life, so a stop and a later start bring back the same data under the same connection string.
 */
#include "private_postgres.h"

#include "data/connection/connection_string.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QUuid>
#include <QVersionNumber>
#ifdef Q_OS_UNIX
#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

// Versions are compared as numbers, since as text "9.6" would rank above "16". A folder whose name
// does not start with a number gives a null version, which is not greater than the null
// bestVersion, so it is passed over. Empty when no folder holds bin/pg_ctl.
QString newestPostgresBin()
{
    const QDir root(QStringLiteral("/usr/lib/postgresql"));
    QString best;
    QVersionNumber bestVersion;
    for (const QString &version : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QVersionNumber v = QVersionNumber::fromString(version);
        if (QFile::exists(root.filePath(version + QStringLiteral("/bin/pg_ctl"))) && v > bestVersion) {
            bestVersion = v;
            best = root.filePath(version + QStringLiteral("/bin"));
        }
    }
    return best;
}

#ifdef Q_OS_UNIX
// The zeroed address asks for port 0, for which the system picks a free one; getsockname then
// tells which. Returns 0 if either call fails.
int freePort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(s);
    return port;
}

bool underRoot()
{
    return ::geteuid() == 0;
}

// PostgreSQL refuses to run as root: its files belong to the postgres user then.
bool handToPostgresUser(const QString &path)
{
    const passwd *user = ::getpwnam("postgres");
    return user && ::chown(QFile::encodeName(path).constData(), user->pw_uid, user->pw_gid) == 0;
}
#else
int freePort()
{
    return 0;
}

bool underRoot()
{
    return false;
}

// Not reached on these platforms, because underRoot() is false there.
bool handToPostgresUser(const QString &)
{
    return false;
}
#endif

} // namespace

PrivatePostgres::PrivatePostgres()
{
    m_bin = newestPostgresBin();
    if (m_bin.isEmpty()) {
        m_failure = QStringLiteral("PostgreSQL's programs are not installed (/usr/lib/postgresql/*/bin)");
        return;
    }
    m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tarvin-pg-private.XXXXXX"));
    m_password = QUuid::createUuid().toString(QUuid::Id128);
    const QString pwfile = m_dir->filePath(QStringLiteral("pwfile"));
    {
        // The inner scope closes the file, and so writes out the password, before initdb reads it.
        QFile file(pwfile);
        if (!file.open(QIODevice::WriteOnly)) {
            m_failure = QStringLiteral("cannot write ") + pwfile;
            return;
        }
        file.write(m_password.toLatin1() + '\n');
    }
    // The temporary folder is open to its owner only, so the postgres user must own it to create
    // the data, log and socket in it. The password file was written by root and is handed over
    // separately, as chown does not reach into the folder.
    if (underRoot() && (!handToPostgresUser(m_dir->path()) || !handToPostgresUser(pwfile))) {
        m_failure = QStringLiteral("no postgres user to run the server as");
        return;
    }
    QString output;
    if (!runTool(QStringLiteral("initdb"),
                 {QStringLiteral("-D"), m_dir->filePath(QStringLiteral("data")), QStringLiteral("-U"),
                  QStringLiteral("tarvin"), QStringLiteral("--pwfile=") + pwfile,
                  QStringLiteral("--auth=scram-sha-256"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                  QStringLiteral("--locale=C.UTF-8"), QStringLiteral("--no-sync")},
                 &output)) {
        m_failure = QStringLiteral("initdb failed: ") + output;
        return;
    }
    QFile::remove(pwfile);
    m_port = freePort();
    if (!start())
        m_failure = QStringLiteral("the server did not start");
}

// Runs before m_dir is destroyed, so the server is down when its folder is deleted.
PrivatePostgres::~PrivatePostgres()
{
    if (m_running)
        stop(QStringLiteral("immediate"));
}

QString PrivatePostgres::connectionString(const QString &database) const
{
    ConnectionString cs;
    cs.set(QStringLiteral("Driver"), QStringLiteral("PostgreSQL Unicode"));
    cs.set(QStringLiteral("Server"), QStringLiteral("127.0.0.1"));
    cs.set(QStringLiteral("Port"), QString::number(m_port));
    cs.set(QStringLiteral("Database"), database);
    cs.set(QStringLiteral("UID"), QStringLiteral("tarvin"));
    cs.set(QStringLiteral("PWD"), m_password);
    return cs.toString();
}

// With -w pg_ctl returns only when the server is ready or has failed. The socket goes into the
// private folder, away from the system's own directory. Even with fsync off, commits survive an
// "immediate" stop, since the operating system still holds what the server wrote.
bool PrivatePostgres::start()
{
    const QString options = QStringLiteral("-c listen_addresses=127.0.0.1 -c port=%1 -c unix_socket_directories=%2 "
                                           "-c fsync=off -c full_page_writes=off")
                                .arg(QString::number(m_port), m_dir->path());
    QString output;
    m_running = runTool(QStringLiteral("pg_ctl"),
                        {QStringLiteral("-D"), m_dir->filePath(QStringLiteral("data")), QStringLiteral("-l"),
                         m_dir->filePath(QStringLiteral("server.log")), QStringLiteral("-w"), QStringLiteral("-s"),
                         QStringLiteral("-o"), options, QStringLiteral("start")},
                        &output);
    if (!m_running)
        qWarning("pg_ctl start: %s", qPrintable(output));
    return m_running;
}

// Waits for the shutdown, so start() may follow directly. After a failure m_running stays true and
// the destructor tries once more.
bool PrivatePostgres::stop(const QString &mode)
{
    QString output;
    const bool stopped = runTool(QStringLiteral("pg_ctl"),
                                 {QStringLiteral("-D"), m_dir->filePath(QStringLiteral("data")), QStringLiteral("-m"),
                                  mode, QStringLiteral("-w"), QStringLiteral("-s"), QStringLiteral("stop")},
                                 &output);
    if (stopped)
        m_running = false;
    else
        qWarning("pg_ctl stop: %s", qPrintable(output));
    return stopped;
}

// True only if the tool ended by itself with code 0 within two minutes; a tool that cannot be
// started also gives false. Errors and normal output arrive together in output. The "--" keeps
// runuser from taking the tool's own options, such as -D, for its own.
bool PrivatePostgres::runTool(const QString &tool, const QStringList &arguments, QString *output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    const QString program = m_bin + u'/' + tool;
    if (underRoot())
        process.start(QStringLiteral("runuser"),
                      QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), program} +
                          arguments);
    else
        process.start(program, arguments);
    const bool finished = process.waitForFinished(120000);
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}
