#include "clock.h"

#include <QMutex>

namespace Clock {

namespace {
QMutex g_mutex;
QDateTime g_fixed; // guarded by g_mutex: the copy of the day reads the clock on its own thread
} // namespace

QDateTime now()
{
    {
        QMutexLocker lock(&g_mutex);
        if (g_fixed.isValid())
            return g_fixed;
    }
    return QDateTime::currentDateTime();
}

QDate today()
{
    return now().date();
}

void setNow(const QDateTime &moment)
{
    QMutexLocker lock(&g_mutex);
    g_fixed = moment;
}

} // namespace Clock
