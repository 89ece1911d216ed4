/*
 * Reads a grid's rows again for an export, on whatever connection is passed. count wraps the
 * grid's statement in a COUNT(*) subquery, and page appends LIMIT and OFFSET to it. Both build a
 * fresh Query and bind the grid's own values first, so the same source can be counted and paged
 * any number of times.
 */
#include "TableSource.h"

#include "data/Database.h"
#include "data/Query.h"

namespace vxr {

TableSource::TableSource(QString sql, PagedQueryModel::Bindings bindings, QList<ColumnKind> kinds)
    : m_sql(std::move(sql)), m_bindings(std::move(bindings)), m_kinds(std::move(kinds))
{ }

TableSource TableSource::ofGrid(const PagedQueryModel &grid, QList<ColumnKind> kinds)
{
    return TableSource(grid.statement(), grid.bindings(), std::move(kinds));
}

ColumnKind TableSource::kind(int column) const
{
    // A column past the kinds given reads as Text: with two kinds, kind(5) is Text.
    return m_kinds.value(column, ColumnKind::Text);
}

QList<ColumnKind> TableSource::kinds(int columns) const
{
    QList<ColumnKind> list;
    for (int c = 0; c < columns; ++c)
        list << kind(c);
    return list;
}

qint64 TableSource::count(const Database &db) const
{
    // The alias names the derived table, which SQL requires for a subquery in FROM.
    Query q(db,
            QStringLiteral("select COUNT(*) as n from (") + m_sql
                    + QStringLiteral(") vxr_export_rows"));
    for (const auto &[name, value] : m_bindings)
        q.bind(name, value);
    q.exec();
    // When no row comes back the count is 0.
    return q.next() ? q.integer(QStringLiteral("n")) : 0;
}

QList<QList<QVariant>> TableSource::page(const Database &db, qint64 offset, qint64 limit,
                                         QStringList *titles) const
{
    // The grid's statement ends its order with a unique key, so pages neither
    // repeat nor skip rows.
    Query q(db, m_sql + QStringLiteral(" LIMIT :vxr_export_limit OFFSET :vxr_export_offset"));
    for (const auto &[name, value] : m_bindings)
        q.bind(name, value);
    // The limit is raised to at least 1, so page(db, 0, 0) still reads one row.
    q.bind(QStringLiteral(":vxr_export_limit"), qMax<qint64>(1, limit))
            .bind(QStringLiteral(":vxr_export_offset"), offset)
            .exec();
    // Titles come from the result's column names, not from its rows, so they are filled even when
    // the page is empty.
    const int columns = q.columnCount();
    if (titles) {
        titles->clear();
        for (int c = 0; c < columns; ++c)
            *titles << q.columnName(c);
    }
    QList<QList<QVariant>> rows;
    while (q.next()) {
        QList<QVariant> row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << q.value(c);
        rows << row;
    }
    return rows;
}

} // namespace vxr
