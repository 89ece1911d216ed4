/*
 * Renders the address as user@host:port/database, with localhost for an empty host, and drops the
 * user, port or database when unset.
 */
#include "ServerAddress.h"

namespace vxr {

QString ServerAddress::describe() const
{
    QString text;
    if (!user.isEmpty())
        text += user + QLatin1Char('@');
    text += host.isEmpty() ? QStringLiteral("localhost") : host;
    if (port > 0)
        text += QLatin1Char(':') + QString::number(port);
    if (!database.isEmpty())
        text += QLatin1Char('/') + database;
    return text;
}

} // namespace vxr
