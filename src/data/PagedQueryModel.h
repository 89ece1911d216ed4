#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <utility>

namespace vxr {

class Database;

// A read-only grid model over a query whose result may be very long (members,
// sales, sale lines, products). Rows arrive a page at a time as the view scrolls,
// so the first screen shows at once and memory follows what was looked at. Both
// engines page the same way (LIMIT/OFFSET); neither reads the whole result.
//
// The statement's ORDER BY must make the order total (end with a unique key), so
// pages neither repeat nor skip rows. The column titles are the query's aliases.
class PagedQueryModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using Bindings = QList<std::pair<QString, QVariant>>;
    // Turns a stored value into the text a column shows.
    using Formatter = std::function<QVariant(const QVariant &)>;

    explicit PagedQueryModel(QObject *parent = nullptr);

    // Runs the statement afresh and fetches its first page. Throws DbError; on
    // failure the model keeps what it showed before.
    void setQuery(const Database &db, const QString &sql, const Bindings &bindings = {},
                  int pageSize = 200);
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

    // The stored value of a cell, and the column of a title (-1 when none).
    QVariant value(int row, int column) const;
    QVariant value(int row, const QString &title) const;
    int columnOf(const QString &title) const;
    // Fetches pages until the row is there (or the result ends); true when it is.
    bool ensureRow(int row);
    // Fetches the whole result; for exports and tests.
    void fetchAll();

    // The statement the grid shows and its bound values (empty before the
    // first query), so that an export can read the same rows elsewhere.
    const QString &statement() const { return m_sql; }
    const Bindings &bindings() const { return m_bindings; }

private:
    // Fetches up to limit rows after those held; returns how many came.
    int fetchPage(qint64 limit);

    const Database *m_db = nullptr;
    QString m_sql;
    Bindings m_bindings;
    int m_pageSize = 200;
    QStringList m_titles;
    QList<QMetaType> m_types;
    QList<QList<QVariant>> m_rows;
    QList<Formatter> m_formatters;
    bool m_atEnd = true;
};

} // namespace vxr
