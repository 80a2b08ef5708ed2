/*
 * Passes the steps of long work from Task objects to one installed reporter. A per-thread depth
 * counter marks the first task as the outer one, and only that task calls begin, advance and end.
 * Tasks must therefore end in reverse order of their start, as scoped objects do.
 */
#include "progress.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>

namespace Progress {

namespace {
std::atomic<Reporter *> g_reporter = nullptr;
thread_local int t_depth = 0; // tasks running now on this thread; only the outermost one is shown

// The reporter shows on the program's main thread: work on a thread of its own is not shown.
Reporter *shownReporter()
{
    const QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread())
        return nullptr;
    return g_reporter;
}
} // namespace

void setReporter(Reporter *reporter)
{
    g_reporter = reporter;
}

Reporter *reporter()
{
    return g_reporter;
}

Task::Task(const QString &text, qint64 total, bool cancellable)
    : m_text(text), m_total(qMax<qint64>(total, 0)), m_cancellable(cancellable), m_outer(t_depth == 0)
{
    ++t_depth;
    if (Reporter *shown = shownReporter(); m_outer && shown)
        shown->begin(m_text, m_total, m_cancellable);
}

Task::~Task()
{
    --t_depth;
    if (Reporter *shown = shownReporter(); m_outer && shown)
        shown->end();
}

void Task::setTotal(qint64 total)
{
    total = qMax<qint64>(total, 0);
    if (total == m_total)
        return;
    // A changed total is told by calling begin again, so a reporter must accept several begins
    // before one end.
    m_total = total;
    if (Reporter *shown = shownReporter(); m_outer && shown)
        shown->begin(m_text, m_total, m_cancellable);
}

bool Task::advance(qint64 done)
{
    // With a total of 100, 120 done steps are shown as 100; with total 0 there is no upper limit.
    if (Reporter *shown = shownReporter(); m_outer && shown)
        shown->advance(qBound<qint64>(0, done, m_total > 0 ? m_total : done));
    return !cancelled();
}

bool Task::cancelled() const
{
    // m_outer is not asked here, which lets an inner task hear the cancel too.
    Reporter *shown = shownReporter();
    return m_cancellable && shown && shown->cancelled();
}

void Task::advanceOrThrow(qint64 done)
{
    if (!advance(done))
        throw Cancelled();
}

std::function<bool(qint64, qint64)> callbackFor(Task &task)
{
    return [&task](qint64 done, qint64 total) {
        task.setTotal(total);
        return task.advance(done);
    };
}

} // namespace Progress
