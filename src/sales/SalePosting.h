#pragma once

#include "PaymentRequest.h"

#include <QString>

namespace vxr {

class Clock;
class Database;

// Turns a member's open order into a sale, all in one transaction: the S_Sale
// row, the stored value lowered (never below zero, whichever till pays first),
// one S_SaleDetail per open line, points and spending added, the lines removed.
// A refusal raises Refusal, a database failure DbError; either leaves nothing
// written.
class SalePosting
{
public:
    SalePosting(const Database &db, const Clock &clock) : m_db(db), m_clock(clock) { }

    // Returns the new SaleID.
    qint64 post(const PaymentRequest &payment, int adminId) const;

private:
    qint64 insertSale(const PaymentRequest &payment, int adminId) const;
    void lowerStoredValue(const PaymentRequest &payment) const;

    const Database &m_db;
    const Clock &m_clock;
};

} // namespace vxr
