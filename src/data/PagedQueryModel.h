#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <map>
#include <utility>

namespace vxr {

class Database;

// A read-only grid model over a query whose result may be very long (members,
// sales, sale lines, the statistics' lines). It holds a bounded window of pages
// around what was last looked at and drops the far ones, so memory stays the
// same whether the grid shows the first row or the millionth. The row count is
// asked of the database (a count, no rows read) only when the end is wanted;
// until then the grid grows a page at a time as the view scrolls.
//
// A query given with its order keys (result columns, a unique one last) reads a
// page next to a held one by seeking past that page's edge row, and a page near
// the end from the end in reverse order, so the last row costs one page. A query
// that carries its own ORDER BY (small results: an order's lines) is read by
// offset from its start. Either order must be total, so pages neither repeat
// nor skip rows. The column titles are the query's aliases.
class PagedQueryModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using Bindings = QList<std::pair<QString, QVariant>>;
    // Turns a stored value into the text a column shows.
    using Formatter = std::function<QVariant(const QVariant &)>;
    // Says how many rows the whole result has without reading them (a count
    // kept beside the table); empty to count the result itself.
    using Counter = std::function<qint64(const Database &)>;
    // The order of a keyed query: result columns by title, the last unique and
    // never empty, all ascending or all descending.
    struct Order
    {
        QStringList columns;
        bool descending = false;
    };
    // Pages held at most; the window is this many pages of rows.
    static constexpr int PagesHeld = 5;

    explicit PagedQueryModel(QObject *parent = nullptr);

    // Runs a statement that ends in its own ORDER BY afresh and reads its first
    // page. Throws DbError; on failure the model keeps what it showed before.
    void setQuery(const Database &db, const QString &sql, const Bindings &bindings = {},
                  int pageSize = 200);
    // The same for a statement without ORDER BY, ordered and paged by its keys;
    // a counter, when given, says how long its result is.
    void setOrderedQuery(const Database &db, const QString &sql, const Order &order,
                         const Bindings &bindings = {}, int pageSize = 200, Counter counter = {});
    // Runs the last statement again from the start (after a write).
    void refresh();
    // Shows nothing, keeps no statement.
    void clear();

    // A display rule for one column; the stored value stays readable by value().
    void setFormatter(int column, Formatter formatter);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent = {}) const override;
    void fetchMore(const QModelIndex &parent = {}) override;

    // The stored value of a cell (its page read again when it was dropped), and
    // the column of a title (-1 when none). Throw DbError.
    QVariant value(int row, int column) const;
    QVariant value(int row, const QString &title) const;
    int columnOf(const QString &title) const;
    // Reads pages until the row is there (or the result ends); true when it is.
    bool ensureRow(int row);
    // Counts the result and reads its last page alone; the last row, -1 when
    // there is none.
    int lastRow();
    // Counts the result, so that every row is reachable; rows are read when asked.
    void fetchAll();
    // Rows held in memory now: at most PagesHeld pages.
    int rowsHeld() const;

    // The statement the grid shows, in its order, and its bound values (empty
    // before the first query), so that an export can read the same rows elsewhere.
    const QString &statement() const { return m_sql; }
    const Bindings &bindings() const { return m_bindings; }

private:
    using Row = QList<QVariant>;
    using Page = QList<Row>;

    void start(const Database &db, const QString &base, const Order &order, const QString &sql,
               const Bindings &bindings, int pageSize, Counter counter);
    // The page holding a row, read when it is not held; nullptr past the end.
    const Row *rowAt(int row) const;
    // Reads one page, holds it and drops the pages farthest from it.
    const Page &load(qint64 page) const;
    Page readPage(qint64 page) const;
    Page run(const QString &sql, const Bindings &extra, bool reversed) const;
    // The rows of the result, asked of the database.
    qint64 countRows() const;
    // Grows the grid to the rows now known, telling the view.
    void grow(qint64 rows);

    const Database *m_db = nullptr;
    QString m_base; // a keyed query without its order, else empty
    Order m_order;
    QString m_sql;
    Bindings m_bindings;
    int m_pageSize = 200;
    Counter m_counter;
    QStringList m_titles;
    QList<QMetaType> m_types;
    QList<int> m_keyColumns;
    QList<Formatter> m_formatters;
    // Rows the grid shows, the whole result's count once it is known (-1 before).
    qint64 m_rows = 0;
    mutable qint64 m_count = -1;
    mutable std::map<qint64, Page> m_pages;
};

} // namespace vxr
