#pragma once

#include "Money.h"

#include <QDate>
#include <QDateTime>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

namespace vxr {

class Database;

// A prepared statement on the program's connection whose failures raise DbError.
// Values typed by a person are always bound; fields are read by name, which both
// engines resolve without regard to letter case.
class Query
{
public:
    Query(const Database &db, const QString &sql);

    Query &bind(const QString &placeholder, const QVariant &value);
    Query &bindMoney(const QString &placeholder, Money value);
    Query &bindDateTime(const QString &placeholder, const QDateTime &value);
    Query &bindDate(const QString &placeholder, const QDate &value);

    // Runs the statement; throws DbError on failure.
    Query &exec();
    bool next();
    // Rows changed by an update or delete.
    int rowsAffected() const;

    QVariant value(const QString &field) const;
    QVariant value(int column) const;
    // Trimmed text of a field (the plain text form for numbers).
    QString text(const QString &field) const;
    qint64 integer(const QString &field) const;
    Money money(const QString &field) const;
    QDateTime dateTime(const QString &field) const;

    QSqlQuery &raw() { return m_query; }

private:
    const Database &m_db;
    QSqlQuery m_query;
    QString m_sql;
};

// Runs a statement without parameters; throws DbError on failure.
void execute(const Database &db, const QString &sql);

} // namespace vxr
