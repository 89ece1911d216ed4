#include "Clock.h"

#include <QElapsedTimer>

namespace vxr {

QDateTime SystemClock::now() const
{
    const QDateTime local = QDateTime::currentDateTime();
    // Whole seconds: what the database keeps and the receipt prints.
    return QDateTime(local.date(),
                     QTime(local.time().hour(), local.time().minute(), local.time().second()));
}

qint64 Clock::steadyMsecs() const
{
    static const QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return started.elapsed();
}

} // namespace vxr
