#pragma once

#include "Money.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace vxr {

// Values whose first use two tills must not make at the same moment, where no
// unique index can say so.
enum class ValueLock {
    MemberMobile = 1, // a mobile number given to a member
    StockName = 2, // the name of a colour or a size, an article or style number
    Barcode = 3, // a barcode given to a colour and size of a style
};

enum class DatabaseKind {
    File = 1, // SQLite file in the current directory
    Server = 2, // PostgreSQL server reached through libpq's own settings
};

// Every difference between the two engines lives here: column types, defaults,
// the "contains" operator and how money and dates travel as bound values.
class Dialect
{
public:
    explicit Dialect(DatabaseKind kind) : m_kind(kind) { }

    DatabaseKind kind() const { return m_kind; }
    bool isSqlite() const { return m_kind == DatabaseKind::File; }

    // Column types for the schema.
    QString autoKey() const;
    QString numberType() const;
    QString dateTimeType() const;
    QString textType(int length) const;
    // Default expression for "now" in the shop's local time.
    QString nowDefault() const;

    // " LIMIT n"; both engines read it the same way.
    QString limit(int rows) const;
    // Case-insensitive "contains" comparison operator.
    QString containsOperator() const;
    // The bound pattern of a "contains" comparison: the text between two "%". A
    // "%" or "_" in it is a wildcard on both engines, and nothing else is special
    // (PostgreSQL would take a backslash as its escape character).
    QString containsPattern(const QString &text) const;
    // Statement that starts a write transaction.
    QString beginTransaction() const;
    // Statement that starts a read-only transaction whose reads all see the
    // database as it was at its first read, without holding any write lock.
    QString beginReadSnapshot() const;
    // Appended to a select that locks the rows it reads until the transaction
    // ends. SQLite's write transaction already holds the whole database.
    QString forUpdate() const;
    // The day a stored local moment falls on, as the date-time ranges cut days
    // (the date part of the stored time); reads back with toDate().
    QString dayOf(const QString &moment) const;
    // A statement that holds a lock on one value (bound as :value) until the
    // transaction ends, so two tills that check nobody has the value yet take
    // turns; empty where the write transaction already holds the whole
    // database (SQLite).
    QString lockValue(ValueLock kind) const;

    // Bound values. Dates travel as local-time text in one fixed form, so that
    // neither engine shifts them by a time zone and SQLite compares them as text.
    QVariant money(Money value) const;
    QVariant dateTime(const QDateTime &value) const;
    QVariant date(const QDate &value) const;

    // Values read back.
    static QDateTime toDateTime(const QVariant &value);
    static QDate toDate(const QVariant &value);

private:
    DatabaseKind m_kind;
};

} // namespace vxr
