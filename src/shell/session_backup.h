#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <atomic>
#include <memory>

class QThread;
class TFMainPro;

// The copy of the day of a SQLite database: made after the first login of the day on a thread of
// its own, so the session starts at once and goes on whatever the copy does. The fourth status
// panel shows how far it is, then when the last good copy was made.
class SessionBackup : public QObject
{
    Q_OBJECT
public:
    explicit SessionBackup(TFMainPro *main);
    // A copy still running is stopped (nothing of it stays) and waited for.
    ~SessionBackup() override;

    // After a login: for a SQLite database, today's copy unless there is one already.
    // Never throws; a failure is told in the panel and in a message.
    void sessionStarted(const QString &connectionString);
    // A copy runs, or what it came to is not shown yet.
    bool busy() const { return m_busy; }

signals:
    // Today's copy is there, or was found not needed, failed or stopped.
    void finished();

private:
    void start(const QString &databaseFile, const QString &folder);
    void showProgress(int percent);
    void showDone(const QString &databaseFile, const QString &folder);
    void showFailure(const QString &databaseFile, const QString &folder, const QString &reason);
    void showText(const QString &text, const QString &tip = {});
    void stop();

    TFMainPro *m_main;
    std::unique_ptr<QThread> m_thread;
    std::shared_ptr<std::atomic<bool>> m_cancel;
    bool m_busy = false;
};
