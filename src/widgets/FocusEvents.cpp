#include "FocusEvents.h"

#include <QCoreApplication>
#include <QList>

namespace vxr {

bool afterWidgetHandles(QObject *watched, QEvent *event, const std::function<void()> &then)
{
    // The event passes the filters again on its way; this time it goes through.
    static QList<const QEvent *> passing;
    if (passing.contains(event))
        return false;
    passing.append(event);
    QCoreApplication::sendEvent(watched, event);
    passing.removeOne(event);
    then();
    return true;
}

} // namespace vxr
