#include "Query.h"

#include "Database.h"
#include "DbError.h"
#include "InputChecks.h"
#include "NumberText.h"
#include "StatementCache.h"
#include "Texts.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQueryModel>
#include <QSqlRecord>

namespace vxr {

Query::Query(const Database &db, const QString &sql) : m_db(db)
{
    if (!db.isOpen())
        throw DbError(QStringLiteral("数据库没有连接。"));
    m_statement = db.statements().take(db.connection(), sql);
}

Query::~Query()
{
    if (m_statement)
        m_db.statements().giveBack(std::move(m_statement));
}

Query &Query::bind(const QString &placeholder, const QVariant &value)
{
    // No stored or compared text holds a control character: PostgreSQL would
    // refuse a NUL where SQLite keeps it.
    if (value.metaType().id() == QMetaType::QString)
        m_statement->query.bindValue(placeholder, withoutControlCharacters(value.toString()));
    else
        m_statement->query.bindValue(placeholder, value);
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
    const bool ok = m_statement->query.exec();
    m_db.statementDone();
    if (!ok)
        throw dbError(m_statement->query.lastError());
    return *this;
}

bool Query::next()
{
    return m_statement->query.next();
}

int Query::rowsAffected() const
{
    return m_statement->query.numRowsAffected();
}

int Query::columnOf(const QString &field) const
{
    const int index = m_statement->column(field);
    if (index < 0)
        throw DbError(QStringLiteral("查询结果中没有字段 %1。").arg(field));
    return index;
}

QSqlRecord Query::record() const
{
    return m_statement->query.record();
}

QVariant Query::value(const QString &field) const
{
    return m_statement->query.value(columnOf(field));
}

QVariant Query::value(int column) const
{
    return m_statement->query.value(column);
}

QString Query::text(const QString &field) const
{
    const int index = columnOf(field);
    return fieldText(m_statement->query.value(index), m_statement->types.value(index)).trimmed();
}

qint64 Query::integer(const QString &field) const
{
    const QVariant v = value(field);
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

void Query::intoModel(QSqlQueryModel &model)
{
    exec();
    // The model keeps the statement; it does not go back to the cache.
    const std::unique_ptr<PreparedStatement> statement = std::move(m_statement);
    model.setQuery(std::move(statement->query));
    if (model.lastError().isValid())
        throw dbError(model.lastError());
}

DbError dbError(const QSqlError &error)
{
    const QString code = error.nativeErrorCode();
    // SQLite: SQLITE_BUSY (5) and SQLITE_LOCKED (6), extended codes included.
    // PostgreSQL: lock_not_available, a lock timeout.
    bool busy = code == QLatin1String("55P03");
    bool ok = false;
    const int sqliteCode = code.toInt(&ok);
    if (ok && ((sqliteCode & 0xff) == 5 || (sqliteCode & 0xff) == 6))
        busy = true;
    if (busy)
        return DbError(texts::DatabaseBusy);
    return DbError(error.text());
}

void execute(const Database &db, const QString &sql)
{
    // Run unprepared: PostgreSQL cannot prepare DDL or transaction control.
    if (!db.isOpen())
        throw DbError(QStringLiteral("数据库没有连接。"));
    QSqlQuery q(db.connection());
    const bool ok = q.exec(sql);
    db.statementDone();
    if (!ok)
        throw dbError(q.lastError());
}

} // namespace vxr
