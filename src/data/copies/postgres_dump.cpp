#include "postgres_dump.h"

#include "data/connection/connection_string.h"
#include "data/connection/db_error.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {

constexpr int PollMs = 200;

// A passfile field: ':' and '\' are escaped (libpq's format).
QString passfileField(QString text)
{
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char(':'), QLatin1String("\\:"));
    return text;
}

QString processText(QProcess &process)
{
    return maskSecrets(QString::fromLocal8Bit(process.readAllStandardError()).trimmed());
}

} // namespace

QString pgDumpProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("pg_dump"));
}

void dumpPostgresDatabase(const QString &connectionString, const QString &destination, const ProgressCallback &progress)
{
    const QString program = pgDumpProgram();
    if (program.isEmpty())
        throw DbError(QStringLiteral("Программа pg_dump не установлена, копию базы PostgreSQL сделать нечем. "
                                     "Установите клиент PostgreSQL (в Debian: apt-get install postgresql-client) и "
                                     "повторите."));
    const ConnectionTarget target = resolveConnectionString(connectionString);
    if (target.engine != Engine::PostgreSql)
        throw DbError(QStringLiteral("Строка подключения ведёт не к базе PostgreSQL."));

    const QString file = QFileInfo(destination).absoluteFilePath();
    if (QFileInfo::exists(file))
        throw DbError(QStringLiteral("Файл %1 уже существует: укажите для копии новый файл.").arg(file));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"PGSERVICE", "PGOPTIONS"})
        env.remove(QLatin1String(name));
    // A password of the string goes in a passfile of its own, which PGPASSWORD would win over. Without
    // one, pg_dump looks where libpq looks by itself (PGPASSWORD, PGPASSFILE, ~/.pgpass), as every
    // connection of the program does: then no password needs to be on anybody's command line.
    QTemporaryFile passfile; // readable by its owner only
    if (!target.password.isEmpty()) {
        if (!passfile.open())
            throw DbError(QStringLiteral("Не удалось создать временный файл для пароля."));
        passfile.write((QStringLiteral("*:*:*:*:") + passfileField(target.password) + QLatin1Char('\n')).toUtf8());
        passfile.flush();
        env.remove(QStringLiteral("PGPASSWORD"));
        env.insert(QStringLiteral("PGPASSFILE"), passfile.fileName());
    }
    env.insert(QStringLiteral("PGDATABASE"), target.database);
    if (!target.host.isEmpty())
        env.insert(QStringLiteral("PGHOST"), target.host);
    if (target.port > 0)
        env.insert(QStringLiteral("PGPORT"), QString::number(target.port));
    if (!target.user.isEmpty())
        env.insert(QStringLiteral("PGUSER"), target.user);
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10"));

    // Absolute, so no file name is ever read as an option.
    const QString partial = file + QStringLiteral(".partial");
    QFile::remove(partial);
    QProcess dump;
    dump.setProcessEnvironment(env);
    dump.setStandardOutputFile(QProcess::nullDevice());
    dump.start(program, {QStringLiteral("--format=custom"), QStringLiteral("--no-password"),
                         QStringLiteral("--file=") + partial});
    if (!dump.waitForStarted())
        throw DbError(QStringLiteral("Не удалось запустить pg_dump."), dump.errorString());
    while (!dump.waitForFinished(PollMs)) {
        if (progress && !progress(QFileInfo(partial).size(), 0)) {
            dump.kill();
            dump.waitForFinished();
            QFile::remove(partial);
            throw DbError(QStringLiteral("Копирование базы прервано; файл %1 не записан.").arg(destination));
        }
    }
    if (dump.exitStatus() != QProcess::NormalExit || dump.exitCode() != 0) {
        const QString text = processText(dump);
        QFile::remove(partial);
        throw DbError(QStringLiteral("pg_dump не сделал копию базы %1.").arg(target.description), text);
    }

    // The dump must read back: its table of contents lists without an error.
    const QString restore = QStandardPaths::findExecutable(QStringLiteral("pg_restore"));
    if (!restore.isEmpty()) {
        QProcess list;
        list.setStandardOutputFile(QProcess::nullDevice());
        list.start(restore, {QStringLiteral("--list"), partial});
        if (!list.waitForFinished(60000) || list.exitStatus() != QProcess::NormalExit || list.exitCode() != 0) {
            const QString text = processText(list);
            QFile::remove(partial);
            throw DbError(QStringLiteral("Копия базы %1 не читается программой pg_restore.").arg(target.description),
                          text);
        }
    }
    // rename() puts nothing over a file that appeared meanwhile.
    if (!QFile::rename(partial, file)) {
        QFile::remove(partial);
        throw DbError(QStringLiteral("Не удалось записать копию базы в файл %1.").arg(file));
    }
}
