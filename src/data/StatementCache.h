#pragma once

#include <QHash>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <memory>
#include <unordered_map>
#include <vector>

namespace vxr {

class Database;

// One prepared statement of a connection. SQLite statements run straight on
// SQLite's own interface (the program's hot paths cost little more than the
// engine itself); PostgreSQL statements run through Qt's driver. The positions
// and declared types of the result columns never change for a statement.
class PreparedStatement
{
public:
    virtual ~PreparedStatement() = default;

    // A named placeholder (":name") takes a value until it is bound again.
    virtual void bind(const QString &placeholder, const QVariant &value) = 0;
    // Runs the statement; raises DbError.
    virtual void exec() = 0;
    // Moves to the next row; false after the last. Raises DbError.
    virtual bool next() = 0;
    virtual QVariant value(int column) const = 0;
    virtual int rowsAffected() const = 0;
    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    // The column's declared type (a number, a text, …).
    virtual QMetaType columnType(int column) const = 0;
    // Done for now: the statement lets go of its rows and is kept prepared.
    virtual void finish() = 0;
    // A transaction is about to begin: a read still running takes the rest of
    // its rows into memory and lets go of the engine, so that no statement holds
    // an old view of the database while the transaction waits for its lock.
    // Reading on gives the same rows. True when it was still reading.
    virtual bool settle() { return false; }
    // The first value a write returned (RETURNING), as a key; 0 when none.
    virtual qint64 returnedKey() const { return 0; }

    // The position of a column by name in any letter case, -1 when none.
    int column(const QString &name);

    QString sql;
    quint64 generation = 0;

private:
    bool m_columnsKnown = false;
    QHash<QString, int> m_columns; // as the engine names them, and in lower case
};

// The statements a connection has prepared, kept for the next use of the same
// text: preparing costs more than running most statements. A statement in use is
// out of the cache, so the same text may be in use twice at once.
class StatementCache
{
public:
    // A prepared statement for the text; raises DbError when it cannot be prepared.
    std::unique_ptr<PreparedStatement> take(const Database &db, const QString &sql);
    // Done with it: finished and kept, unless the connection was opened anew since.
    void giveBack(std::unique_ptr<PreparedStatement> statement);
    // Forgets every statement; the connection is about to close or change.
    void clear();

    // How many statements are out of the cache, in use.
    int inUse() const { return int(m_inUse.size()); }
    // Settles every statement in use (see PreparedStatement::settle); returns
    // how many were still reading.
    int settleInUse();

private:
    std::unordered_map<QString, std::vector<std::unique_ptr<PreparedStatement>>> m_free;
    std::vector<PreparedStatement *> m_inUse;
    int m_count = 0;
    quint64 m_generation = 1;
};

} // namespace vxr
