#pragma once

#include "Money.h"

#include <QDate>
#include <QList>
#include <QString>

namespace vxr {

class Database;

// What one tender took (a sale) or paid back (a return, negative) on one day,
// as the tender rows say: a posting's own rows, and for a sale or a return
// from before the rows (or written without them) the card part and the rest
// in cash, as the ledger and the return say. Top-ups are no takings and are
// not here.
struct DayTender
{
    QDate day;
    QString kind; // payment::Sale or payment::Return
    qint64 tenderId = 0; // 0: the shop has no tender of that kind
    Money amount;

    bool operator==(const DayTender &) const = default;
};

// The takings per day and tender (VxrDayTenders), kept by triggers on the
// tender rows, the sales, the ledger and the returns in the same transaction
// as every write to them, whoever writes. The parts read from the ledger are
// kept under the kind of tender (cash, the card) rather than its row, and
// named when read, so that the tender list may change freely.
namespace daytenders {

// The table and its triggers, filled from the base tables. Part of the schema.
void create(const Database &db);
// Fills the table again from the base tables, in one transaction.
void rebuild(const Database &db);
// The days on which the table and the base tables disagree, in order.
QList<QDate> check(const Database &db);

// Every day's takings by kind and tender from first to last, in order of day,
// kind and tender; nothing for a tender that took nothing that day.
QList<DayTender> read(const Database &db, const QDate &first, const QDate &last);

} // namespace daytenders
} // namespace vxr
