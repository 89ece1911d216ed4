#pragma once

#include "UserError.h"

#include <utility>

namespace vxr {

// What went wrong with the database, as far as the program can tell; it decides
// what the operator is told and whether the next step may try again.
enum class DbFault {
    Failed, // a statement was refused
    Busy, // another till held the database longer than the program waits
    Damaged, // the database file is damaged (or is no database at all)
    Unreachable, // the server or the file cannot be reached just now
    CommitUnknown, // the connection went while a commit was on its way
    DiskFull,
    ReadOnly, // the file may be read but not written
};

// A statement the database refused, or a connection that failed. The message is
// the program's own; the detail is the database's own text, when it said one.
class DbError : public UserError
{
public:
    explicit DbError(const QString &message, DbFault fault = DbFault::Failed,
                     const QString &detail = {}, QString nativeCode = {})
        : UserError(message, detail), m_fault(fault), m_nativeCode(std::move(nativeCode))
    { }
    DbFault fault() const { return m_fault; }
    // The connection was lost on the way: the next database step reconnects.
    bool connectionLost() const
    {
        return m_fault == DbFault::Unreachable || m_fault == DbFault::CommitUnknown;
    }
    // The engine's own code of the failure: SQLite's extended result code as a
    // number, PostgreSQL's SQLSTATE; empty when the program raised it itself.
    const QString &nativeCode() const { return m_nativeCode; }

private:
    DbFault m_fault;
    QString m_nativeCode;
};

} // namespace vxr
