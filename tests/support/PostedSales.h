#pragma once

#include "ShopFixture.h"
#include "TestMoney.h"
#include "data/MemberBalances.h"
#include "members/Redemption.h"
#include "till/PaymentRequest.h"
#include "till/RetailPaymentRequest.h"
#include "till/Tenders.h"

#include <QString>

namespace vxr::test {

// Sales, top-ups and redemptions of the sample shop posted through the
// program's own services, at the fixture's clock, so the rows, balances and
// ledger are the ones the till would write. Operators: 1 admin, 2 sales.
class PostedSales
{
public:
    explicit PostedSales(ShopFixture &shop) : m_shop(shop) { }

    // A member sale of lines "price x quantity @ points;…" (points of one
    // piece), paid with that much from the card, the other tender's amount, and
    // the cash handed over (the rest when not given). Returns the SaleID.
    qint64 memberSale(const QString &card, const QString &lines, const char *fromCard,
                      int adminId = 1, const TenderAmount &other = {}, const char *cash = nullptr);
    // The same order, its lines added, and the payment the dialog would post.
    PaymentRequest memberOrder(const QString &card, const QString &lines, const char *fromCard,
                               int adminId = 1, const TenderAmount &other = {},
                               const char *cash = nullptr);
    // A retail bill of the sample articles "article x quantity @ sale price;…"
    // (article 1 to 4). A member bill when memberId is not 0, paid with that much
    // from the card; a walk-in's otherwise; then the other tender and cash as
    // for a member sale. Returns the SaleID.
    qint64 retailSale(qint64 memberId, const QString &lines, const char *fromCard, int adminId = 1,
                      const TenderAmount &other = {}, const char *cash = nullptr);
    // The same bill, its lines added, and the payment the dialog would post.
    RetailPaymentRequest retailBill(qint64 memberId, const QString &lines, const char *fromCard,
                                    int adminId = 1, const TenderAmount &other = {},
                                    const char *cash = nullptr);
    // A top-up paid in cash, or with the other tender given.
    void topUp(qint64 memberId, const char *amount, int adminId = 1,
               const TenderAmount &paidWith = {});

    // One of the shop's tenders by its name, with an amount and a reference.
    TenderAmount tender(const QString &name, const char *amount,
                        const QString &reference = {}) const;
    // Points redeemed for goods of that value; the member adds the difference
    // in cash. Returns the CashID.
    qint64 redeem(qint64 memberId, const char *value, const char *points, int adminId = 1);
    // The same redemption as the window would hand it over, with a new mark.
    RedemptionRequest redemption(qint64 memberId, const char *value, const char *points,
                                 int adminId = 1) const;

    // The operator at this till, at the clock's now.
    Cashier cashier(int adminId) const;
    qint64 memberId(const QString &card) const;
    Balances balances(qint64 memberId) const;

private:
    ShopFixture &m_shop;
};

} // namespace vxr::test
