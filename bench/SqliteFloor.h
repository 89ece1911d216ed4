#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace vxr {
class Database;
}

// The same statements the program runs, straight through SQLite's C API on the
// program's own connection: prepared once, bound, stepped, reset. What this
// takes is the floor the engine allows; the program's services are measured
// against it.
class SqliteFloor
{
public:
    explicit SqliteFloor(const vxr::Database &db);
    ~SqliteFloor();

    // A statement kept for the whole run.
    class Statement
    {
    public:
        Statement(sqlite3 *db, const QString &sql);
        ~Statement();
        Statement &bind(int index, const QVariant &value);
        // The position of a named placeholder, 0 when the statement has none.
        int parameterIndex(const QString &placeholder) const;
        // Steps through every row, reading each column as text; returns the rows.
        int readAll();
        // The same, keeping the first column of each row (the keys a write returns).
        QList<qint64> readKeys();
        // Steps once; true while there is a row.
        bool step();
        qint64 integer(int column);
        void reset();

    private:
        sqlite3 *m_db;
        sqlite3_stmt *m_stmt = nullptr;
    };

    Statement &prepare(const QString &sql);

    // What the keys returned by the writes of one turn (a preparation and its
    // call) became when the floor ran the same writes: recorded key → new key.
    using Keys = std::map<qint64, qint64>;

    // The statements one call of a service ran, recorded with their values and
    // run again straight on the C API. A value that is a key a write of the same
    // turn returned when recorded (a new OrderID, SaleID) stands for the key the
    // same write returns when run again, so a line added and deleted again is
    // the new line; every other value is bound as it was recorded.
    class Script
    {
    public:
        void add(Statement *statement, const QList<std::pair<QString, QVariant>> &bindings,
                 bool transactionControl, const QString &sql, qint64 returnedKey);
        // Runs every statement, reading every row.
        void run(SqliteFloor &floor, Keys &keys);
        bool isEmpty() const { return m_steps.empty(); }

    private:
        struct Step
        {
            Statement *statement = nullptr; // null: transaction control, run as text
            QString sql;
            QList<std::pair<int, QVariant>> bindings; // by position
            qint64 recordedKey = 0; // the key the write returned when recorded
        };
        std::vector<Step> m_steps;
    };

    // Records what the call runs on the connection, and prepares it for replay.
    // The call alone is timed (microseconds into elapsed, when given); preparing
    // the floor's statements afterwards is not.
    Script record(vxr::Database &db, const std::function<void()> &call, double *elapsed = nullptr);

private:
    friend class Script;
    void exec(const QString &sql);
    sqlite3 *handle() const { return m_db; }

    sqlite3 *m_db = nullptr;
    std::vector<std::unique_ptr<Statement>> m_statements;
    std::map<QString, Statement *> m_bySql;
    qint64 m_marksWritten = 0; // posting marks written by replays
};
