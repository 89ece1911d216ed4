#pragma once

#include "PaymentRequest.h"

#include <QString>
#include <functional>

namespace vxr {

class Clock;
class Database;

// Turns a member's open order into a sale, all in one transaction: the S_Sale
// row, the stored value lowered (never below zero, whichever till pays first),
// one S_SaleDetail per open line, points and spending added, the lines removed.
// Any refusal or database error throws DbError and leaves nothing written.
class SalePosting
{
public:
    SalePosting(const Database &db, const Clock &clock)
        : m_db(db)
        , m_clock(clock)
    { }

    // Returns the new SaleID.
    qint64 post(const PaymentRequest &payment, int adminId) const;

    // Runs inside the transaction right after the S_Sale row is written; what it
    // throws aborts the posting. Lets tests prove that nothing half-written stays.
    void setAfterHeaderHook(std::function<void(qint64 saleId)> hook)
    {
        m_afterHeader = std::move(hook);
    }

    // The refusal texts, as the payment dialog shows them.
    static QString emptyPaymentMessage();
    static QString notEnoughMessage();
    static QString storedValueMessage(
        const QString &amount, const QString &storedValue, const QString &due);

private:
    qint64 insertSale(const PaymentRequest &payment, int adminId) const;
    void lowerStoredValue(const PaymentRequest &payment) const;

    const Database &m_db;
    const Clock &m_clock;
    std::function<void(qint64)> m_afterHeader;
};

} // namespace vxr
