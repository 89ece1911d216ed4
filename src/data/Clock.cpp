#include "Clock.h"

namespace vxr {

QDateTime SystemClock::now() const
{
    const QDateTime local = QDateTime::currentDateTime();
    // Whole seconds: what the database keeps and the receipt prints.
    return QDateTime(local.date(),
                     QTime(local.time().hour(), local.time().minute(), local.time().second()));
}

} // namespace vxr
