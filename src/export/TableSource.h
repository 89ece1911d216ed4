#pragma once

#include "ExportTypes.h"
#include "data/PagedQueryModel.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace vxr {

class Database;

// The rows of a grid for an export: the grid's own statement and bound
// values, read again on the exporting thread's connection a page at a time,
// so an export of any length holds one page. The titles are the statement's
// column aliases, as the grid shows them; each column has a kind (columns
// beyond the kinds given are texts).
class TableSource
{
public:
    TableSource() = default;
    TableSource(QString sql, PagedQueryModel::Bindings bindings, QList<ColumnKind> kinds);
    // What the grid shows now.
    static TableSource ofGrid(const PagedQueryModel &grid, QList<ColumnKind> kinds);

    bool isEmpty() const { return m_sql.isEmpty(); }
    ColumnKind kind(int column) const;
    QList<ColumnKind> kinds(int columns) const;

    // How many rows the statement gives. Throws DbError.
    qint64 count(const Database &db) const;
    // Up to limit rows from offset; titles are filled from the result (also
    // when it has no rows). Throws DbError.
    QList<QList<QVariant>> page(const Database &db, qint64 offset, qint64 limit,
                                QStringList *titles = nullptr) const;

private:
    QString m_sql;
    PagedQueryModel::Bindings m_bindings;
    QList<ColumnKind> m_kinds;
};

} // namespace vxr
