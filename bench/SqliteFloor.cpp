/*
 * Runs the floor's statements directly on the sqlite3 handle behind the program's Qt SQL
 * connection. SqliteFloor borrows that handle from the driver; exec runs plain text such as
 * transaction control, and prepare compiles each text into a SqliteStatement. A statement is bound
 * by 1-based index, stepped to the end by readAll or readKeys, then reset with its bindings
 * cleared, so every call has to bind again. Failures in prepare, bind, step or exec throw
 * std::runtime_error carrying SQLite's message.
 */
#include "SqliteFloor.h"

#include "data/Database.h"

#include <QSqlDriver>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdexcept>

using namespace vxr;

SqliteFloor::SqliteFloor(const Database &db)
{
    const QVariant handle = db.connection().driver()->handle();
    // The type-name check makes sure the variant really holds a sqlite3 pointer before it is cast
    // below; any other driver is rejected.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw std::runtime_error("the floor runs on an SQLite connection");
    // The variant stores the pointer itself, so its data is a pointer to the sqlite3 pointer; the
    // floor borrows the handle and never closes it.
    m_db = *static_cast<sqlite3 *const *>(handle.constData());
}

void SqliteFloor::exec(const QString &sql)
{
    char *error = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        // The message is copied before sqlite3_free releases SQLite's buffer.
        const std::string message = error ? error : "sqlite3_exec failed";
        sqlite3_free(error);
        throw std::runtime_error(message);
    }
}

namespace {

class SqliteStatement final : public Floor::Statement
{
public:
    SqliteStatement(sqlite3 *db, const QString &sql);
    ~SqliteStatement() override;
    void bind(int index, const QVariant &value) override;
    int parameterIndex(const QString &placeholder) const override;
    int readAll() override;
    QList<qint64> readKeys() override;

private:
    // Steps once; true while there is a row.
    bool step();
    void reset();

    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

SqliteStatement::SqliteStatement(sqlite3 *db, const QString &sql) : m_db(db)
{
    // Length -1 reads up to the terminator; the persistent flag tells SQLite the statement will be
    // reused many times.
    if (sqlite3_prepare_v3(db, sql.toUtf8().constData(), -1, SQLITE_PREPARE_PERSISTENT, &m_stmt,
                           nullptr)
        != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_stmt);
}

int SqliteStatement::parameterIndex(const QString &placeholder) const
{
    // 0 when the statement has no such name.
    return sqlite3_bind_parameter_index(m_stmt, placeholder.toUtf8().constData());
}

void SqliteStatement::bind(int index, const QVariant &value)
{
    if (value.isNull()) {
        sqlite3_bind_null(m_stmt, index);
        return;
    }
    int rc = SQLITE_OK;
    // Int and LongLong bind as 64-bit integers, Double as a real, and anything else as the UTF-8
    // text of toString; SQLITE_TRANSIENT makes SQLite copy the text before the local buffer goes
    // away.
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
}

bool SqliteStatement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    // Anything other than a row or the end, such as a busy or constraint code, throws.
    if (rc != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(m_db));
    return false;
}

// What a program does with a column at the least: the value in its own type,
// texts as QString.
void readColumn(sqlite3_stmt *stmt, int column)
{
    // NULL and blob columns are skipped.
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        benchmark::DoNotOptimize(sqlite3_column_int64(stmt, column));
        break;
    case SQLITE_FLOAT:
        benchmark::DoNotOptimize(sqlite3_column_double(stmt, column));
        break;
    case SQLITE_TEXT: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
        QString value = QString::fromUtf8(text, sqlite3_column_bytes(stmt, column));
        benchmark::DoNotOptimize(value);
        break;
    }
    default:
        break;
    }
}

int SqliteStatement::readAll()
{
    int rows = 0;
    const int columns = sqlite3_column_count(m_stmt);
    while (step()) {
        ++rows;
        for (int c = 0; c < columns; ++c)
            readColumn(m_stmt, c);
    }
    // Rewinds the statement so the next call starts from the first row.
    reset();
    return rows;
}

QList<qint64> SqliteStatement::readKeys()
{
    QList<qint64> keys;
    const int columns = sqlite3_column_count(m_stmt);
    while (step()) {
        // The first column is taken as an integer key; the rest are read as text whatever their
        // type.
        keys << sqlite3_column_int64(m_stmt, 0);
        for (int c = 1; c < columns; ++c) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, c));
            QString value =
                    text ? QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, c)) : QString();
            (void)value;
        }
    }
    reset();
    return keys;
}

void SqliteStatement::reset()
{
    // reset rewinds the statement; clear_bindings sets every parameter back to NULL.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

} // namespace

std::unique_ptr<Floor::Statement> SqliteFloor::prepare(const QString &sql)
{
    return std::make_unique<SqliteStatement>(m_db, sql);
}
