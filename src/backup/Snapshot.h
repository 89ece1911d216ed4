#pragma once

#include <QMap>
#include <QString>

namespace vxr {

class Database;

// What a database held at one moment: its schema version and the number of rows
// of each of the program's tables. A backup is proven against the snapshot taken
// in the same read transaction as the copy.
struct Snapshot
{
    int schemaVersion = 0;
    QMap<QString, qint64> rows; // by table name as the schema writes it

    // What differs from the expected snapshot, in the operator's words; empty
    // when nothing does.
    QString differenceFrom(const Snapshot &expected) const;
};

// The snapshot of the database as the connection's current transaction sees it.
// Throws DbError.
Snapshot snapshotOf(const Database &db);

} // namespace vxr
