#pragma once

#include <QString>

namespace vxr {

class Database;

// The number of rows of a large table kept beside it (VxrRowCount), so that a
// grid can know how long the whole table is without reading it. Triggers on
// the table keep it in the transaction of every insert and delete, whoever
// writes. On PostgreSQL each server process adds to a slot of its own (one of
// a few, summed on reading), so tills adding rows at the same moment seldom
// wait for one another; on SQLite writers queue anyway and one row serves.
namespace rowcounts {

// The tables whose rows are counted.
inline constexpr const char *MemberTable = "User_Info";

struct Comparison
{
    qint64 kept = 0;
    qint64 actual = 0;
    bool agrees() const { return kept == actual; }
};

// The table and the triggers, filled from the counted tables. Part of the schema.
void create(const Database &db);
// The kept number of rows of a counted table.
qint64 kept(const Database &db, const QString &table);
// The kept number beside the table's own count (which reads the table).
Comparison compare(const Database &db, const QString &table);
// Sets the kept number to the table's own count, and puts back its triggers
// where they were dropped.
void rebuild(const Database &db, const QString &table);

} // namespace rowcounts
} // namespace vxr
