/*
 * Pages a query's result into a table model. start reads the first page, takes the column titles
 * and types from it and finds the order keys, and only then resets the model. Later pages are read
 * on demand through rowAt and load, which keep at most PagesHeld pages and drop the farthest.
 * readPage reads by offset for a statement with its own order. For a keyed one it seeks from a
 * held neighbour's edge row, or reads backwards from the end when that is nearer. m_count stays -1
 * until a short page or a count shows the length, and fetchMore grows the rows a page at a time
 * until then.
 */
#include "PagedQueryModel.h"

#include "Database.h"
#include "DbError.h"
#include "NumberText.h"
#include "Query.h"

#include <QDateTime>

#include <algorithm>
#include <optional>

namespace vxr {

namespace {

// Paging placeholders carry a vxr_ prefix, apart from the caller's binding names.
const QString kLimit = QStringLiteral(":vxr_limit");
const QString kOffset = QStringLiteral(":vxr_offset");

QString keyName(int i)
{
    // One placeholder per key column: ":vxr_k0", ":vxr_k1" and so on.
    return QStringLiteral(":vxr_k%1").arg(i);
}

// "k1 desc, k2 desc" (or ascending), turned round when reversed.
QString orderClause(const PagedQueryModel::Order &order, bool reversed)
{
    // A descending order read reversed, or an ascending one read forwards, sorts ascending.
    const QString direction =
            (order.descending != reversed) ? QStringLiteral(" desc") : QStringLiteral(" asc");
    QStringList terms;
    for (const QString &column : order.columns)
        terms << column + direction;
    return QStringLiteral(" order by ") + terms.join(QStringLiteral(", "));
}

// The rows after (or, reversed, before) the bound key values in the order.
QString seekCondition(const PagedQueryModel::Order &order, bool reversed)
{
    // A row-value comparison: keys Day, Id descending, not reversed, give "(Day, Id) < (:vxr_k0,
    // :vxr_k1)", the rows after the bound edge in descending order.
    const bool below = order.descending != reversed;
    QStringList names;
    for (int i = 0; i < order.columns.size(); ++i)
        names << keyName(i);
    const QString left = order.columns.join(QStringLiteral(", "));
    const QString right = names.join(QStringLiteral(", "));
    const QString op = below ? QStringLiteral(" < ") : QStringLiteral(" > ");
    if (order.columns.size() == 1)
        return left + op + right;
    return QLatin1Char('(') + left + QLatin1Char(')') + op + QLatin1Char('(') + right
            + QLatin1Char(')');
}

QString wrapped(const QString &base)
{
    // Wrapping lets the where and order clauses name the result's column aliases.
    return QStringLiteral("select * from (") + base + QStringLiteral(") vxr_page");
}

} // namespace

PagedQueryModel::PagedQueryModel(QObject *parent) : QAbstractTableModel(parent) { }

void PagedQueryModel::setQuery(const Database &db, const QString &sql, const Bindings &bindings,
                               int pageSize)
{
    // An empty base marks offset paging for every later page.
    start(db, QString(), Order(), sql, bindings, pageSize, {});
}

void PagedQueryModel::setOrderedQuery(const Database &db, const QString &sql, const Order &order,
                                      const Bindings &bindings, int pageSize, Counter counter)
{
    // The unordered statement is kept as base for seek queries; the ordered one becomes m_sql.
    start(db, sql, order, wrapped(sql) + orderClause(order, false), bindings, pageSize,
          std::move(counter));
}

void PagedQueryModel::start(const Database &db, const QString &base, const Order &order,
                            const QString &sql, const Bindings &bindings, int pageSize,
                            Counter counter)
{
    // Read the first page before anything changes, so a failure leaves the grid.
    const int size = qMax(1, pageSize);
    Query q(db, sql + QStringLiteral(" LIMIT :vxr_limit OFFSET :vxr_offset"));
    for (const auto &[name, value] : bindings)
        q.bind(name, value);
    q.bind(kLimit, size).bind(kOffset, 0);
    q.exec();
    QStringList titles;
    QList<QMetaType> types;
    const int columns = q.columnCount();
    for (int c = 0; c < columns; ++c) {
        titles << q.columnName(c);
        types << q.columnType(c);
    }
    QList<int> keyColumns;
    for (const QString &key : order.columns) {
        const auto found = std::find_if(titles.cbegin(), titles.cend(), [&](const QString &t) {
            return t.compare(key, Qt::CaseInsensitive) == 0;
        });
        // Thrown before any member changes, so the grid keeps its previous query.
        if (found == titles.cend())
            throw DbError(QStringLiteral("The order key %1 is not a column of the grid").arg(key));
        // Positions of the keys within a row, used to read an edge row's key values.
        keyColumns << int(found - titles.cbegin());
    }
    Page first;
    while (q.next()) {
        Row row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << q.value(c);
        first << row;
    }

    beginResetModel();
    m_db = &db;
    m_base = base;
    m_order = order;
    m_sql = sql;
    m_bindings = bindings;
    m_pageSize = size;
    m_counter = std::move(counter);
    m_titles = titles;
    m_types = types;
    m_keyColumns = keyColumns;
    m_pages.clear();
    m_rows = first.size();
    // A short first page is the whole result: page size 200 and 37 rows give a count of 37, while
    // exactly 200 rows leave the count unknown.
    m_count = first.size() < size ? first.size() : -1;
    if (!first.isEmpty())
        m_pages.emplace(0, std::move(first));
    // Formatters are only grown, so one set before a query survives it.
    if (m_formatters.size() < m_titles.size())
        m_formatters.resize(m_titles.size());
    endResetModel();
}

void PagedQueryModel::refresh()
{
    if (m_db)
        start(*m_db, m_base, m_order, m_sql, m_bindings, m_pageSize, m_counter);
}

void PagedQueryModel::clear()
{
    beginResetModel();
    m_db = nullptr;
    m_base.clear();
    m_order = Order();
    m_sql.clear();
    m_bindings.clear();
    m_counter = {};
    m_keyColumns.clear();
    m_pages.clear();
    m_rows = 0;
    // With no database and a count of 0, canFetchMore stays false.
    m_count = 0;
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
    return parent.isValid() ? 0 : int(m_rows);
}

int PagedQueryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_titles.size());
}

QVariant PagedQueryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows || index.column() >= m_titles.size())
        return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const Row *row = nullptr;
    try {
        // Reading a dropped page goes to the database and may throw DbError.
        row = rowAt(index.row());
    } catch (const DbError &) {
        // Painting cannot report; the cell stays empty and the next action says why.
        return {};
    }
    if (!row)
        return {};
    const QVariant &stored = (*row)[index.column()];
    if (role == Qt::EditRole)
        return stored;
    // A column's formatter wins; otherwise fieldText gets the declared type, so decimals given as
    // text show as numbers.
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
    // Row headers number from 1.
    return section + 1;
}

bool PagedQueryModel::canFetchMore(const QModelIndex &parent) const
{
    // Only while the result's length is still unknown.
    return !parent.isValid() && m_db && m_count < 0;
}

void PagedQueryModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    // While the count is unknown, m_rows is a whole number of pages: with 400 rows and pages of
    // 200, page 2 is read, and 150 rows there set the count to 550.
    const qint64 next = m_rows / m_pageSize;
    const qint64 got = load(next).size();
    if (got < m_pageSize)
        m_count = next * m_pageSize + got;
    grow(next * m_pageSize + got);
}

void PagedQueryModel::grow(qint64 rows)
{
    // The grid never shrinks here; the view is told only of new rows.
    if (rows <= m_rows)
        return;
    beginInsertRows({}, int(m_rows), int(rows) - 1);
    m_rows = rows;
    endInsertRows();
}

const PagedQueryModel::Row *PagedQueryModel::rowAt(int row) const
{
    if (row < 0 || row >= m_rows || !m_db)
        return nullptr;
    const qint64 page = row / m_pageSize;
    auto held = m_pages.find(page);
    // load may go to the database and throw DbError.
    const Page &rows = held != m_pages.end() ? held->second : load(page);
    const qint64 inPage = row - page * m_pageSize;
    // Null when the page came back shorter than expected, as when rows vanished since they were
    // counted.
    return inPage < rows.size() ? &rows[inPage] : nullptr;
}

const PagedQueryModel::Page &PagedQueryModel::load(qint64 page) const
{
    // readPage runs before the insert, so it still sees the neighbours held now.
    m_pages.insert_or_assign(page, readPage(page));
    // Drop the pages farthest from this one until the window fits.
    while (m_pages.size() > size_t(PagesHeld)) {
        const qint64 lowest = m_pages.begin()->first;
        const qint64 highest = m_pages.rbegin()->first;
        m_pages.erase(page - lowest >= highest - page ? m_pages.begin() : std::prev(m_pages.end()));
    }
    return m_pages.at(page);
}

PagedQueryModel::Page PagedQueryModel::readPage(qint64 page) const
{
    const qint64 first = page * m_pageSize;
    qint64 wanted = m_pageSize;
    if (m_count >= 0)
        wanted = qBound(qint64(0), m_count - first, qint64(m_pageSize));
    if (m_base.isEmpty()) {
        return run(m_sql + QStringLiteral(" LIMIT :vxr_limit OFFSET :vxr_offset"),
                   { { kLimit, wanted }, { kOffset, first } }, false);
    }

    // The edge row of a held neighbour, when every key of it has a value.
    const auto edgeKeys = [this](qint64 neighbour, bool last) -> std::optional<Bindings> {
        const auto held = m_pages.find(neighbour);
        // Only a full neighbour's edge row is used.
        if (held == m_pages.end() || held->second.size() < m_pageSize)
            return std::nullopt;
        const Row &row = last ? held->second.constLast() : held->second.constFirst();
        Bindings keys;
        for (int i = 0; i < m_keyColumns.size(); ++i) {
            QVariant v = row[m_keyColumns[i]];
            // A null key cannot be compared in SQL, so the read falls back to offsets.
            if (v.isNull())
                return std::nullopt;
            // A time goes back in the form it is compared in, to the millisecond.
            if (v.typeId() == QMetaType::QDateTime)
                v = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
            keys.append({ keyName(i), v });
        }
        return keys;
    };
    const QString seek = QStringLiteral(" where ");
    const QString limit = QStringLiteral(" LIMIT :vxr_limit");
    if (page > 0) {
        // Forward from the previous page's last row.
        if (std::optional<Bindings> keys = edgeKeys(page - 1, true)) {
            keys->append({ kLimit, wanted });
            return run(wrapped(m_base) + seek + seekCondition(m_order, false)
                               + orderClause(m_order, false) + limit,
                       *keys, false);
        }
    }
    if (std::optional<Bindings> keys = edgeKeys(page + 1, false)) {
        keys->append({ kLimit, wanted });
        // Backwards from the next page's first row; run restores the order.
        return run(wrapped(m_base) + seek + seekCondition(m_order, true)
                           + orderClause(m_order, true) + limit,
                   *keys, true);
    }
    const QString offset = QStringLiteral(" LIMIT :vxr_limit OFFSET :vxr_offset");
    // Fewer rows after this page than before it: with 1000 rows and pages of 200, page 4 has 0
    // rows after it, so the end is read in reverse with offset 0 and limit 200.
    if (m_count >= 0 && m_count - (first + wanted) < first) {
        return run(wrapped(m_base) + orderClause(m_order, true) + offset,
                   { { kLimit, wanted }, { kOffset, m_count - (first + wanted) } }, true);
    }
    return run(wrapped(m_base) + orderClause(m_order, false) + offset,
               { { kLimit, wanted }, { kOffset, first } }, false);
}

PagedQueryModel::Page PagedQueryModel::run(const QString &sql, const Bindings &extra,
                                           bool reversed) const
{
    Query q(*m_db, sql);
    // The caller's bindings go first, then the paging ones.
    for (const auto &[name, value] : m_bindings)
        q.bind(name, value);
    for (const auto &[name, value] : extra)
        q.bind(name, value);
    q.exec();
    Page page;
    const int columns = int(m_titles.size());
    while (q.next()) {
        Row row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << q.value(c);
        page << row;
    }
    if (reversed)
        std::reverse(page.begin(), page.end());
    return page;
}

qint64 PagedQueryModel::countRows() const
{
    // A counter answers without scanning the result.
    if (m_counter)
        return m_counter(*m_db);
    Query q(*m_db,
            QStringLiteral("select count(*) from (") + (m_base.isEmpty() ? m_sql : m_base)
                    + QStringLiteral(") vxr_count"));
    for (const auto &[name, value] : m_bindings)
        q.bind(name, value);
    q.exec();
    return q.next() ? q.value(0).toLongLong() : 0;
}

QVariant PagedQueryModel::value(int row, int column) const
{
    // An unknown title gives column -1 and so an invalid value.
    if (column < 0 || column >= m_titles.size())
        return {};
    const Row *held = rowAt(row);
    return held ? (*held)[column] : QVariant();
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
    // Each fetchMore reads one page; it stops once a short page sets the count.
    while (row >= m_rows && canFetchMore())
        fetchMore();
    return row >= 0 && row < m_rows;
}

void PagedQueryModel::fetchAll()
{
    if (!m_db || m_count >= 0)
        return;
    m_count = countRows();
    // Every row becomes reachable, but none is read until asked.
    grow(m_count);
}

int PagedQueryModel::lastRow()
{
    fetchAll();
    if (m_rows == 0)
        return -1;
    const int last = int(m_rows) - 1;
    // Reading the last row brings in the last page, read from the end by readPage's reverse path.
    rowAt(last);
    return last;
}

int PagedQueryModel::rowsHeld() const
{
    int held = 0;
    for (const auto &[page, rows] : m_pages)
        held += int(rows.size());
    return held;
}

} // namespace vxr
