#pragma once

#include "data/Money.h"
#include "till/Tenders.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace vxr {

class Database;
class ReceiptLayout;
struct ShopSettings;

// What one operator took in and paid out on one day.
struct ShiftFigures
{
    qint64 sales = 0; // sales posted, member and retail alike
    Money salesAmount; // what they came to
    Money card; // paid from members' cards
    Money cash; // paid in cash, after the change
    Money topUps; // stored value topped up, paid in cash
    Money redemptionCash; // cash members added to redeem points
    Money refundsCash; // refunds of returns paid out in cash
    // What each tender took in: sales, top-ups and refunds, in list order;
    // only the tenders that moved.
    QList<TenderTakings> byTender;

    // The cash that should be in the drawer.
    Money drawer() const { return cash + topUps + redemptionCash - refundsCash; }
};

struct OperatorChoice
{
    int id = 0;
    QString name;
};

// The shift report: an operator's takings of a day, from 00:00 to 00:00 of the
// next, from the sales and the ledger.
class ShiftReport
{
public:
    explicit ShiftReport(const Database &db) : m_db(db) { }

    // Throws DbError.
    ShiftFigures figures(int adminId, const QDate &day) const;
    // Every operator, by ID.
    QList<OperatorChoice> operators() const;

    // The report as a slip of the receipt printer (58 or 80 mm).
    static ReceiptLayout slip(const ShopSettings &settings, const OperatorChoice &who,
                              const QDate &day, const ShiftFigures &figures,
                              const QDateTime &printedAt, bool wide);

private:
    const Database &m_db;
};

} // namespace vxr
