#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QThread;
struct StockDisagreement;
template <typename T> class QList;

// At an administrator's login: the check of the stock counters, and when some disagree with the
// movements, the question whether to repair them (how many, a few examples). A check that cannot run
// or is cancelled says nothing; the login goes on either way. It reads and writes on a command of its
// own on the session's connection; every message comes after the repair's transaction has ended.
void OfferStockRepairAtLogin();

// The question and the repair for what a check found, on the session's connection.
void OfferStockRepair(const QList<StockDisagreement> &found);

// The check at an administrator's login, on a thread and a connection of its own: the main window is
// usable at once, and the question comes when the check is done (over a large catalogue it takes
// seconds). A check of a session that has ended meanwhile is dropped.
class StockCheckAtLogin : public QObject
{
    Q_OBJECT
public:
    explicit StockCheckAtLogin(QObject *parent = nullptr);
    ~StockCheckAtLogin() override;

    void start(const QString &connectionString);
    // Waits for a check that still runs and forgets its outcome (the session ends).
    void stop();
    // A check runs, or its outcome waits to be told.
    bool busy() const { return m_thread != nullptr; }

signals:
    // The check is over and its question, if any, answered.
    void finished();

private:
    struct Outcome;
    void checked(const std::shared_ptr<Outcome> &outcome);

    std::unique_ptr<QThread> m_thread;
    QString m_connectionString;
    int m_generation = 0;
};
