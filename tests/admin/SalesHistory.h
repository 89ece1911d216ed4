#pragma once

// Paid sales around one day, for the statistics tests.

#include "ShopFixture.h"
#include "data/Query.h"

namespace vxr::test {

inline const QDate kDay(2026, 3, 14);

// A sale at the given moment with lines "price x quantity @ points", for the
// member with that card (none: a retail sale of a walk-in customer).
inline void addSale(ShopFixture &f, const QDateTime &at, const char *card, const QString &lines)
{
    qint64 memberId = 0;
    if (card) {
        Query m(f.db(), QStringLiteral("select User_ID from User_Info where User_Card = :c"));
        m.bind(QStringLiteral(":c"), QString::fromLatin1(card)).exec();
        m.next();
        memberId = m.integer(QStringLiteral("User_ID"));
    }
    Query sale(f.db(),
               QStringLiteral("INSERT INTO S_Sale (UserID, AdminID, StoreID, PriceAll, JiFenAll, "
                              "SaleDate, FBillNo) VALUES (:user, 1, 1, 0, 0, :at, :bill) "
                              "RETURNING SaleID"));
    sale.bind(QStringLiteral(":user"), memberId)
            .bindDateTime(QStringLiteral(":at"), at)
            .bind(QStringLiteral(":bill"), card ? QString() : QStringLiteral("零售202603140001"))
            .exec();
    sale.next();
    const qint64 saleId = sale.integer(QStringLiteral("SaleID"));
    for (const QString &line : lines.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList priceRest = line.split(QLatin1Char('x'));
        const QStringList qtyPoints = priceRest[1].split(QLatin1Char('@'));
        Query d(f.db(),
                QStringLiteral("INSERT INTO S_SaleDetail (SaleID, UserID, ProName, ProPrice, "
                               "ProSalePrice, ProJifen, ProShuliang) VALUES (:sale, :user, "
                               "'货品', :price, :price, :points, :qty)"));
        d.bind(QStringLiteral(":sale"), saleId)
                .bind(QStringLiteral(":user"), memberId)
                .bindMoney(QStringLiteral(":price"), *Money::parse(priceRest[0]))
                .bind(QStringLiteral(":points"), qtyPoints[1].toInt())
                .bind(QStringLiteral(":qty"), qtyPoints[0].toInt())
                .exec();
    }
}

// Sales around one day, 14 March: the last second of the day before, the first
// second of the day, a retail sale one minute before its end, a sale without
// lines, and the first second of the next day.
struct SalesShop : ShopFixture
{
    SalesShop()
    {
        addSale(*this, QDateTime(kDay.addDays(-1), QTime(23, 59, 59)), "8002",
                QStringLiteral("10x1@1"));
        addSale(*this, QDateTime(kDay, QTime(0, 0)), "8001", QStringLiteral("9.5x3@2"));
        addSale(*this, QDateTime(kDay, QTime(23, 59)), nullptr,
                QStringLiteral("100.1x1@0;0.2x2@1"));
        addSale(*this, QDateTime(kDay, QTime(12, 0)), "8003", QString());
        addSale(*this, QDateTime(kDay.addDays(1), QTime(0, 0)), "8004", QStringLiteral("1x5@1"));
    }
};

} // namespace vxr::test
