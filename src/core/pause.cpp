/*
 * Runs pending Qt events, once or repeatedly until a scaled deadline passes. Both ways ask
 * pendingEvents for their flags, so a hold taken halfway through a pause counts from the next
 * round. Holds are counted, so overlapping ones block input until the last is gone.
 */
#include "pause.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <atomic>
#include <optional>

namespace {
std::optional<double> g_scale;
// Atomic: a transaction may be open on a connection of another thread.
std::atomic<int> g_inputHolds = 0;

double scaleFromEnvironment()
{
    bool ok = false;
    const double factor = qEnvironmentVariable("TARVIN_PAUSE_SCALE").toDouble(&ok);
    return ok && factor >= 0 ? factor : 1.0;
}

// The one place that decides which pending events may run now.
QEventLoop::ProcessEventsFlags pendingEvents()
{
    return g_inputHolds > 0 ? QEventLoop::ExcludeUserInputEvents : QEventLoop::AllEvents;
}
} // namespace

UserInputHold::UserInputHold()
{
    ++g_inputHolds;
}

UserInputHold::~UserInputHold()
{
    --g_inputHolds;
}

void setPauseScale(double factor)
{
    g_scale = factor < 0 ? 0 : factor;
}

double pauseScale()
{
    // Read on first use only; a factor set earlier by setPauseScale wins over the environment.
    if (!g_scale)
        g_scale = scaleFromEnvironment();
    return *g_scale;
}

void processPendingEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(pendingEvents());
}

void pauseWithEvents(int ms)
{
    processPendingEvents();
    // 300 ms at factor 0.5 waits 150; a result of 0 ends after the one round above.
    const int scaled = int(ms * pauseScale());
    if (scaled <= 0)
        return;
    QDeadlineTimer deadline(scaled);
    while (!deadline.hasExpired()) {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(pendingEvents(), int(qMax<qint64>(1, deadline.remainingTime())));
        QThread::msleep(5);
    }
    processPendingEvents();
}
