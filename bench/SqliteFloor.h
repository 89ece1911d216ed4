#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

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
        // Steps through every row, reading each column as text; returns the rows.
        int readAll();
        // Steps once; true while there is a row.
        bool step();
        qint64 integer(int column);
        void reset();

    private:
        sqlite3 *m_db;
        sqlite3_stmt *m_stmt = nullptr;
    };

    Statement &prepare(const QString &sql);
    void exec(const QString &sql);
    sqlite3 *handle() const { return m_db; }

private:
    sqlite3 *m_db = nullptr;
    std::vector<std::unique_ptr<Statement>> m_statements;
};
