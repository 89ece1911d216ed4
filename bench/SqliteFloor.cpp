#include "SqliteFloor.h"

#include "data/Database.h"

#include <QSqlDriver>

#include <sqlite3.h>
#include <stdexcept>

using namespace vxr;

SqliteFloor::SqliteFloor(const Database &db)
{
    const QVariant handle = db.connection().driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw std::runtime_error("the floor runs on an SQLite connection");
    m_db = *static_cast<sqlite3 *const *>(handle.constData());
}

SqliteFloor::~SqliteFloor() = default;

SqliteFloor::Statement &SqliteFloor::prepare(const QString &sql)
{
    m_statements.push_back(std::make_unique<Statement>(m_db, sql));
    return *m_statements.back();
}

void SqliteFloor::exec(const QString &sql)
{
    char *error = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "sqlite3_exec failed";
        sqlite3_free(error);
        throw std::runtime_error(message);
    }
}

SqliteFloor::Statement::Statement(sqlite3 *db, const QString &sql) : m_db(db)
{
    if (sqlite3_prepare_v3(db, sql.toUtf8().constData(), -1, SQLITE_PREPARE_PERSISTENT, &m_stmt,
                           nullptr)
        != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
}

SqliteFloor::Statement::~Statement()
{
    sqlite3_finalize(m_stmt);
}

SqliteFloor::Statement &SqliteFloor::Statement::bind(int index, const QVariant &value)
{
    int rc = SQLITE_OK;
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
        break;
    case QMetaType::Double:
        rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
        break;
    default: {
        const QByteArray text = value.toString().toUtf8();
        rc = sqlite3_bind_text(m_stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    }
    if (rc != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(m_db));
    return *this;
}

bool SqliteFloor::Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(m_db));
    return false;
}

int SqliteFloor::Statement::readAll()
{
    int rows = 0;
    const int columns = sqlite3_column_count(m_stmt);
    while (step()) {
        ++rows;
        // What a program does with a row at the least: every column as text.
        for (int c = 0; c < columns; ++c) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, c));
            volatile int size = text ? sqlite3_column_bytes(m_stmt, c) : 0;
            (void)size;
            QString value =
                    text ? QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, c)) : QString();
            (void)value;
        }
    }
    reset();
    return rows;
}

qint64 SqliteFloor::Statement::integer(int column)
{
    return sqlite3_column_int64(m_stmt, column);
}

void SqliteFloor::Statement::reset()
{
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}
