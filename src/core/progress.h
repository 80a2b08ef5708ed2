#pragma once

#include <QString>
#include <QtGlobal>
#include <exception>
#include <functional>

// Long work (a large catalogue, a check of the stock, a clearing, a long printed list) tells how far
// it has come and asks whether the user wants it stopped. The program installs a progress dialog at
// start-up, tarvin-db a line on the terminal; without one nothing is shown and nothing cancels.
namespace Progress {

class Reporter
{
public:
    virtual ~Reporter() = default;
    // Work of total steps begins (total 0: how much is not known). Work that cannot stop without
    // leaving something half-done is begun with cancellable false.
    virtual void begin(const QString &text, qint64 total, bool cancellable) = 0;
    virtual void advance(qint64 done) = 0;
    // Whether the user asked to stop the work begun last.
    virtual bool cancelled() = 0;
    virtual void end() = 0;
};

// The reporter stays owned by the caller; nullptr restores the silent default.
void setReporter(Reporter *reporter);
Reporter *reporter();

// Thrown by work that stops because the user cancelled it, once it has undone what it did. The command
// guard ends the handler without a box: the user knows why it stopped.
class Cancelled : public std::exception
{
public:
    const char *what() const noexcept override { return "cancelled"; }
};

// One piece of long work, from its construction to its destruction. A task begun while another runs
// shows nothing of its own (the outer one goes on showing) but still hears a cancel.
class Task
{
public:
    Task(const QString &text, qint64 total, bool cancellable = true);
    ~Task();
    Task(const Task &) = delete;
    Task &operator=(const Task &) = delete;

    // The total becomes known, or changes.
    void setTotal(qint64 total);
    qint64 total() const { return m_total; }
    // Tells done steps of total; false when the user asked to stop (never for work that cannot stop).
    bool advance(qint64 done);
    bool cancelled() const;
    // Throws Cancelled when the user asked to stop.
    void advanceOrThrow(qint64 done);

private:
    QString m_text;
    qint64 m_total = 0;
    bool m_cancellable = true;
    bool m_outer = false;
};

// The plain callback a helper takes for its progress (the backup of a SQLite file calls it with the
// bytes done and their total): it reports to task and answers false when the user asked to stop.
// The task must outlive the callback's use.
std::function<bool(qint64 done, qint64 total)> callbackFor(Task &task);

} // namespace Progress
