#pragma once

#include "till/PaymentRequest.h"

#include <QString>

namespace vxr {

class Clock;
class Database;

// Turns a member's open order into a sale, all in one transaction: the S_Sale
// row, the stored value lowered (never below zero, whichever till pays first),
// points and spending added with the ledger row that records the card amount,
// one S_SaleDetail per open line, the lines removed.
// A refusal raises Refusal, a database failure DbError; either leaves nothing
// written. A conflict with another till is tried again (retryOnConflict).
class SalePosting
{
public:
    SalePosting(const Database &db, const Clock &clock) : m_db(db), m_clock(clock) { }

    // Returns the new SaleID. Pays exactly the lines the till listed: the member's
    // row is locked first, the lines are taken by the statement that removes
    // them, and the posting is refused (nothing written) when they are not the
    // lines listed or do not add up to the total shown — another till changed
    // the order meanwhile.
    qint64 post(const PaymentRequest &payment, int adminId) const;

    static QString emptyOrderMessage();
    static QString orderChangedMessage();

private:
    qint64 postOnce(const PaymentRequest &payment, int adminId) const;

    const Database &m_db;
    const Clock &m_clock;
};

} // namespace vxr
