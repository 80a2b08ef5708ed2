/*
 * Passes the progress of long work to one installed reporter. Tasks count themselves in g_depth as
 * they are built and destroyed, so a nested task shows nothing of its own, yet a cancellable one
 * still sees the user's cancellation.
 */
#include "progress.h"

namespace Progress {

namespace {
Reporter *g_reporter = nullptr;
int g_depth = 0; // tasks running now; only the outermost one is shown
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
    : m_text(text), m_total(qMax<qint64>(total, 0)), m_cancellable(cancellable), m_outer(g_depth == 0)
{
    ++g_depth;
    if (m_outer && g_reporter)
        g_reporter->begin(m_text, m_total, m_cancellable);
}

Task::~Task()
{
    --g_depth;
    if (m_outer && g_reporter)
        g_reporter->end();
}

void Task::setTotal(qint64 total)
{
    total = qMax<qint64>(total, 0);
    if (total == m_total)
        return;
    m_total = total;
    // A new total reaches the reporter as a further begin() with no end() before it, so a reporter
    // must accept repeated calls.
    if (m_outer && g_reporter)
        g_reporter->begin(m_text, m_total, m_cancellable);
}

bool Task::advance(qint64 done)
{
    // With a total of 50, 60 is reported as 50; with a total of 0, a positive count passes
    // unchanged.
    if (m_outer && g_reporter)
        g_reporter->advance(qBound<qint64>(0, done, m_total > 0 ? m_total : done));
    return !cancelled();
}

bool Task::cancelled() const
{
    return m_cancellable && g_reporter && g_reporter->cancelled();
}

void Task::advanceOrThrow(qint64 done)
{
    if (!advance(done))
        throw Cancelled();
}

std::function<bool(qint64, qint64)> callbackFor(Task &task)
{
    // Holds the task by reference, so the callback must not outlive it.
    return [&task](qint64 done, qint64 total) {
        task.setTotal(total);
        return task.advance(done);
    };
}

} // namespace Progress
