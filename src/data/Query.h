#pragma once

#include "Money.h"

#include <QDate>
#include <QDateTime>
#include <QSqlError>
#include <QString>
#include <QVariant>

#include <memory>
#include <utility>

namespace vxr {

class Database;
class DbError;
class PreparedStatement;

// A prepared statement on the program's connection whose failures raise DbError.
// Values typed by a person are always bound; fields are read by name, which both
// engines resolve without regard to letter case. The statement is prepared once
// per connection and kept for the next Query of the same text.
class Query
{
public:
    Query(const Database &db, const QString &sql);
    ~Query();
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;

    Query &bind(const QString &placeholder, const QVariant &value);
    Query &bindMoney(const QString &placeholder, Money value);
    Query &bindDateTime(const QString &placeholder, const QDateTime &value);
    Query &bindDate(const QString &placeholder, const QDate &value);

    // Runs the statement; throws DbError on failure.
    Query &exec();
    bool next();
    // Rows changed by an update or delete.
    int rowsAffected() const;

    // The result's columns: how many, their names and declared types.
    int columnCount() const;
    QString columnName(int column) const;
    QMetaType columnType(int column) const;
    QVariant value(const QString &field) const;
    QVariant value(int column) const;
    // Trimmed text of a field (the plain text form for numbers).
    QString text(const QString &field) const;
    qint64 integer(const QString &field) const;
    Money money(const QString &field) const;
    QDateTime dateTime(const QString &field) const;

private:
    // The column of a field of the result; raises DbError when there is none.
    int columnOf(const QString &field) const;

    // A read that failed because the connection was lost, outside any
    // transaction: asked again once on a new connection, with its values.
    bool mayAskAgain(const DbError &error) const;
    void prepareAgain();

    const Database &m_db;
    std::unique_ptr<PreparedStatement> m_statement;
    // The values bound: for the trace, and to bind them again on a new connection.
    QList<std::pair<QString, QVariant>> m_bound;
};

// Runs a statement without parameters; throws DbError on failure.
void execute(const Database &db, const QString &sql);

} // namespace vxr
