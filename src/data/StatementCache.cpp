/*
 * Keeps a connection's prepared statements for reuse and supplies two implementations: one drives
 * SQLite directly on the handle Qt opened, the other wraps QSqlQuery. take hands out a free
 * statement with the same text, or prepares a new one, and records it as in use. giveBack finishes
 * it and files it under its text, unless clear has raised the generation since it was prepared.
 * settleInUse lets a coming transaction pull the remaining rows of running reads into memory.
 */
#include "StatementCache.h"

#include "Database.h"
#include "DbError.h"
#include "Query.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sqlite3.h>

namespace vxr {

namespace {

// Texts built with values in them would fill the cache; it starts afresh when full.
constexpr int MaxStatements = 256;

// The declared type of an SQLite column as Qt's driver reads it.
QMetaType sqliteColumnType(const char *declared)
{
    // For example, "NUMERIC(10,2)" becomes double, "INTEGER" becomes qint64, and an expression
    // column with no declared type (null here) becomes QString.
    const QString type = QString::fromLatin1(declared ? declared : "").toLower();
    if (type == QLatin1String("integer") || type == QLatin1String("int"))
        return QMetaType::fromType<qint64>();
    if (type == QLatin1String("double") || type == QLatin1String("float")
        || type == QLatin1String("real") || type.startsWith(QLatin1String("numeric")))
        return QMetaType::fromType<double>();
    return QMetaType::fromType<QString>();
}

// A statement on SQLite's own interface, on the connection Qt opened.
class SqliteStatement final : public PreparedStatement
{
public:
    SqliteStatement(const Database &database, sqlite3 *db, const QString &text)
        : m_database(database), m_db(db)
    {
        const QByteArray utf8 = text.toUtf8();
        // SQLITE_PREPARE_PERSISTENT tells SQLite the statement will be kept and reused; only the
        // first statement in the text is prepared.
        if (sqlite3_prepare_v3(db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT,
                               &m_stmt, nullptr)
            != SQLITE_OK)
            throw sqliteError();
        // SQLite reports success with no statement for text holding no SQL, such as only
        // whitespace or a comment.
        if (!m_stmt)
            throw DbError(QStringLiteral("语句为空：%1").arg(text));
    }
    ~SqliteStatement() override { sqlite3_finalize(m_stmt); }

    void bind(const QString &placeholder, const QVariant &value) override
    {
        // Each name's index is asked of SQLite once and kept; an unknown name is kept as 0, so
        // later binds skip it at once.
        auto found = m_parameters.constFind(placeholder);
        if (found == m_parameters.constEnd())
            found = m_parameters.insert(
                    placeholder,
                    sqlite3_bind_parameter_index(m_stmt, placeholder.toUtf8().constData()));
        const int index = *found;
        if (index == 0)
            return; // a value for a placeholder the statement does not have
        // SQLite refuses to bind a statement that has been stepped and not reset, so it is reset
        // first.
        if (m_stepped) {
            // Bound anew for another run: the last run is over.
            sqlite3_reset(m_stmt);
            m_stepped = false;
            m_onFirstRow = false;
            m_done = true;
        }
        int rc = SQLITE_OK;
        if (value.isNull()) {
            rc = sqlite3_bind_null(m_stmt, index);
        } else {
            switch (value.metaType().id()) {
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Long:
            case QMetaType::LongLong:
            case QMetaType::Short:
                rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
                break;
            case QMetaType::ULongLong:
                rc = sqlite3_bind_int64(m_stmt, index, qint64(value.toULongLong()));
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray bytes = value.toByteArray();
                rc = sqlite3_bind_blob64(m_stmt, index, bytes.constData(),
                                         sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                // Every other type, QString included, is bound as the UTF-8 form of
                // QVariant::toString.
                const QByteArray text = value.toString().toUtf8();
                rc = sqlite3_bind_text64(m_stmt, index, text.constData(),
                                         sqlite3_uint64(text.size()), SQLITE_TRANSIENT,
                                         SQLITE_UTF8);
            }
            }
        }
        if (rc != SQLITE_OK)
            throw sqliteError();
    }

    void exec() override
    {
        // Resetting first lets a statement left on rows from an earlier run start over; bound
        // values survive a reset.
        sqlite3_reset(m_stmt);
        m_returned.clear();
        m_returnedRow = -1;
        int rc = sqlite3_step(m_stmt);
        m_stepped = true;
        m_changes = sqlite3_changes(m_db);
        // A write that returns rows (RETURNING) is read to its end at once and
        // reset: a statement still running would stop the transaction's commit.
        if (rc == SQLITE_ROW && !sqlite3_stmt_readonly(m_stmt)) {
            while (rc == SQLITE_ROW) {
                m_returned << currentRow();
                rc = sqlite3_step(m_stmt);
            }
            if (rc != SQLITE_DONE) {
                sqlite3_reset(m_stmt);
                throw sqliteError();
            }
            // Taken again once the write has stepped to its end, since its count is final only
            // then.
            m_changes = sqlite3_changes(m_db);
            sqlite3_reset(m_stmt);
            m_stepped = false;
            m_onFirstRow = false;
            m_done = true;
            m_fromReturned = true;
            return;
        }
        m_fromReturned = false;
        // A read stays live on the engine. The first row is already stepped to, so m_onFirstRow
        // makes the first next() return it without stepping again.
        if (rc == SQLITE_ROW) {
            m_onFirstRow = true;
        } else if (rc == SQLITE_DONE) {
            m_onFirstRow = false;
        } else {
            sqlite3_reset(m_stmt);
            throw sqliteError();
        }
        m_done = rc == SQLITE_DONE;
    }

    bool next() override
    {
        // After a write returned two rows, successive calls move m_returnedRow from -1 to 0
        // (true), 0 to 1 (true) and 1 to 2 (false).
        if (m_fromReturned)
            return ++m_returnedRow < m_returned.size();
        if (m_onFirstRow) {
            m_onFirstRow = false;
            return true;
        }
        if (m_done)
            return false;
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        // Marked done before any throw, so later calls return false instead of stepping a failed
        // statement.
        m_done = true;
        if (rc != SQLITE_DONE)
            throw sqliteError();
        return false;
    }

    QVariant value(int column) const override
    {
        if (m_fromReturned) {
            if (m_returnedRow < 0 || m_returnedRow >= m_returned.size())
                return {};
            return m_returned[m_returnedRow].value(column);
        }
        return columnValue(column);
    }

    QVariant columnValue(int column) const
    {
        switch (sqlite3_column_type(m_stmt, column)) {
        case SQLITE_INTEGER:
            return qint64(sqlite3_column_int64(m_stmt, column));
        case SQLITE_FLOAT:
            return sqlite3_column_double(m_stmt, column);
        case SQLITE_TEXT: {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
            return QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column));
        }
        case SQLITE_BLOB: {
            const auto *data = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
            return QByteArray(data, sqlite3_column_bytes(m_stmt, column));
        }
        default:
            // A NULL column gives a QVariant carrying the column's declared type.
            return QVariant(columnType(column));
        }
    }

    QList<QVariant> currentRow() const
    {
        const int columns = sqlite3_column_count(m_stmt);
        QList<QVariant> row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << columnValue(c);
        return row;
    }

    int rowsAffected() const override { return m_changes; }
    qint64 returnedKey() const override
    {
        // Only rows buffered from a write count; a plain read's key is 0. A write returning (42,
        // 'x') gives 42.
        return m_fromReturned && !m_returned.isEmpty() && !m_returned.first().isEmpty()
                ? m_returned.first().first().toLongLong()
                : 0;
    }
    int columnCount() const override { return sqlite3_column_count(m_stmt); }
    QString columnName(int column) const override
    {
        return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
    }
    QMetaType columnType(int column) const override
    {
        if (m_types.isEmpty()) {
            // m_types is mutable so this const getter can fill it on first use and read from it
            // afterwards.
            for (int c = 0; c < sqlite3_column_count(m_stmt); ++c)
                m_types << sqliteColumnType(sqlite3_column_decltype(m_stmt, c));
        }
        return m_types.value(column);
    }
    bool settle() override
    {
        // Nothing to do when the rows are already in memory or the statement is not mid-run (never
        // stepped, reset, or at its end).
        if (m_fromReturned || !sqlite3_stmt_busy(m_stmt))
            return false;
        // The row it stands on (or is about to give first), then the rest.
        QList<QList<QVariant>> rows;
        rows << currentRow();
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW)
            rows << currentRow();
        sqlite3_reset(m_stmt);
        if (rc != SQLITE_DONE)
            throw sqliteError();
        m_returned = rows;
        // -1 when the first row had not been handed out, so the next next() yields it. 0 when the
        // caller stands on it, so value() still reads that row and next() moves past it.
        m_returnedRow = m_onFirstRow ? -1 : 0;
        m_fromReturned = true;
        m_stepped = false;
        m_onFirstRow = false;
        m_done = true;
        return true;
    }

    void finish() override
    {
        // Reset, so the statement holds no read lock while it waits in the cache.
        sqlite3_reset(m_stmt);
        // Sets every parameter back to NULL, so values from the last use cannot carry into the
        // next.
        sqlite3_clear_bindings(m_stmt);
        m_stepped = false;
        m_onFirstRow = false;
        m_done = true;
        m_fromReturned = false;
        m_returned.clear();
    }

private:
    DbError sqliteError() const { return m_database.sqliteFailure(m_db); }

    const Database &m_database;
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
    QHash<QString, int> m_parameters;
    mutable QList<QMetaType> m_types;
    QList<QList<QVariant>> m_returned; // the rows a write returned
    qsizetype m_returnedRow = -1;
    bool m_fromReturned = false;
    bool m_stepped = false;
    bool m_onFirstRow = false;
    bool m_done = true;
    int m_changes = 0;
};

// A statement through Qt's driver (PostgreSQL).
class QtSqlStatement final : public PreparedStatement
{
public:
    QtSqlStatement(const Database &database, const QString &text)
        : m_database(database),
          m_query(database.connection()),
          m_write(!text.trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive))
    {
        // HighPrecision has the driver return numbers as strings rather than doubles, so decimals
        // keep all their digits.
        m_query.setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!m_query.prepare(text))
            throw m_database.failure(m_query.lastError());
    }

    void bind(const QString &placeholder, const QVariant &value) override
    {
        m_query.bindValue(placeholder, value);
    }
    void exec() override
    {
        if (!m_query.exec())
            throw m_database.failure(m_query.lastError());
    }
    bool next() override { return m_query.next(); }
    QVariant value(int column) const override { return m_query.value(column); }
    int rowsAffected() const override { return m_query.numRowsAffected(); }
    qint64 returnedKey() const override
    {
        // Peeks at the first row and goes back to where the reader was.
        if (!m_write || !m_query.isActive() || !m_query.isSelect())
            return 0;
        // The reader's position is restored afterwards; first() alone would move a caller that is
        // part-way through the rows.
        const int at = m_query.at();
        const qint64 key = m_query.first() ? m_query.value(0).toLongLong() : 0;
        m_query.seek(at);
        return key;
    }
    int columnCount() const override { return record().count(); }
    QString columnName(int column) const override { return record().fieldName(column); }
    QMetaType columnType(int column) const override
    {
        if (m_types.isEmpty()) {
            const QSqlRecord fields = record();
            for (int c = 0; c < fields.count(); ++c)
                m_types << fields.field(c).metaType();
        }
        return m_types.value(column);
    }
    void finish() override { m_query.finish(); }

private:
    QSqlRecord record() const { return m_query.record(); }

    const Database &m_database;
    mutable QSqlQuery m_query; // returnedKey() peeks at the rows
    bool m_write; // a write may return rows (RETURNING)
    mutable QList<QMetaType> m_types;
};

} // namespace

int PreparedStatement::column(const QString &name)
{
    // A column "GoodsID" is stored under "GoodsID" and "goodsid"; asking for "GOODSID" misses the
    // exact lookup and is found lower-cased. When two columns share a name, the later one wins.
    if (!m_columnsKnown) {
        const int count = columnCount();
        for (int c = 0; c < count; ++c) {
            const QString column = columnName(c);
            m_columns.insert(column, c);
            m_columns.insert(column.toLower(), c);
        }
        // Only marked known when there are columns, so a statement that reports none is asked
        // again on the next call.
        m_columnsKnown = count > 0;
    }
    // Callers spell a column as the statement does; the other letter case costs
    // one lower-casing.
    const auto exact = m_columns.constFind(name);
    if (exact != m_columns.constEnd())
        return *exact;
    return m_columns.value(name.toLower(), -1);
}

std::unique_ptr<PreparedStatement> StatementCache::take(const Database &db, const QString &sql)
{
    auto found = m_free.find(sql);
    // A text may have several free statements; the one given back last is reused first.
    if (found != m_free.end() && !found->second.empty()) {
        std::unique_ptr<PreparedStatement> statement = std::move(found->second.back());
        found->second.pop_back();
        // m_count counts only free statements, so one handed out no longer counts.
        --m_count;
        m_inUse.push_back(statement.get());
        return statement;
    }
    std::unique_ptr<PreparedStatement> statement;
    // A connection with an SQLite handle gets the direct statement; any other goes through Qt's
    // driver.
    if (auto *handle = static_cast<sqlite3 *>(db.sqliteHandle()))
        statement = std::make_unique<SqliteStatement>(db, handle, sql);
    else
        statement = std::make_unique<QtSqlStatement>(db, sql);
    statement->sql = sql;
    // Stamped with the current generation, so giveBack can tell statements prepared before a
    // clear.
    statement->generation = m_generation;
    m_inUse.push_back(statement.get());
    return statement;
}

void StatementCache::giveBack(std::unique_ptr<PreparedStatement> statement)
{
    if (!statement)
        return;
    // Taken off the in-use list first, whether or not it is kept.
    std::erase(m_inUse, statement.get());
    // Prepared before the last clear: it is not kept, and the unique_ptr destroys it on return.
    if (statement->generation != m_generation)
        return;
    statement->finish();
    // When 256 statements already wait, all of them are dropped; this one becomes the only free
    // one, with a count of 1.
    if (m_count >= MaxStatements) {
        m_free.clear();
        m_count = 0;
    }
    m_free[statement->sql].push_back(std::move(statement));
    ++m_count;
}

int StatementCache::settleInUse()
{
    int settled = 0;
    // Only statements handed out can be mid-read; free ones were finished when given back.
    for (PreparedStatement *statement : m_inUse) {
        if (statement->settle())
            ++settled;
    }
    return settled;
}

void StatementCache::clear()
{
    m_free.clear();
    m_count = 0;
    // Statements in use now carry the old generation, so they are dropped rather than kept when
    // given back.
    ++m_generation;
}

} // namespace vxr
