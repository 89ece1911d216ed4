#pragma once

#include "till/RetailPaymentRequest.h"

namespace vxr {

class Clock;
class Database;

// Turns a retail bill into a sale, all in one transaction: the S_Sale row, the
// stock counters of each line's article, the member's stored value lowered
// (never below zero, whichever till pays first) and points and spending added
// with the ledger row that records the card amount, one S_SaleDetail per line. The bill's lines
// stay under their bill number. A refusal raises Refusal, a database failure DbError; either leaves
// nothing written. A conflict with another till is tried again (retryOnConflict).
class RetailPosting
{
public:
    RetailPosting(const Database &db, const Clock &clock) : m_db(db), m_clock(clock) { }

    // Returns the new SaleID.
    qint64 post(const RetailPaymentRequest &payment, int adminId) const;

    // Whether the shop wants a receipt after each retail sale (TblPrintSet).
    bool printsReceipts() const;

    static QString emptyBillMessage();
    static QString billChangedMessage();
    static QString paidAlreadyMessage(const QString &billNo);

private:
    bool paidAlready(const QString &billNo) const;
    qint64 postOnce(const RetailPaymentRequest &payment, const QString &billNo, int adminId) const;

    const Database &m_db;
    const Clock &m_clock;
};

} // namespace vxr
