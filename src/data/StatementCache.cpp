#include "StatementCache.h"

#include "DbError.h"
#include "Query.h"

#include <QSqlField>
#include <QSqlRecord>

namespace vxr {

namespace {

// Texts built with values in them would fill the cache; it starts afresh when full.
constexpr int MaxStatements = 256;

} // namespace

PreparedStatement::PreparedStatement(const QSqlDatabase &connection) : query(connection) { }

int PreparedStatement::column(const QString &name)
{
    if (!columnsKnown) {
        const QSqlRecord record = query.record();
        columns.clear();
        types.clear();
        for (int c = 0; c < record.count(); ++c) {
            columns.insert(record.fieldName(c).toLower(), c);
            types << record.field(c).metaType();
        }
        columnsKnown = !record.isEmpty();
    }
    return columns.value(name.toLower(), -1);
}

std::unique_ptr<PreparedStatement> StatementCache::take(const QSqlDatabase &connection,
                                                        const QString &sql)
{
    auto found = m_free.find(sql);
    if (found != m_free.end() && !found->second.empty()) {
        std::unique_ptr<PreparedStatement> statement = std::move(found->second.back());
        found->second.pop_back();
        --m_count;
        return statement;
    }
    auto statement = std::make_unique<PreparedStatement>(connection);
    statement->sql = sql;
    statement->generation = m_generation;
    statement->query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!statement->query.prepare(sql))
        throw dbError(statement->query.lastError());
    return statement;
}

void StatementCache::giveBack(std::unique_ptr<PreparedStatement> statement)
{
    if (!statement || statement->generation != m_generation)
        return;
    // Reset, so an SQLite statement holds no read lock while it waits.
    statement->query.finish();
    if (m_count >= MaxStatements) {
        m_free.clear();
        m_count = 0;
    }
    m_free[statement->sql].push_back(std::move(statement));
    ++m_count;
}

void StatementCache::clear()
{
    m_free.clear();
    m_count = 0;
    ++m_generation;
}

} // namespace vxr
