/*
 * Wraps a PreparedStatement taken from the connection's statement cache. It binds values by
 * placeholder, runs the statement and reads fields by name, and the destructor hands the statement
 * back for the next Query of the same text. Every bound value is remembered, so a read-only
 * statement that fails with a lost connection, outside any transaction, can be prepared again and
 * run once more. execute runs SQL without parameters and unprepared: through sqlite3_exec when the
 * database has a SQLite handle, otherwise through QSqlQuery.
 */
#include "Query.h"

#include "Database.h"
#include "DbError.h"
#include "NumberText.h"
#include "StatementCache.h"
#include "Texts.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <sqlite3.h>

namespace vxr {

namespace {

const QString kNotConnected = QStringLiteral("数据库没有连接。");

// A statement that only reads may be asked again without harm.
bool onlyReads(const QString &sql)
{
    // Only the start is checked, ignoring case and surrounding blanks: "  Select ..." counts as a
    // read.
    return sql.trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive);
}

} // namespace

Query::Query(const Database &db, const QString &sql) : m_db(db)
{
    if (!db.isOpen())
        throw DbError(kNotConnected);
    db.beginStep();
    try {
        m_statement = db.statements().take(db, sql);
    } catch (const DbError &error) {
        // Preparing is the first thing that reaches the server: a connection
        // lost a moment ago shows here. Nothing was done yet.
        if (!error.connectionLost())
            throw;
        // A second beginStep precedes the one extra try after a lost connection; a failure on that
        // try propagates.
        db.beginStep();
        m_statement = db.statements().take(db, sql);
    }
}

Query::~Query()
{
    // m_statement is null when prepareAgain gave it back and the fresh take then threw, so nothing
    // is returned twice.
    if (m_statement)
        m_db.statements().giveBack(std::move(m_statement));
}

Query &Query::bind(const QString &placeholder, const QVariant &value)
{
    // No text reaches either engine with a NUL in it: PostgreSQL would refuse it
    // where SQLite keeps it. (Typed texts lose every control character earlier,
    // where they are cleaned; a memo keeps its line breaks.)
    QVariant bound = value;
    if (value.metaType().id() == QMetaType::QString && value.toString().contains(QChar(0)))
        bound = QString(value.toString()).remove(QChar(0));
    // Binding the same placeholder again replaces its remembered value. m_bound holds one entry
    // per placeholder, in first-bound order, for the trace and for prepareAgain.
    auto it = std::find_if(m_bound.begin(), m_bound.end(),
                           [&](const auto &binding) { return binding.first == placeholder; });
    if (it == m_bound.end())
        m_bound.append({ placeholder, bound });
    else
        it->second = bound;
    m_statement->bind(placeholder, bound);
    return *this;
}

Query &Query::bindMoney(const QString &placeholder, Money value)
{
    return bind(placeholder, m_db.dialect().money(value));
}

Query &Query::bindDateTime(const QString &placeholder, const QDateTime &value)
{
    return bind(placeholder, m_db.dialect().dateTime(value));
}

Query &Query::bindDate(const QString &placeholder, const QDate &value)
{
    return bind(placeholder, m_db.dialect().date(value));
}

Query &Query::exec()
{
    struct Done
    {
        const Database &db;
        ~Done() { db.statementDone(); }
    } done { m_db };
    try {
        m_statement->exec();
    } catch (const DbError &error) {
        if (!mayAskAgain(error))
            throw;
        prepareAgain();
        m_statement->exec();
    }
    // The trace receives the SQL, the values as bound (NULs already stripped) and the statement's
    // returned key.
    if (const Database::StatementTrace &trace = m_db.statementTrace())
        trace(m_statement->sql, m_bound, m_statement->returnedKey());
    return *this;
}

bool Query::mayAskAgain(const DbError &error) const
{
    // All four conditions must hold: a lost connection, a statement that starts with select, no
    // open transaction, and this being the only statement the cache counts as in use.
    return error.connectionLost() && onlyReads(m_statement->sql) && m_db.transactionDepth() == 0
            && m_db.statements().inUse() == 1;
}

void Query::prepareAgain()
{
    const QString sql = m_statement->sql;
    // The old statement goes back to the cache before a new one of the same SQL is taken; then
    // every remembered value is bound again in its original order.
    m_db.statements().giveBack(std::move(m_statement));
    m_db.beginStep();
    m_statement = m_db.statements().take(m_db, sql);
    for (const auto &[placeholder, value] : m_bound)
        m_statement->bind(placeholder, value);
}

bool Query::next()
{
    return m_statement->next();
}

int Query::rowsAffected() const
{
    return m_statement->rowsAffected();
}

int Query::columnOf(const QString &field) const
{
    const int index = m_statement->column(field);
    if (index < 0)
        throw DbError(QStringLiteral("查询结果中没有字段 %1。").arg(field));
    return index;
}

int Query::columnCount() const
{
    return m_statement->columnCount();
}

QString Query::columnName(int column) const
{
    return m_statement->columnName(column);
}

QMetaType Query::columnType(int column) const
{
    return m_statement->columnType(column);
}

QVariant Query::value(const QString &field) const
{
    return m_statement->value(columnOf(field));
}

QVariant Query::value(int column) const
{
    return m_statement->value(column);
}

QString Query::text(const QString &field) const
{
    const int index = columnOf(field);
    // The text form comes from fieldText using the column's declared type, and it is then trimmed
    // of surrounding blanks.
    return fieldText(m_statement->value(index), m_statement->columnType(index)).trimmed();
}

qint64 Query::integer(const QString &field) const
{
    const QVariant v = value(field);
    // NULL reads as 0. A value that does not convert to a whole number, such as the text "12.70",
    // goes through Money and its truncated whole part.
    if (v.isNull())
        return 0;
    bool ok = false;
    const qint64 whole = v.toLongLong(&ok);
    if (ok)
        return whole;
    return Money::fromVariant(v).truncated();
}

Money Query::money(const QString &field) const
{
    return Money::fromVariant(value(field));
}

QDateTime Query::dateTime(const QString &field) const
{
    return Dialect::toDateTime(value(field));
}

void execute(const Database &db, const QString &sql)
{
    // Run unprepared: PostgreSQL cannot prepare DDL or transaction control.
    if (!db.isOpen())
        throw DbError(kNotConnected);
    db.beginStep();
    if (const Database::StatementTrace &trace = db.statementTrace())
        trace(sql, {}, 0);
    // sqlite3_exec runs every semicolon-separated statement in the text. statementDone is called
    // before the error is raised, so the step is closed either way.
    if (auto *handle = static_cast<sqlite3 *>(db.sqliteHandle())) {
        const int rc = sqlite3_exec(handle, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
        db.statementDone();
        if (rc != SQLITE_OK)
            throw db.sqliteFailure(handle);
        return;
    }
    QSqlQuery q(db.connection());
    const bool ok = q.exec(sql);
    // statementDone is called before a failure is thrown, the same as in the SQLite branch.
    db.statementDone();
    if (!ok)
        throw db.failure(q.lastError());
}

} // namespace vxr
