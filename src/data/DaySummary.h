#pragma once

#include "Money.h"

#include <QDate>
#include <QList>

namespace vxr {

class Database;

// What the sales and returns of one day add up to, as the base tables say: the
// sales (with or without lines), their lines' amounts (sale price × quantity),
// points (points × quantity) and pieces, and the returns and what they refunded.
// A sale's lines count on the sale's day. The line counters say how many lines
// had a value, so that a sum over none stays empty, as the base tables' does.
struct DayFigures
{
    QDate day;
    qint64 sales = 0;
    qint64 amountLines = 0;
    Money amount;
    qint64 pointLines = 0;
    qint64 points = 0;
    qint64 pieceLines = 0;
    qint64 pieces = 0;
    qint64 returns = 0;
    Money returnAmount;

    bool operator==(const DayFigures &) const = default;
    // A day with nothing sold or returned.
    static DayFigures none(const QDate &day);
    bool isEmpty() const;
};

// The daily summary (VxrDaySales): one row per day, kept by triggers on the sale,
// sale line and return tables in the same transaction as every write to them, by
// the program or by anything else that writes the shop's database (the stock
// system, a hand-made correction). Reports of many days read it instead of
// adding up every line.
namespace daysummary {

// The table and its triggers, filled from the base tables. Part of the schema.
void create(const Database &db);
// Fills the table again from the base tables, in one transaction.
void rebuild(const Database &db);
// The days on which the summary and the base tables disagree (a table emptied
// with TRUNCATE, triggers dropped by hand), in order.
QList<QDate> check(const Database &db);

// The summary's days from first to last (days without rows are absent).
QList<DayFigures> read(const Database &db, const QDate &first, const QDate &last);
// The same figures added up from the base tables, for the check and the tests.
QList<DayFigures> fromBaseTables(const Database &db, const QDate &first, const QDate &last);

} // namespace daysummary
} // namespace vxr
