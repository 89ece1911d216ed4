#pragma once

// The sale every receipt test starts from: sale 57 of member card 8888 by
// cashier 1, a pair of jeans shortened (2 × 79) and a shirt (158), 29 points
// earned, 129 points after the sale, one footer line.

#include "TestDatabase.h"
#include "data/ShopSettings.h"
#include "till/ReceiptRequest.h"

#include <QDateTime>

namespace vxr::test {

inline void addExampleSale(TestDatabase &t)
{
    t.exec(QStringLiteral("insert into User_Info (User_ID, User_Card, User_Name, User_Num) "
                          "values (7, '8888', '张三', 129)"));
    t.exec(QStringLiteral(
            "insert into S_Sale (SaleID, UserID, AdminID, StoreID, PriceAll, JiFenAll) "
            "values (57, 7, 1, 1, 316, 29)"));
    t.exec(QStringLiteral(
            "insert into S_SaleDetail (SaleDetailID, SaleID, UserID, ProSortID, ProName, "
            "ProPrice, ProSalePrice, ProShuliang, OrderOther) "
            "values (121, 57, 7, 5, '衬衫', 158, 158, 1, null)"));
    t.exec(QStringLiteral(
            "insert into S_SaleDetail (SaleDetailID, SaleID, UserID, ProSortID, ProName, "
            "ProPrice, ProSalePrice, ProShuliang, OrderOther) "
            "values (120, 57, 7, 3, '牛仔裤', 79, 79, 2, '改短')"));
}

inline ShopSettings exampleSettings()
{
    ShopSettings s;
    s.JifenSeting = 10;
    s.Biaoti = QStringLiteral("本店");
    s.piaowei1 = QStringLiteral("谢谢惠顾");
    return s;
}

inline ReceiptRequest exampleRequest()
{
    ReceiptRequest r;
    r.saleId = 57;
    r.cashierId = 1;
    r.memberCard = QStringLiteral("8888");
    r.amountDueText = QStringLiteral("316.00");
    r.cash = Money::fromWhole(400);
    r.change = Money::fromWhole(84);
    return r;
}

inline QDateTime exampleTime()
{
    return QDateTime(QDate(2026, 3, 8), QTime(14, 5, 9));
}

} // namespace vxr::test
