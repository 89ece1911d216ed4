#include "PagedQueryModel.h"

#include "Database.h"
#include "NumberText.h"
#include "Query.h"

#include <limits>

namespace vxr {

namespace {

// The page as bound values: one statement text serves every page.
const QString kPage = QStringLiteral(" LIMIT :vxr_limit OFFSET :vxr_offset");

} // namespace

PagedQueryModel::PagedQueryModel(QObject *parent) : QAbstractTableModel(parent) { }

void PagedQueryModel::setQuery(const Database &db, const QString &sql, const Bindings &bindings,
                               int pageSize)
{
    // Read the first page before anything changes, so a failure leaves the grid.
    Query q(db, sql + kPage);
    for (const auto &[name, value] : bindings)
        q.bind(name, value);
    q.bind(QStringLiteral(":vxr_limit"), qMax(1, pageSize)).bind(QStringLiteral(":vxr_offset"), 0);
    q.exec();
    QStringList titles;
    QList<QMetaType> types;
    const int columns = q.columnCount();
    for (int c = 0; c < columns; ++c) {
        titles << q.columnName(c);
        types << q.columnType(c);
    }
    QList<QList<QVariant>> rows;
    while (q.next()) {
        QList<QVariant> row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << q.value(c);
        rows << row;
    }

    beginResetModel();
    m_db = &db;
    m_sql = sql;
    m_bindings = bindings;
    m_pageSize = qMax(1, pageSize);
    m_titles = titles;
    m_types = types;
    m_rows = rows;
    m_atEnd = rows.size() < m_pageSize;
    if (m_formatters.size() < m_titles.size())
        m_formatters.resize(m_titles.size());
    endResetModel();
}

void PagedQueryModel::refresh()
{
    if (m_db)
        setQuery(*m_db, m_sql, m_bindings, m_pageSize);
}

void PagedQueryModel::clear()
{
    beginResetModel();
    m_db = nullptr;
    m_sql.clear();
    m_bindings.clear();
    m_rows.clear();
    m_atEnd = true;
    endResetModel();
}

void PagedQueryModel::setFormatter(int column, Formatter formatter)
{
    if (column >= m_formatters.size())
        m_formatters.resize(column + 1);
    m_formatters[column] = std::move(formatter);
}

int PagedQueryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int PagedQueryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_titles.size());
}

QVariant PagedQueryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_titles.size())
        return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const QVariant &stored = m_rows[index.row()][index.column()];
    if (role == Qt::EditRole)
        return stored;
    if (index.column() < m_formatters.size() && m_formatters[index.column()])
        return m_formatters[index.column()](stored);
    return fieldText(stored, m_types.value(index.column()));
}

QVariant PagedQueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return m_titles.value(section);
    return section + 1;
}

bool PagedQueryModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && !m_atEnd && m_db;
}

void PagedQueryModel::fetchMore(const QModelIndex &parent)
{
    if (canFetchMore(parent))
        fetchPage(m_pageSize);
}

int PagedQueryModel::fetchPage(qint64 limit)
{
    Query q(*m_db, m_sql + kPage);
    for (const auto &[name, value] : m_bindings)
        q.bind(name, value);
    q.bind(QStringLiteral(":vxr_limit"), limit)
            .bind(QStringLiteral(":vxr_offset"), qint64(m_rows.size()));
    q.exec();
    QList<QList<QVariant>> page;
    const int columns = int(m_titles.size());
    while (q.next()) {
        QList<QVariant> row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << q.value(c);
        page << row;
    }
    m_atEnd = page.size() < limit;
    if (!page.isEmpty()) {
        const int first = int(m_rows.size());
        beginInsertRows({}, first, first + int(page.size()) - 1);
        m_rows += page;
        endInsertRows();
    }
    return int(page.size());
}

QVariant PagedQueryModel::value(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_titles.size())
        return {};
    return m_rows[row][column];
}

QVariant PagedQueryModel::value(int row, const QString &title) const
{
    return value(row, columnOf(title));
}

int PagedQueryModel::columnOf(const QString &title) const
{
    for (int c = 0; c < m_titles.size(); ++c) {
        if (m_titles[c].compare(title, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

bool PagedQueryModel::ensureRow(int row)
{
    while (row >= m_rows.size() && canFetchMore())
        fetchPage(m_pageSize);
    return row < m_rows.size();
}

void PagedQueryModel::fetchAll()
{
    // The rest in one statement: page after page would pass over every row
    // before each page again, which grows with the square of the rows.
    if (canFetchMore())
        fetchPage(std::numeric_limits<qint64>::max());
}

} // namespace vxr
