#pragma once

#include "data/Money.h"
#include "till/Tenders.h"

#include <QDate>
#include <QString>

namespace vxr {

class Database;
class PagedQueryModel;

// The four totals of a range of days, as the window shows them: the plain text
// of each number, empty for a sum over no lines; the count of sales is "0" then.
struct SalesTotals
{
    QString amount; // sale price × quantity over the lines
    QString points; // points × quantity over the lines
    QString sales; // sales, with or without lines
    QString pieces; // quantity over the lines
};

// The returns of a range of days, beside the sales: how many, what they
// refunded, and the sales' amount less that.
struct ReturnTotals
{
    qint64 returns = 0;
    Money amount;
    Money net;
};

// Sales statistics over the paid sales (member and retail alike) of a range of
// days: from 00:00 of the first day to 00:00 of the day after the last. A first
// day after the last gives an empty range.
class Statistics
{
public:
    explicit Statistics(const Database &db) : m_db(db) { }

    // Read from the daily summary, which the database keeps equal to the base
    // tables. Throws DbError.
    SalesTotals totals(const QDate &from, const QDate &to) const;
    // Returns dated in the range (of sales of any day). Throws DbError.
    ReturnTotals returns(const QDate &from, const QDate &to) const;
    // What each tender took for the range's sales and paid back for its
    // returns, in list order; top-ups are no takings. Throws DbError.
    QList<TenderTakings> takingsByTender(const QDate &from, const QDate &to) const;
    // The sale lines of the range into the grid model, oldest first, a page at
    // a time. Throws DbError; the model keeps its rows on failure.
    void showLines(PagedQueryModel &model, const QDate &from, const QDate &to) const;

private:
    const Database &m_db;
};

} // namespace vxr
