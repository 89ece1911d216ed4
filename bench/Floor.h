#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace vxr {
class Database;
}

// The same statements the program runs, straight through the engine's own C
// interface on the program's own connection: each text prepared once, its
// values bound, every row read. What this takes is the floor the engine
// allows; the program's services are measured against it. The engines differ
// only in their statements (SqliteFloor, ServerFloor).
class Floor
{
public:
    virtual ~Floor();

    // A statement kept for the whole run.
    class Statement
    {
    public:
        virtual ~Statement() = default;
        virtual void bind(int index, const QVariant &value) = 0;
        // The position of a named placeholder, 0 when the statement has none.
        virtual int parameterIndex(const QString &placeholder) const = 0;
        // Runs it, reading every column of every row; returns the rows. The
        // values bound are let go.
        virtual int readAll() = 0;
        // The same, keeping the first column of each row (the keys a write returns).
        virtual QList<qint64> readKeys() = 0;
    };

    // What the keys returned by the writes of one turn (a preparation and its
    // call) became when the floor ran the same writes: recorded key → new key.
    using Keys = std::map<qint64, qint64>;

    // The statements one call of a service ran, recorded with their values and
    // run again straight on the engine. A value that is a key a write of the
    // same turn returned when recorded (a new OrderID, SaleID) stands for the
    // key the same write returns when run again, so a line added and deleted
    // again is the new line; every other value is bound as it was recorded.
    class Script
    {
    public:
        void add(Statement *statement, const QList<std::pair<QString, QVariant>> &bindings,
                 const QString &sql, qint64 returnedKey);
        // Runs every statement, reading every row.
        void run(Floor &floor, Keys &keys);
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

protected:
    // A new statement of the engine for the text.
    virtual std::unique_ptr<Statement> prepare(const QString &sql) = 0;
    // Runs transaction control as plain text.
    virtual void exec(const QString &sql) = 0;

private:
    std::vector<std::unique_ptr<Statement>> m_statements;
    std::map<QString, Statement *> m_bySql;
    qint64 m_marksWritten = 0; // posting marks written by replays
};
