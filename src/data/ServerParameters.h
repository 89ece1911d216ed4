#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace vxr {

// What a statement written with named placeholders becomes when it goes to
// PostgreSQL straight through libpq rather than through Qt's driver.

// The statement with its named placeholders as PostgreSQL's numbered ones
// ($1, $2, …), and the names in number order. Quoted texts and names, and
// casts (::), are left as they are.
QString numberedPlaceholders(const QString &sql, QStringList *names);

// A bound value as PostgreSQL's text form; the server reads it as the type its
// place in the statement asks for, as it does for a prepared statement's. No
// value for a null. Raises DbError for values that travel in no text form here
// (bytes, and dates, which the dialect sends as text already).
std::optional<QByteArray> serverText(const QVariant &value);

} // namespace vxr
