#pragma once

#include <QString>

namespace vxr {

class Clock;

// Who works on a connection, as the audit trail names them: the operator signed
// in at this till and the till itself. Set at sign-in; before that the trail
// names nobody.
struct Actor
{
    qint64 adminId = 0;
    QString adminName;
    QString till; // the till's host name
    // The till's clock; the database's own "now" when not set.
    const Clock *clock = nullptr;

    // This computer's host name, as the trail shows the till.
    static QString thisTill();
};

} // namespace vxr
