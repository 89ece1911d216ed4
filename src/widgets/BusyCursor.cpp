/*
 * Makes database waits show the busy cursor, set when a wait begins and restored when it ends.
 */
#include "BusyCursor.h"

#include "data/Database.h"

#include <QCursor>
#include <QGuiApplication>

namespace vxr {

void showBusyWhileWaiting(Database &db)
{
    db.setWaitHook([](bool waiting) {
        if (waiting)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        else
            QGuiApplication::restoreOverrideCursor();
    });
}

} // namespace vxr
