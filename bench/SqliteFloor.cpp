#include "SqliteFloor.h"

#include "data/Database.h"

#include <QSqlDriver>

#include <benchmark/benchmark.h>
#include <chrono>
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

SqliteFloor::Script SqliteFloor::record(Database &db, const std::function<void()> &call,
                                        double *elapsed)
{
    Script script;
    struct Recorded
    {
        QString sql;
        Database::Bindings bindings;
        qint64 key;
    };
    std::vector<Recorded> statements;
    db.setStatementTrace(
            [&statements](const QString &sql, const Database::Bindings &bindings, qint64 key) {
                statements.push_back({ sql, bindings, key });
            });
    try {
        const auto start = std::chrono::steady_clock::now();
        call();
        if (elapsed)
            *elapsed = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now()
                                                                 - start)
                               .count();
    } catch (...) {
        db.setStatementTrace({});
        throw;
    }
    db.setStatementTrace({});
    for (const Recorded &r : statements) {
        const QString head = r.sql.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
        const bool control = head == QLatin1String("BEGIN") || head == QLatin1String("COMMIT")
                || head == QLatin1String("ROLLBACK") || head == QLatin1String("SAVEPOINT")
                || head == QLatin1String("RELEASE");
        Statement *statement = nullptr;
        if (!control) {
            auto found = m_bySql.find(r.sql);
            if (found == m_bySql.end())
                found = m_bySql.emplace(r.sql, &prepare(r.sql)).first;
            statement = found->second;
        }
        script.add(statement, r.bindings, control, r.sql, r.key);
    }
    return script;
}

void SqliteFloor::Script::add(Statement *statement,
                              const QList<std::pair<QString, QVariant>> &bindings,
                              bool transactionControl, const QString &sql, qint64 returnedKey)
{
    Step step { transactionControl ? nullptr : statement, sql, {}, returnedKey };
    if (statement) {
        for (const auto &[name, value] : bindings) {
            if (const int index = statement->parameterIndex(name))
                step.bindings.append({ index, value });
        }
    }
    m_steps.push_back(std::move(step));
}

void SqliteFloor::Script::run(SqliteFloor &floor, Keys &keys)
{
    for (Step &step : m_steps) {
        if (!step.statement) {
            floor.exec(step.sql);
            continue;
        }
        for (const auto &[index, value] : step.bindings) {
            const bool integral = value.metaType().id() == QMetaType::LongLong
                    || value.metaType().id() == QMetaType::Int;
            if (integral) {
                const auto mapped = keys.find(value.toLongLong());
                if (mapped != keys.end()) {
                    step.statement->bind(index, mapped->second);
                    continue;
                }
            }
            // A posting's mark is unique: each run writes a mark of its own, as
            // each posting the program makes does.
            if (value.metaType().id() == QMetaType::QString
                && step.sql.startsWith(QLatin1String("INSERT INTO VxrPosting"))) {
                step.statement->bind(
                        index,
                        QVariant(value.toString() + QString::number(++floor.m_marksWritten)));
                continue;
            }
            step.statement->bind(index, value);
        }
        if (step.recordedKey != 0) {
            const QList<qint64> returned = step.statement->readKeys();
            if (!returned.isEmpty())
                keys[step.recordedKey] = returned.first();
        } else {
            step.statement->readAll();
        }
    }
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

int SqliteFloor::Statement::parameterIndex(const QString &placeholder) const
{
    return sqlite3_bind_parameter_index(m_stmt, placeholder.toUtf8().constData());
}

SqliteFloor::Statement &SqliteFloor::Statement::bind(int index, const QVariant &value)
{
    if (value.isNull()) {
        sqlite3_bind_null(m_stmt, index);
        return *this;
    }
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

namespace {

// What a program does with a column at the least: the value in its own type,
// texts as QString.
void readColumn(sqlite3_stmt *stmt, int column)
{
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

} // namespace

int SqliteFloor::Statement::readAll()
{
    int rows = 0;
    const int columns = sqlite3_column_count(m_stmt);
    while (step()) {
        ++rows;
        for (int c = 0; c < columns; ++c)
            readColumn(m_stmt, c);
    }
    reset();
    return rows;
}

QList<qint64> SqliteFloor::Statement::readKeys()
{
    QList<qint64> keys;
    const int columns = sqlite3_column_count(m_stmt);
    while (step()) {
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

qint64 SqliteFloor::Statement::integer(int column)
{
    return sqlite3_column_int64(m_stmt, column);
}

void SqliteFloor::Statement::reset()
{
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}
